// The game's replay follows its stored result to the server, which plays it back in a child
// process and marks the row verified only when the game ends with exactly that score under
// exactly that name, and was played on a ticket of the server's that no other row has spent.
// The page and the list show verified rows unless asked for all.
#include <gtest/gtest.h>
#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "persistence/score_codec.h"
#include "persistence/score_submission.h"
#include "replay/hex_text.h"
#include "replay/replay_file.h"
#include "replay_judge.h"
#include "server/live_server.h"
#include "server/ticketed_game.h"
#include "server/raw_client.h"

namespace starmoat::server {
namespace {

// On both stores: the SQLite file and a schema in the PostgreSQL cluster.
class ReplayUpload : public ::testing::TestWithParam<StoreBackend> {
 protected:
  void SetUp() override {
    live_ = std::make_unique<LiveServer>(FrontOptions{}, GetParam());
    if (!live_->available()) GTEST_SKIP() << GetParam().name << " is not available";
  }

  // A game played on a fresh ticket of the server's.
  Recorded Play(const std::string& name, GamePlan plan = {}) {
    const GameTicket ticket = FetchTicket(live_->port());
    EXPECT_EQ(ticket.hex.size(), 32u);
    return RecordGame(ticket.seed, ticket.bytes, name, plan);
  }
  std::string FetchToken() {
    const httplib::Result reply = live_->Get(kTokenPath);
    EXPECT_TRUE(reply && reply->status == 200);
    return reply ? TokenFromReply(reply->body) : "";
  }
  // Stores a result as the game sends it; returns its token.
  std::string StoreResult(const std::string& name, int64_t score) {
    const std::string token = FetchToken();
    const std::string payload =
        BuildPayload(name, static_cast<int32_t>(score), token, "Xvfbland");
    const httplib::Result reply = live_->Get(kResultPath + BitsToText32(BytesToBits(payload)));
    EXPECT_TRUE(reply && reply->status == 200) << (reply ? reply->body : "no reply");
    return token;
  }
  int PostReplay(const std::string& token, const std::string& bytes) {
    return PostReplayTo(live_->port(), token, bytes);
  }
  static int PostReplayTo(int port, const std::string& token, const std::string& bytes) {
    httplib::Client client("127.0.0.1", port);
    const httplib::Result reply = client.Post(std::string(kReplayUploadPath) + token, bytes,
                                              "application/octet-stream");
    return reply ? reply->status : -1;
  }
  nlohmann::json Api(const std::string& query = "") {
    const httplib::Result reply = live_->Get("/api/scores" + query);
    EXPECT_TRUE(reply && reply->status == 200);
    return reply ? nlohmann::json::parse(reply->body) : nlohmann::json();
  }
  std::string Page(const std::string& extra = "") {
    const httplib::Result reply = live_->Get(std::string(kWorldTablePath) + extra);
    EXPECT_TRUE(reply && reply->status == 200);
    return reply ? reply->body : "";
  }
  // The verdict lines of the log, once there are `verdicts` of them.
  std::vector<std::string> Verdicts(size_t verdicts) { return VerdictsOf(*live_, verdicts); }
  static std::vector<std::string> VerdictsOf(LiveServer& live, size_t verdicts) {
    std::vector<std::string> found;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (found.size() < verdicts && std::chrono::steady_clock::now() < deadline) {
      found.clear();
      for (const std::string& line : live.AccessLog(0)) {
        if (line.rfind("replay of score ", 0) == 0) found.push_back(line);
      }
      if (found.size() < verdicts) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return found;
  }
  // The id of the row stored last.
  int64_t NewestRow() { return live_->store().List(1).at(0).id; }

  std::unique_ptr<LiveServer> live_;
};

// A second front on the loopback, any port, playing replays with the built starmoat-scores,
// its access log kept in `log`.
FrontOptions LoggedFront(std::mutex& mutex, std::vector<std::string>& log) {
  FrontOptions options;
  options.host = "127.0.0.1";
  options.port = 0;
  options.verifier.program = STARMOAT_SCORES_EXE;
  options.access_log = [&mutex, &log](const std::string& line) {
    std::lock_guard<std::mutex> lock(mutex);
    log.push_back(line);
  };
  return options;
}

TEST_P(ReplayUpload, TheGamesReplayVerifiesItsRowWhichThenShowsWithAMarkAndItsReplay) {
  const Recorded game = Play("Ace");
  const std::string bytes = EncodeReplay(game.replay);
  const std::string token = StoreResult("Ace", game.replay.Score);
  // Stored, but no replay has proved it yet.
  EXPECT_EQ(Api()["total"], 0);
  EXPECT_EQ(Api("?all=1")["scores"][0]["verified"], false);
  EXPECT_NE(Page().find("No verified scores yet"), std::string::npos);

  ASSERT_EQ(PostReplay(token, bytes), 202);
  const std::vector<std::string> verdicts = Verdicts(1);
  ASSERT_EQ(verdicts.size(), 1u);
  EXPECT_NE(verdicts[0].find(": verified"), std::string::npos) << verdicts[0];

  const nlohmann::json list = Api();
  ASSERT_EQ(list["total"], 1);
  const nlohmann::json& row = list["scores"][0];
  EXPECT_EQ(row["name"], "Ace");
  EXPECT_EQ(row["score"], game.replay.Score);
  EXPECT_EQ(row["verified"], true);
  const std::string link = row["replay"];
  const httplib::Result download = live_->Get(link);
  ASSERT_TRUE(download);
  EXPECT_EQ(download->status, 200);
  EXPECT_EQ(download->body, bytes);
  EXPECT_NE(download->get_header_value("Content-Disposition").find("attachment"),
            std::string::npos);

  const std::string page = Page();
  EXPECT_NE(page.find("<td class=\"name\">Ace<span class=\"mark\""), std::string::npos) << page;
  EXPECT_NE(page.find("href=\"" + link + "\""), std::string::npos);
  EXPECT_NE(page.find("1 verified score<"), std::string::npos);
  // Another replay for the same result is refused, and changes nothing.
  EXPECT_EQ(PostReplay(token, bytes), 409);
}

TEST_P(ReplayUpload, ForgedResultsNeverShowOnTheDefaultPage) {
  const Recorded game = Play("Ace");
  // Another game on another ticket, whose end the row does not have: played on until its
  // score is another (the seeds are the server's, so the scores are not known before).
  Recorded other = Play("Ace", {700, 125});
  for (uint32_t quit_at = 800; other.replay.Score == game.replay.Score && quit_at <= 1200;
       quit_at += 100) {
    other = Play("Ace", {quit_at, 125});
  }
  ASSERT_NE(game.replay.Score, other.replay.Score);
  ASSERT_GT(game.playing.size(), 100u);
  TReplay edited = game.replay;
  edited.Frames[game.playing[game.playing.size() / 2]].Controls ^= kCtlLeft;

  // The genuine game, for contrast: verified.
  ASSERT_EQ(PostReplay(StoreResult("Ace", game.replay.Score), EncodeReplay(game.replay)), 202);
  // A result sent without any replay.
  StoreResult("Nobody", 9'999'999);
  struct Forgery {
    const char* what;
    std::string name;
    int64_t score;
    std::string bytes;
  };
  const std::vector<Forgery> forgeries = {
      {"a replay edited by one input bit", "Ace", game.replay.Score, EncodeReplay(edited)},
      {"a replay of another game", "Ace", game.replay.Score, EncodeReplay(other.replay)},
      {"a real game under another name", "Bob", game.replay.Score, EncodeReplay(game.replay)},
      {"a higher score than the replay's", "Ace", game.replay.Score + 1000,
       EncodeReplay(game.replay)},
      {"garbage", "Mallory", 5000, "not a replay at all, just some bytes"},
  };
  for (const Forgery& f : forgeries) {
    SCOPED_TRACE(f.what);
    const std::string token = StoreResult(f.name, f.score);
    EXPECT_EQ(PostReplay(token, f.bytes), 202);
    // The refused replay was that row's one chance.
    EXPECT_EQ(PostReplay(token, EncodeReplay(game.replay)), 409);
  }
  // No row for the token, no token, too large.
  EXPECT_EQ(PostReplay("NoSuchToken", EncodeReplay(game.replay)), 404);
  EXPECT_EQ(PostReplay("", EncodeReplay(game.replay)), 400);
  EXPECT_EQ(PostReplay(StoreResult("Huge", 10), std::string(300 * 1024, 'x')), 413);

  const std::vector<std::string> verdicts = Verdicts(1 + forgeries.size());
  ASSERT_EQ(verdicts.size(), 1 + forgeries.size());
  size_t refused = 0;
  for (const std::string& line : verdicts) refused += line.find(": refused: ") != std::string::npos;
  EXPECT_EQ(refused, forgeries.size());

  const nlohmann::json list = Api();
  EXPECT_EQ(list["total"], 1);
  ASSERT_EQ(list["scores"].size(), 1u);
  EXPECT_EQ(list["scores"][0]["name"], "Ace");
  EXPECT_EQ(list["scores"][0]["score"], game.replay.Score);
  const std::string page = Page();
  for (const char* name : {"Nobody", "Bob", "Mallory", "Huge"}) {
    EXPECT_EQ(page.find(name), std::string::npos) << name;
  }
  EXPECT_EQ(page.find("9999999"), std::string::npos);
  // Asked for all, every row is there, and only one is marked.
  const nlohmann::json all = Api("?all=1");
  EXPECT_EQ(all["total"], 3 + forgeries.size());
  int verified = 0;
  for (const nlohmann::json& row : all["scores"]) verified += row["verified"] == true;
  EXPECT_EQ(verified, 1);
  const std::string every = Page("&all=1");
  EXPECT_NE(every.find("Nobody"), std::string::npos);
  EXPECT_NE(every.find("class=\"unverified\""), std::string::npos);
  EXPECT_NE(every.find(std::to_string(3 + forgeries.size()) + " scores<"), std::string::npos);
}

// A replay that no row wants is refused as soon as the request's head is in: the client never
// sends its body (a client that asks first is not told to go on), and the server reads none.
TEST_P(ReplayUpload, AnUnwantedReplayIsRefusedFromItsHeadBeforeItsBody) {
  const std::string taken = StoreResult("Ace", 100);
  ASSERT_EQ(PostReplay(taken, "the first replay"), 202);
  const auto head = [](const std::string& token, size_t length) {
    return "POST " + std::string(kReplayUploadPath) + token + " HTTP/1.1\r\nHost: x\r\n" +
           "Content-Length: " + std::to_string(length) + "\r\nExpect: 100-continue\r\n\r\n";
  };
  struct Case {
    const char* what;
    std::string token;
    const char* status;
  };
  const Case cases[] = {
      {"no token", "", "HTTP/1.1 400 "},
      {"no stored result", "NoSuchToken", "HTTP/1.1 404 "},
      {"a replay already sent", taken, "HTTP/1.1 409 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RawClient client(live_->port());
    ASSERT_TRUE(client.Send(head(c.token, 200000)));
    // Nothing of the body ever comes: only an answer from the head can arrive.
    const std::string answer = client.ReadToEnd(std::chrono::seconds(30));
    EXPECT_EQ(answer.rfind(c.status, 0), 0u) << answer;
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_TRUE(client.ClosedByServer());
  }

  // A replay its row waits for is asked for, then taken.
  RawClient client(live_->port());
  const std::string body = "not a replay at all";
  ASSERT_TRUE(client.Send(head(StoreResult("Bob", 200), body.size())));
  std::string answer;
  while (answer.find("\r\n\r\n") == std::string::npos &&
         client.Read(answer, std::chrono::seconds(30)) > 0) {
  }
  EXPECT_EQ(answer, "HTTP/1.1 100 Continue\r\n\r\n");
  ASSERT_TRUE(client.Send(body));
  while (answer.find("checking\n") == std::string::npos &&
         client.Read(answer, std::chrono::seconds(30)) > 0) {
  }
  EXPECT_NE(answer.find("HTTP/1.1 202 "), std::string::npos) << answer;
  EXPECT_EQ(Verdicts(2).size(), 2u);
}

// A server stopped while replays wait for their verdict (being played, or queued) leaves them
// claimed in the store; the next server on that store checks them when it starts.
TEST_P(ReplayUpload, ReplaysAStopLeftUncheckedAreCheckedByTheNextStart) {
  const Recorded game = Play("Ace");
  TReplay edited = game.replay;
  edited.Frames[game.playing[game.playing.size() / 2]].Controls ^= kCtlLeft;
  // Another real game, whose replay the last run dated before its ticket: the check made
  // after the restart goes by the time the replay arrived, not by the time of the check.
  const Recorded early = Play("Ace");
  // As the last run left them: results stored, replays claimed, no verdict.
  ScoreRow real, forged, dated;
  const int64_t arrived = live_->store().Ticket(HexText(game.replay.Ticket))->issued_ms;
  ASSERT_EQ(live_->store().ClaimReplay(StoreResult("Ace", game.replay.Score),
                                       EncodeReplay(game.replay), arrived, &real),
            ReplayClaim::Claimed);
  ASSERT_EQ(live_->store().ClaimReplay(StoreResult("Ace", game.replay.Score), EncodeReplay(edited),
                                       arrived, &forged),
            ReplayClaim::Claimed);
  const int64_t before_ticket =
      live_->store().Ticket(HexText(early.replay.Ticket))->issued_ms - 1;
  ASSERT_EQ(live_->store().ClaimReplay(StoreResult("Ace", early.replay.Score),
                                       EncodeReplay(early.replay), before_ticket, &dated),
            ReplayClaim::Claimed);
  ASSERT_EQ(live_->store().ClaimedReplays().size(), 3u);

  std::mutex mutex;
  std::vector<std::string> log;
  FrontOptions options = LoggedFront(mutex, log);
  options.verifier.queue = 1;  // fewer places than rows left: every one is checked all the same
  HttpFront next(live_->store(), options);
  next.Bind();
  std::thread running([&] { next.Run(); });
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!live_->store().ClaimedReplays().empty() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  next.Stop();
  running.join();

  EXPECT_TRUE(live_->store().ClaimedReplays().empty());
  const nlohmann::json list = Api();
  ASSERT_EQ(list["total"], 1);
  EXPECT_EQ(list["scores"][0]["id"], real.id);
  EXPECT_EQ(Api("?all=1")["total"], 3);
  const std::lock_guard<std::mutex> lock(mutex);
  ASSERT_FALSE(log.empty());
  EXPECT_EQ(log[0], "replays left from the last run: 3, checking them again");
  EXPECT_NE(std::find(log.begin(), log.end(),
                      "replay of score " + std::to_string(dated.id) +
                          ": refused: the game's ticket was issued after its replay arrived"),
            log.end());
}

// What a cheater does with a real game, and what an honest game without the server looks
// like: each refused, with its reason in the log, and never shown as verified. The genuine
// game, reporting its progress as it goes, verifies; its ticket then verifies no other row.
TEST_P(ReplayUpload, AVerifiedRowIsOneRealGameOnItsOwnTicket) {
  const GameTicket ticket = FetchTicket(live_->port());
  const Recorded game = RecordGame(ticket.seed, ticket.bytes, "Ace");
  ASSERT_EQ(
      PostProgress(live_->port(), ticket.hex, 64, ProgressDigest(game.replay, ticket.bytes, 64)),
      204);
  const std::string token = StoreResult("Ace", game.replay.Score);
  const int64_t genuine = NewestRow();
  ASSERT_EQ(PostReplay(token, EncodeReplay(game.replay)), 202);
  ASSERT_EQ(Verdicts(1).size(), 1u);
  EXPECT_EQ(Verdicts(1)[0], "replay of score " + std::to_string(genuine) + ": verified");
  // The game is over: its ticket takes no more reports.
  EXPECT_EQ(
      PostProgress(live_->port(), ticket.hex, 128, ProgressDigest(game.replay, ticket.bytes, 128)),
      409);

  TReplay renamed = game.replay;
  renamed.Name = "Bob";
  const GameTicket other_seed = FetchTicket(live_->port());
  const GameTicket disagreeing = FetchTicket(live_->port());
  const Recorded on_disagreeing = RecordGame(disagreeing.seed, disagreeing.bytes, "Ace");
  // A report of inputs the replay does not hold (one key in its first second).
  TReplay reported = on_disagreeing.replay;
  reported.Frames[10].Controls ^= kCtlLeft;
  ASSERT_EQ(PostProgress(live_->port(), disagreeing.hex, 64,
                         ProgressDigest(reported, disagreeing.bytes, 64)),
            204);
  const GameTicket slowed = FetchTicket(live_->port());
  const GameTicket slowed_middle = FetchTicket(live_->port());
  const std::string spent = "this game's ticket was already spent on score " +
                            std::to_string(genuine);
  struct Attack {
    const char* what;
    TReplay replay;
    std::string reason;  // what the verdict line must hold
  };
  const std::vector<Attack> attacks = {
      {"a verified replay renamed", renamed, spent},
      {"a verified replay sent again for another row", game.replay, spent},
      {"a game on a seed that is not its ticket's",
       RecordGame(other_seed.seed ^ 0x5a5a5a5au, other_seed.bytes, "Ace").replay,
       "the replay's seed is not its ticket's"},
      {"a game on a ticket the server never issued",
       RecordGame(ticket.seed, std::string("0123456789abcdef"), "Ace").replay,
       "the game's ticket is not one this server knows"},
      {"a game without a ticket", RecordGame(ticket.seed, "", "Ace").replay,
       "no game ticket: played offline or before the server answered"},
      {"a game whose report disagrees with it", on_disagreeing.replay,
       "does not match the replay's inputs"},
      {"a game slowed to 40 ms a frame",
       RecordGame(slowed.seed, slowed.bytes, "Ace", {400, 320}).replay,
       "the game's clock steps 40 ms at frame 1"},
      {"a game slowed to a third of its speed in its middle only",
       RecordGame(slowed_middle.seed, slowed_middle.bytes, "Ace", {640, 125, 300, 400}).replay,
       "came on the clock's next tick"},
  };
  std::vector<int64_t> rows;
  for (const Attack& attack : attacks) {
    SCOPED_TRACE(attack.what);
    const std::string attack_token = StoreResult(attack.replay.Name, attack.replay.Score);
    rows.push_back(NewestRow());
    EXPECT_EQ(PostReplay(attack_token, EncodeReplay(attack.replay)), 202);
  }
  const std::vector<std::string> verdicts = Verdicts(1 + attacks.size());
  ASSERT_EQ(verdicts.size(), 1 + attacks.size());
  for (size_t i = 0; i < attacks.size(); ++i) {
    SCOPED_TRACE(attacks[i].what);
    const std::string prefix = "replay of score " + std::to_string(rows[i]) + ": refused: ";
    bool found = false;
    for (const std::string& line : verdicts) {
      if (line.rfind(prefix, 0) != 0) continue;
      found = true;
      EXPECT_NE(line.find(attacks[i].reason), std::string::npos) << line;
    }
    EXPECT_TRUE(found) << prefix;
  }
  const nlohmann::json list = Api();
  ASSERT_EQ(list["total"], 1);
  EXPECT_EQ(list["scores"][0]["id"], genuine);
  // Every attack is listed with its reason, for the operator.
  for (const ScoreRow& row : live_->store().List(static_cast<int>(attacks.size()))) {
    EXPECT_EQ(row.replay, ReplayState::Refused) << row.id;
    EXPECT_FALSE(row.replay_reason.empty()) << row.id;
  }
}

// Several servers on one database share their tickets: one issued by a server is spent at
// another, and then neither verifies another row with it.
TEST_P(ReplayUpload, ATicketIssuedByOneServerIsSpentAtAnother) {
  std::unique_ptr<Store> second_store = OpenStore(live_->database());
  std::mutex mutex;
  std::vector<std::string> log;
  const FrontOptions options = LoggedFront(mutex, log);
  HttpFront second(*second_store, options);
  second.Bind();
  std::thread running([&] { second.Run(); });

  const GameTicket ticket = FetchTicket(second.port());
  ASSERT_EQ(ticket.hex.size(), 32u);
  const Recorded game = RecordGame(ticket.seed, ticket.bytes, "Ace");
  ASSERT_EQ(PostReplay(StoreResult("Ace", game.replay.Score), EncodeReplay(game.replay)), 202);
  ASSERT_EQ(Verdicts(1).size(), 1u);
  const int64_t verified = NewestRow();
  EXPECT_EQ(Verdicts(1)[0], "replay of score " + std::to_string(verified) + ": verified");

  // The same game sent for a row at the server that issued its ticket.
  ASSERT_EQ(PostReplayTo(second.port(), StoreResult("Ace", game.replay.Score),
                         EncodeReplay(game.replay)),
            202);
  const int64_t copy = NewestRow();
  const std::string expected = "replay of score " + std::to_string(copy) +
                               ": refused: this game's ticket was already spent on score " +
                               std::to_string(verified);
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  bool found = false;
  while (!found && std::chrono::steady_clock::now() < deadline) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      for (const std::string& line : log) found = found || line == expected;
    }
    if (!found) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  second.Stop();
  running.join();
  EXPECT_TRUE(found) << expected;
  EXPECT_EQ(Api()["total"], 1);
}

// A game that passes everything with a score above the review threshold waits for a person:
// off the default table, marked in the full one, until the operator approves it.
TEST_P(ReplayUpload, AnExtraordinaryScoreWaitsForReview) {
  FrontOptions options;
  options.verifier.review_above = 1;
  live_ = std::make_unique<LiveServer>(options, GetParam());
  ASSERT_TRUE(live_->available());
  Recorded game = Play("Ace");
  for (uint32_t quit_at = 800; game.replay.Score <= 1 && quit_at <= 1200; quit_at += 100) {
    game = Play("Ace", {quit_at, 125});
  }
  ASSERT_GT(game.replay.Score, 1);
  ASSERT_EQ(PostReplay(StoreResult("Ace", game.replay.Score), EncodeReplay(game.replay)), 202);
  const int64_t row = NewestRow();
  ASSERT_EQ(Verdicts(1).size(), 1u);
  EXPECT_EQ(Verdicts(1)[0], "replay of score " + std::to_string(row) +
                                ": under review: the score is above 1, where every score waits "
                                "for the operator's review");
  EXPECT_EQ(Api()["total"], 0);
  const nlohmann::json all = Api("?all=1");
  ASSERT_EQ(all["total"], 1);
  EXPECT_EQ(all["scores"][0]["verified"], false);
  EXPECT_EQ(all["scores"][0]["under_review"], true);
  EXPECT_NE(Page("&all=1").find("under review"), std::string::npos);

  ASSERT_EQ(live_->store().Review(row, true), ReviewResult::Done);
  // The page cache holds a second at most; the JSON is read afresh.
  const nlohmann::json list = Api();
  ASSERT_EQ(list["total"], 1);
  EXPECT_EQ(list["scores"][0]["verified"], true);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ReplayUpload, ::testing::Values(SqliteBackend()), BackendName);
INSTANTIATE_TEST_SUITE_P(Postgresql, ReplayUpload, ::testing::Values(PostgresqlBackend()),
                         BackendName);

}  // namespace
}  // namespace starmoat::server
