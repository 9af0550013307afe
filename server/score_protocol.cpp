/*
 * Turns the game's query-string requests into a Reply with an HTTP status, a content type and a
 * body. VersionPl checks prg, then hands version, hs or show to Token, Result or WorldPage, while
 * ScoresJson serves the JSON list. Token and Result work through the store's tokens: Token issues
 * one within the address's rate limit, and Result decodes and checks a payload and then submits it
 * against its token. The page and the JSON list read a count and ranked rows from the store. Reads
 * starting kDeepRows or more into the table take turns through one semaphore and one counter
 * shared by every thread.
 */
#include "score_protocol.h"

#include <algorithm>
#include <charconv>
#include <ctime>
#include <thread>
#include <nlohmann/json.hpp>

#include "persistence/score_codec.h"
#include "random_token.h"
#include "web_text.h"
#include "world_page.h"

namespace starmoat::server {

namespace {

// Most rows one JSON request may ask for; the default stays kPageRows.
constexpr int kMaxApiLimit = 100;

// Every refusal is the reason on a single line of plain text.
Reply Refuse(int status, const std::string& reason) {
  return {status, "text/plain; charset=utf-8", reason + "\n"};
}

// Null when the name is absent; the pointer lives as long as params, and with a repeated name find
// returns one of its values.
const std::string* Param(const QueryParams& params, const std::string& name) {
  const auto found = params.find(name);
  return found == params.end() ? nullptr : &found->second;
}

// A whole decimal number, nothing around it (no sign, spaces or "+"), within [low, high].
std::optional<int64_t> Number(const std::string& text, int64_t low, int64_t high) {
  int64_t value = 0;
  const char* end = text.data() + text.size();
  // from_chars skips no spaces, so " 5" and "5 " fail too; "007" parses as 7, and "12x" stops
  // before x, so rest != end refuses it.
  if (text.empty() || text[0] == '+') return std::nullopt;
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest != end || value < low || value > high) return std::nullopt;
  return value;
}

// An empty string passes, so callers check for empty names themselves; bytes above 0x7F fail.
bool IsLetters(const std::string& text) {
  for (const char c : text) {
    if (!((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'))) return false;
  }
  return true;
}

// Bytes from 0x80 up pass, so UTF-8 text is accepted.
bool HasControlBytes(const std::string& text) {
  for (const char c : text) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) return true;
  }
  return false;
}

// A country filter from the query: what the players' rows hold, so the same limit applies.
std::optional<std::string> CountryFilter(const QueryParams& params) {
  const std::string* country = Param(params, "country");
  // No parameter and an empty one both give "", which the store reads as every country.
  if (country == nullptr) return std::string();
  if (country->size() > ScoreProtocol::kMaxCountryBytes) return std::nullopt;
  return *country;
}

// 1024 is the semaphore's maximum; hardware_concurrency may report 0, which the clamp turns into
// 1, and 8 threads give 4.
int DeepReadsAtOnce(int configured) {
  if (configured > 0) return std::min(configured, 1024);
  return std::clamp(static_cast<int>(std::thread::hardware_concurrency() / 2), 1, 1024);
}

// Holds a turn for a deep read while it lasts; shallow reads pass straight through. busy()
// when the queue of deep reads is full: the read must not be made.
class DeepReadTurn {
 public:
  DeepReadTurn(std::counting_semaphore<1024>& turns, std::atomic<int>& in_flight, int most,
               int64_t offset) {
    // Below kDeepRows nothing is taken, so busy() stays false and the destructor does nothing.
    if (offset < ScoreProtocol::kDeepRows) return;
    // fetch_add returns the count before this read: with most = 20, the twenty-first deep read
    // sees 20, undoes its increment and is told busy.
    if (in_flight.fetch_add(1) >= most) {
      in_flight.fetch_sub(1);
      busy_ = true;
      return;
    }
    // Set only once counted, so the destructor releases only what was taken.
    in_flight_ = &in_flight;
    turns_ = &turns;
    // Blocks while deep_reads_at_once reads hold turns; the counter above bounds how many may wait
    // here.
    turns_->acquire();
  }
  ~DeepReadTurn() {
    if (!turns_) return;
    turns_->release();
    in_flight_->fetch_sub(1);
  }
  // A copy would release the turn and lower the count twice.
  DeepReadTurn(const DeepReadTurn&) = delete;
  DeepReadTurn& operator=(const DeepReadTurn&) = delete;

  bool busy() const { return busy_; }

 private:
  std::counting_semaphore<1024>* turns_ = nullptr;
  std::atomic<int>* in_flight_ = nullptr;
  bool busy_ = false;
};

Reply Busy() { return Refuse(503, "the world table is busy; try again in a moment"); }

// Only called for a result other than Stored; integer division makes 900 seconds "15 minutes" and
// 90 seconds "0 minutes".
std::string RejectedToken(SubmitResult result, int64_t max_age_s) {
  switch (result) {
    case SubmitResult::UnknownToken: return "unknown token";
    case SubmitResult::SpentToken: return "the token was already used";
    case SubmitResult::ExpiredToken:
      return "the token is older than " + std::to_string(max_age_s / 60) + " minutes";
    case SubmitResult::Stored: break;
  }
  return "";
}

}  // namespace

// The later initializers read options_, which is moved in first because it is declared before
// them; the semaphore starts with as many turns as reads may run at once.
ScoreProtocol::ScoreProtocol(Store& store, ProtocolOptions options)
    : store_(store),
      options_(std::move(options)),
      limiter_(options_.rate_limit, options_.rate_window),
      deep_reads_(DeepReadsAtOnce(options_.deep_reads_at_once)),
      deep_reads_at_once_(DeepReadsAtOnce(options_.deep_reads_at_once)),
      pages_(std::chrono::seconds(1), 64) {}

// A negative deep_reads_waiting counts as none waiting.
int ScoreProtocol::DeepReadsAllowed() const {
  return deep_reads_at_once_ + std::max(0, options_.deep_reads_waiting);
}

int64_t ScoreProtocol::Now() const {
  return options_.now_unix ? options_.now_unix() : static_cast<int64_t>(std::time(nullptr));
}

Reply ScoreProtocol::VersionPl(const QueryParams& params, const std::string& address) {
  const std::string* program = Param(params, "prg");
  // prg is checked before anything else, so no token is issued to another program.
  if (program == nullptr || *program != "Starmoat") return Refuse(400, "unknown program");
  // When several are present, version wins over hs, and hs over show.
  if (params.count("version") != 0) return Token(address);
  if (params.count("hs") != 0) {
    const std::string* encoded = Param(params, "inf");
    if (encoded == nullptr) return Refuse(400, "the result is missing (inf)");
    return Result(*encoded, address);
  }
  if (params.count("show") != 0) return WorldPage(params);
  return Refuse(400, "unknown request: expected version, hs or show");
}

Reply ScoreProtocol::Token(const std::string& address) {
  const RateLimiter::Clock::time_point steady =
      options_.steady_now ? options_.steady_now() : RateLimiter::Clock::now();
  // Checked before the token is made, so a refused request writes nothing to the store.
  if (!limiter_.Allow(address, steady)) {
    return Refuse(429, "too many tokens from this address; try again later");
  }
  const std::string token = RandomToken();
  const int64_t now = Now();
  store_.IssueToken(token, address, now);
  // With token_max_age_s 900 the reply reads "Starmoat|<version>|<now>|900|<token>|" followed by a
  // newline.
  return {200, "text/plain; charset=utf-8",
          std::string("Starmoat|") + kServerVersion + "|" + std::to_string(now) + "|" +
              std::to_string(options_.token_max_age_s) + "|" + token + "|\n"};
}

Reply ScoreProtocol::Result(const std::string& encoded, const std::string& address) {
  // Checked before decoding, so Text32ToBytes can fail only on the length.
  if (encoded.find_first_not_of(Alphabet32) != std::string::npos) {
    return Refuse(400, "the result holds a character outside the 32-letter alphabet");
  }
  const std::optional<std::string> payload = Text32ToBytes(encoded);
  if (!payload) return Refuse(400, "the result's length is not a multiple of 8 letters");
  const std::optional<ScorePayload> fields = ParsePayload(*payload);
  if (!fields) return Refuse(400, "the result does not parse");
  if (fields->type != "0") return Refuse(400, "unknown table type");
  if (fields->key != std::string(1, kScoreKey)) return Refuse(400, "unknown key");
  // The message's 10 is kMaxNameLetters written out.
  if (fields->name.empty() || fields->name.size() > kMaxNameLetters || !IsLetters(fields->name)) {
    return Refuse(400, "the name must be 1 to 10 letters");
  }
  const std::optional<int64_t> score = Number(fields->score, 0, options_.max_score);
  if (!score) {
    return Refuse(400, "the score must be a whole number from 0 to " +
                           std::to_string(options_.max_score));
  }
  if (fields->country.size() > kMaxCountryBytes) {
    return Refuse(400, "the country is longer than 32 bytes");
  }
  if (HasControlBytes(fields->country)) {
    return Refuse(400, "the country holds control characters");
  }

  // Every check above runs before Submit, so a malformed result leaves its token unspent.
  const SubmitResult result = store_.Submit(fields->token, Now(), options_.token_max_age_s,
                                            {fields->name, fields->country, *score, address});
  if (result != SubmitResult::Stored) {
    return Refuse(400, RejectedToken(result, options_.token_max_age_s));
  }
  // The player's next look at the world table shows the new row.
  pages_.Clear();
  return {200, "text/plain; charset=utf-8", "stored\n"};
}

Rows ScoreProtocol::RowsAsked(const QueryParams& params) const {
  // Values other than "1" and "0" fall back to the server's default.
  if (const std::string* all = Param(params, "all"); all != nullptr) {
    if (*all == "1") return Rows::All;
    if (*all == "0") return Rows::Verified;
  }
  return options_.show_unverified ? Rows::All : Rows::Verified;
}

Reply ScoreProtocol::WorldPage(const QueryParams& params) {
  const std::optional<std::string> country = CountryFilter(params);
  if (!country) return Refuse(400, "the country is longer than 32 bytes");
  int64_t page = 1;
  if (const std::string* text = Param(params, "page"); text != nullptr && !text->empty()) {
    const std::optional<int64_t> number = Number(*text, 1, kMaxPages);
    if (!number) {
      return Refuse(400, "page must be a whole number from 1 to " + std::to_string(kMaxPages));
    }
    page = *number;
  }

  const Rows rows = RowsAsked(params);
  // For example "3|verified|" plus the country; the country comes last because it may hold "|".
  const std::string key =
      std::to_string(page) + (rows == Rows::All ? "|all|" : "|verified|") + *country;
  const PageCache::Clock::time_point now =
      options_.steady_now ? options_.steady_now() : PageCache::Clock::now();
  if (const auto cached = pages_.Find(key, now)) {
    return {200, "text/html; charset=utf-8", *cached};
  }
  // Taken before the store is read and handed to Put with the rendered page.
  const uint64_t generation = pages_.Generation();
  WorldPageView view;
  view.country = *country;
  view.page = page;
  view.all = rows == Rows::All;
  // The links keep the choice only where it differs from this server's default.
  if (view.all != options_.show_unverified) view.rows_choice = view.all ? "all=1" : "all=0";
  view.play_link = options_.play_link;
  view.total = store_.Count(view.country, rows);
  // Total 250 gives listed 250 and pages 3, and page 3 starts at rank 201; the deepest page, 100,
  // starts at rank 9901.
  view.listed = std::min<int64_t>(view.total, kListedRows);
  view.pages = std::max<int64_t>(1, (view.listed + kPageRows - 1) / kPageRows);
  view.first_rank = (page - 1) * kPageRows + 1;
  {
    // Page 11 is the first whose offset reaches kDeepRows; the turn covers only the Top read, not
    // Count or rendering.
    const DeepReadTurn turn(deep_reads_, deep_reads_in_flight_, DeepReadsAllowed(),
                            view.first_rank - 1);
    if (turn.busy()) return Busy();
    view.rows =
        store_.Top(view.country, kPageRows, static_cast<int>(view.first_rank - 1), rows);
  }
  Reply reply{200, "text/html; charset=utf-8", RenderWorldPage(view)};
  pages_.Put(key, reply.body, now, generation);
  return reply;
}

Reply ScoreProtocol::ScoresJson(const QueryParams& params) {
  const std::optional<std::string> country = CountryFilter(params);
  if (!country) return Refuse(400, "the country is longer than 32 bytes");
  int64_t limit = kPageRows;
  if (const std::string* text = Param(params, "limit"); text != nullptr && !text->empty()) {
    const std::optional<int64_t> number = Number(*text, 1, kMaxApiLimit);
    if (!number) return Refuse(400, "limit must be a whole number from 1 to 100");
    limit = *number;
  }
  int64_t offset = 0;
  if (const std::string* text = Param(params, "offset"); text != nullptr && !text->empty()) {
    // The offset runs from 0 to 9999, so a read never starts past the listed ranks.
    const std::optional<int64_t> number = Number(*text, 0, kListedRows - 1);
    if (!number) {
      return Refuse(400, "offset must be a whole number from 0 to " +
                             std::to_string(kListedRows - 1) + " (the best " +
                             std::to_string(kListedRows) + " scores are listed)");
    }
    offset = *number;
  }

  const Rows which = RowsAsked(params);
  const int64_t total = store_.Count(*country, which);
  std::vector<ScoreRow> rows;
  {
    // Rows past the listed ranks are not read, so a request near the end may get fewer.
    const DeepReadTurn turn(deep_reads_, deep_reads_in_flight_, DeepReadsAllowed(), offset);
    if (turn.busy()) return Busy();
    // Offset 9950 with limit 100 reads min(100, 50) = 50 rows.
    rows = store_.Top(*country, static_cast<int>(std::min(limit, kListedRows - offset)),
                      static_cast<int>(offset), which);
  }
  nlohmann::json scores = nlohmann::json::array();
  for (size_t i = 0; i < rows.size(); ++i) {
    const ScoreRow& row = rows[i];
    // Ranks continue from the offset: offset 200 makes the first row rank 201.
    nlohmann::json entry = {{"rank", offset + static_cast<int64_t>(i) + 1},
                            {"id", row.id},
                            {"name", row.name},
                            {"country", row.country},
                            {"score", row.score},
                            {"created", UtcDateTime(row.created_unix)},
                            {"created_unix", row.created_unix},
                            {"verified", row.verified},
                            {"under_review", row.replay == ReplayState::UnderReview}};
    if (row.verified) entry["replay"] = ReplayLink(row.id);
    scores.push_back(std::move(entry));
  }
  // listed caps total at kListedRows while total stays the full count.
  const nlohmann::json document = {{"total", total},
                                   {"listed", std::min<int64_t>(total, kListedRows)},
                                   {"offset", offset},
                                   {"limit", limit},
                                   {"country", *country},
                                   {"rows", which == Rows::All ? "all" : "verified"},
                                   {"scores", std::move(scores)}};
  // Stored text is whatever clients sent; bytes that are not UTF-8 become U+FFFD rather than
  // failing the whole answer.
  return {200, "application/json",
          document.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"};
}

}  // namespace starmoat::server
