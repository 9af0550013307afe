// The judgement of a replay the child has played, on the real stores: its ticket's life, and
// when a score that passed everything waits for the operator instead. The replay's clock and
// seed are a game's as the loop records them; nothing here plays it.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "replay/hex_text.h"
#include "replay/replay_file.h"
#include "replay_judge.h"
#include "server/store_suite.h"

namespace starmoat::server {
namespace {

constexpr int64_t kIssuedMs = 1'800'000'000'000;
const std::string kTicket("\x01\x23\x45\x67\x89\xab\xcd\xef\x01\x23\x45\x67\x89\xab\xcd\xef", 16);
constexpr uint32_t kSeed = 4242;

// Ten seconds of frames at the loop's pace on the ticket, ending with `score` under "Ace".
std::string ReplayBytes(int32_t score) {
  TReplay replay;
  replay.GameVersion = ReplayGameVersion();
  replay.Seed = kSeed;
  replay.StartTick = 5000;
  replay.Score = score;
  replay.Name = "Ace";
  replay.Ticket = kTicket;
  for (uint32_t k = 1; k <= 640; ++k) replay.Frames.push_back({5000 + k * 125 / 8, 0});
  replay.Checks.assign(640 / kReplayCheckInterval, 0);
  return EncodeReplay(replay);
}

class ReplayJudge : public StoreTest {
 protected:
  // A stored row, named as the replay, with its score.
  ScoreRow Row(int64_t score) {
    const std::string token = "tok" + std::to_string(++rows_);
    store_->IssueToken(token, "127.0.0.1", kIssuedMs / 1000);
    EXPECT_EQ(store_->Submit(token, kIssuedMs / 1000, 900, {"Ace", "Peru", score, "127.0.0.1"}),
              SubmitResult::Stored);
    ScoreRow row;
    EXPECT_EQ(store_->ClaimReplay(token, "replay", kIssuedMs, &row), ReplayClaim::Claimed);
    return row;
  }
  ReplayVerdict Judge(int64_t score, int64_t arrived_ms, std::optional<int64_t> review_above) {
    const ScoreRow row = Row(score);
    ReplayOutcome played;
    played.ok = true;
    played.score = score;
    played.name = "Ace";
    return JudgeReplay(*store_, row, ReplayBytes(static_cast<int32_t>(score)), arrived_ms,
                       played, review_above);
  }

  int rows_ = 0;
};

TEST_P(ReplayJudge, ATicketServesFromItsIssueUntilItExpires) {
  ASSERT_EQ(store_->IssueTicket(HexText(kTicket), kSeed, "10.0.0.1", kIssuedMs),
            TicketIssue::Issued);
  struct Case {
    const char* what;
    int64_t arrived_ms;
    ReplayState state;
    std::string reason;
  };
  const Case cases[] = {
      {"half a minute after its issue", kIssuedMs + 30'000, ReplayState::Verified, ""},
      {"before its issue", kIssuedMs - 1, ReplayState::Refused,
       "the game's ticket was issued after its replay arrived"},
      {"at its expiry", kIssuedMs + kTicketLifetimeMs, ReplayState::Refused,
       "the game's ticket had expired: the replay arrived 3 h 15 min after its issue"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ReplayVerdict verdict = Judge(100, c.arrived_ms, 0);
    EXPECT_EQ(verdict.state, c.state);
    EXPECT_EQ(verdict.reason, c.reason);
    // Only a passing verdict carries its ticket to be spent.
    EXPECT_EQ(verdict.ticket, c.state == ReplayState::Verified ? HexText(kTicket) : "");
  }
  // A ticket spent on a row verifies no other.
  const ScoreRow first = Row(100);
  ASSERT_EQ(store_->SettleReplay(first.id, {ReplayState::Verified, "", HexText(kTicket)}).state,
            ReplayState::Verified);
  const ReplayVerdict again = Judge(100, kIssuedMs + 30'000, 0);
  EXPECT_EQ(again.state, ReplayState::Refused);
  EXPECT_EQ(again.reason,
            "this game's ticket was already spent on score " + std::to_string(first.id));
}

TEST_P(ReplayJudge, ExtraordinaryScoresWaitForTheOperator) {
  // 19 verified rows, the best 1000.
  for (int64_t n = 1; n <= 19; ++n) store_->FinishReplay(Row(n * 50 + 50).id, true);
  ASSERT_EQ(store_->Count("", Rows::Verified), 19);
  struct Case {
    const char* what;
    int64_t score;
    std::optional<int64_t> review_above;
    ReplayState state;
  };
  const std::vector<Case> before_twenty = {
      {"the default rule, fewer than 20 verified", 50'000, std::nullopt, ReplayState::Verified},
      {"above the operator's threshold", 5001, 5000, ReplayState::UnderReview},
      {"at the operator's threshold", 5000, 5000, ReplayState::Verified},
      {"review off", 1'000'000, 0, ReplayState::Verified},
  };
  // Judged, never settled: the ticket stays unspent from case to case.
  ASSERT_EQ(store_->IssueTicket(HexText(kTicket), kSeed, "10.0.0.1", kIssuedMs),
            TicketIssue::Issued);
  const auto judge = [this](const Case& c) {
    SCOPED_TRACE(c.what);
    const ReplayVerdict verdict = Judge(c.score, kIssuedMs + 30'000, c.review_above);
    EXPECT_EQ(verdict.state, c.state) << verdict.reason;
    EXPECT_EQ(verdict.reason.empty(), c.state == ReplayState::Verified) << verdict.reason;
  };
  for (const Case& c : before_twenty) judge(c);

  store_->FinishReplay(Row(1000).id, true);
  ASSERT_EQ(store_->Count("", Rows::Verified), 20);
  const std::vector<Case> from_twenty = {
      {"the default rule, more than twice the best", 2001, std::nullopt, ReplayState::UnderReview},
      {"the default rule, twice the best", 2000, std::nullopt, ReplayState::Verified},
      {"review off", 1'000'000, 0, ReplayState::Verified},
  };
  for (const Case& c : from_twenty) judge(c);
}

INSTANTIATE_TEST_SUITE_P(Sqlite, ReplayJudge, ::testing::Values(SqliteBackend()), BackendName);
INSTANTIATE_TEST_SUITE_P(Postgresql, ReplayJudge, ::testing::Values(PostgresqlBackend()),
                         BackendName);

}  // namespace
}  // namespace starmoat::server
