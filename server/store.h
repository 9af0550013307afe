// Where the world score server keeps its tokens and scores. One interface, two
// implementations: SQLite (one file, the default) and PostgreSQL (shared by several server
// processes). Every method is safe to call from several threads at once, and several stores
// (in this process or others) may share one database.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace starmoat::server {

// A database that cannot be opened, is not ours, or failed a statement. what() is one line
// fit for the operator.
class StoreError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A result to keep: already checked by the protocol (name, country and score limits).
struct NewScore {
  std::string name, country;
  int64_t score = 0;
  std::string address;  // the client's IP address, for moderation
};

// What became of a row's replay. Only a verified row counts as verified and shows on the
// default table.
enum class ReplayState {
  None,         // no replay was sent for it
  Checking,     // its replay is being played back
  Verified,     // its replay played to its score and name, on a ticket of this server's
  UnderReview,  // as verified, but too good to show before a person has looked at it
  Refused,      // its replay does not prove it; the reason says why, in the operator's words
};
// How both databases keep a row's replay state (the column replay_state), and back.
inline constexpr int64_t kReplayNone = 0, kReplayChecking = 1, kReplayVerified = 2,
                         kReplayRefused = 3, kReplayUnderReview = 4;
int64_t StateNumber(ReplayState state);
ReplayState StateOf(int64_t number);

struct ScoreRow {
  int64_t id = 0;
  std::string name, country;
  int64_t score = 0;
  int64_t created_unix = 0;  // seconds since 1970, UTC
  // A replay of this game was played back on the server and reached this score under this
  // name; it can be downloaded (Store::Replay).
  bool verified = false;
  // What became of its replay, and why when it was refused or waits for a person (the world
  // table reads only the state; List reads both).
  ReplayState replay = ReplayState::None;
  std::string replay_reason;
};

enum class SubmitResult { Stored, UnknownToken, SpentToken, ExpiredToken };

// Which rows a page reads: only the verified ones, or every row.
enum class Rows { Verified, All };

// What became of a replay sent for a token (Store::ClaimReplay).
enum class ReplayClaim {
  Claimed,      // the row the token was spent on had no replay: it now waits for this one
  UnknownToken, // no such token, or one that stored no row (unspent, or its row deleted)
  Taken,        // a replay was already sent for that row (verified, refused or being checked)
};

// A replay claimed for its row, still to be checked (Store::ClaimedReplays).
struct ClaimedReplay {
  ScoreRow row;
  std::string bytes;
  // When it reached the server (ms since 1970): a check made again after a restart judges
  // the game against the time it arrived, not the time of the check.
  int64_t arrived_ms = 0;
};

// How long a game ticket may be played on: the longest game a replay holds (kMaxReplayFrames,
// three hours) and a quarter of an hour for the menus and the upload.
inline constexpr int64_t kTicketLifetimeMs = (3 * 60 + 15) * 60 * 1000;
// Unused, unexpired tickets one client address may hold at once.
inline constexpr int kMaxOpenTicketsPerAddress = 16;
// Progress reports one ticket may receive: a three-hour game reports every ten seconds or so,
// 1,080 times.
inline constexpr int kMaxReportsPerTicket = 2000;

enum class TicketIssue { Issued, TooMany };
enum class ProgressResult { Stored, UnknownTicket, SpentTicket, TooMany };

// A game ticket as the store knows it, with the progress reports received for it.
struct TicketRecord {
  uint32_t seed = 0;
  int64_t issued_ms = 0;
  int64_t spent_on = 0;  // the row it was spent on; 0 while unspent
  struct Report {
    uint32_t frames = 0;
    std::string digest;
    int64_t server_ms = 0;
  };
  std::vector<Report> reports;  // in the order they arrived
};

// A replay's verdict. A ticket, when given, is spent on the row in the same transaction that
// makes it verified or under review; if another row spent it first, the row is refused.
struct ReplayVerdict {
  ReplayState state = ReplayState::Refused;
  std::string reason;
  std::string ticket;
};

enum class ReviewResult { Done, NoSuchRow, NotUnderReview };

class Store {
 public:
  virtual ~Store();

  // Keeps a freshly drawn token with the time (seconds since 1970) and the address it went to.
  // Tokens more than a day old are forgotten here too, so the table does not grow for good.
  virtual void IssueToken(const std::string& token, const std::string& address,
                          int64_t now_unix) = 0;
  // In one transaction: the token must exist, be unspent and be less than max_age_s seconds
  // old; then it is spent and the score is stored. Of two submissions racing with one token,
  // exactly one is Stored.
  virtual SubmitResult Submit(const std::string& token, int64_t now_unix, int64_t max_age_s,
                              const NewScore& score) = 0;
  // The world table: score descending, then older first, then lower id. An empty country
  // means every country; otherwise rows of exactly that country. Read along an ordered index:
  // the cost grows with offset + limit, not with the table, so callers bound the offset.
  // rows says whether unverified rows are read too.
  virtual std::vector<ScoreRow> Top(const std::string& country, int limit, int offset,
                                    Rows rows = Rows::All) = 0;
  // How many rows Top would page through. Kept with the rows (the database counts in the same
  // transaction as every insert, delete and verification), so this reads a few rows, never
  // the table.
  virtual int64_t Count(const std::string& country, Rows rows = Rows::All) = 0;

  // A replay arrives for the game stored with `token`. In one transaction: the token must have
  // stored a row that has had no replay yet; that row is then marked as waiting for this
  // replay (so a second replay for it is Taken), the replay's bytes are kept with it until its
  // verdict, and the row is given back in *row. One replay per row, whatever its verdict: a
  // refused one is not followed by another try.
  // arrived_ms is the server's time the replay came in, kept with it.
  virtual ReplayClaim ClaimReplay(const std::string& token, const std::string& bytes,
                                  int64_t arrived_ms, ScoreRow* row) = 0;
  // What ClaimReplay would answer now, claiming nothing: Claimed when the token's row still
  // waits for a replay. Lets an upload be refused from its head, before its body is read.
  virtual ReplayClaim ReplayWanted(const std::string& token) = 0;
  // The verdict on the replay claimed for row id: verified (or under review) keeps its bytes
  // with the row, and verified counts it; refused drops them and leaves the row unverified for
  // good. The verdict's ticket is spent on the row in the same transaction; when another row
  // has spent it already, the row is refused instead ("this game's ticket was already spent on
  // score N"). Returns the verdict the row was left with; nothing happens (and its state is
  // None) when the row is not waiting for a verdict (deleted, or judged already).
  virtual ReplayVerdict SettleReplay(int64_t id, const ReplayVerdict& verdict) = 0;
  // A verdict without a ticket, for rows of the token protocol alone.
  void FinishReplay(int64_t id, bool verified) {
    SettleReplay(id, {verified ? ReplayState::Verified : ReplayState::Refused, "", ""});
  }
  // An operator's decision on a row under review: approved, it becomes verified (its ticket
  // was spent at its verdict); rejected, it is refused ("rejected by the operator") and its
  // replay dropped.
  virtual ReviewResult Review(int64_t id, bool approve) = 0;

  // Keeps a fresh game ticket (32 lowercase hex digits) with its seed, the time (ms since
  // 1970) and the address it went to, unless that address holds kMaxOpenTicketsPerAddress
  // unused tickets issued less than kTicketLifetimeMs before now. Tickets (and their reports)
  // more than a day old are forgotten here too.
  virtual TicketIssue IssueTicket(const std::string& ticket, uint32_t seed,
                                  const std::string& address, int64_t now_ms) = 0;
  // Keeps one progress report of the game played on `ticket`, arrived at now_ms: the ticket
  // must be known, unexpired at now_ms and unspent, and have fewer than kMaxReportsPerTicket
  // reports.
  virtual ProgressResult AddProgress(const std::string& ticket, uint32_t frames,
                                     const std::string& digest, int64_t now_ms) = 0;
  // The ticket with its reports; nullopt when unknown (never issued, or forgotten).
  virtual std::optional<TicketRecord> Ticket(const std::string& ticket) = 0;
  // The rows still waiting for their verdict, with their replays: those a stop of the server
  // cut short, to be checked again.
  virtual std::vector<ClaimedReplay> ClaimedReplays() = 0;
  // The bytes of a verified row's replay; nullopt when the row is not verified (or gone).
  virtual std::optional<std::string> Replay(int64_t id) = 0;

  // For moderation: the newest rows first, with their replay's state and reason.
  virtual std::vector<ScoreRow> List(int limit) = 0;
  // Removes one row; false when there was no such row.
  virtual bool Delete(int64_t id) = 0;
};

// How a command opens its database.
enum class OpenMode {
  // The server: a missing SQLite file is created (in a folder that exists), missing tables
  // too, and the schema is brought up to date.
  CreateOrMigrate,
  // Moderation that writes (delete): the database must exist and hold our tables; nothing is
  // created. The schema is brought up to date, as by a server start.
  Existing,
  // Moderation that reads (list): as Existing, but nothing is written (no migration either),
  // so a read-only file or a read-only database user does. Only the reading methods work
  // (and on a schema older than this program's, only List).
  ReadOnly,
};

// Opens the store named by database: a "postgresql://" or "postgres://" URL, otherwise the
// path of an SQLite file. Throws StoreError.
std::unique_ptr<Store> OpenStore(const std::string& database,
                                 OpenMode mode = OpenMode::CreateOrMigrate);

}  // namespace starmoat::server
