// The game tickets' routes over real HTTP, on both stores: what a ticket looks like, how many
// one address may hold, and what a progress report is answered.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>
#include <regex>
#include <string>

#include "server/live_server.h"
#include "server/ticketed_game.h"

namespace starmoat::server {
namespace {

// Wall-clock milliseconds since the epoch, the same scale as the ticket's "time" field. A steady
// clock would have no fixed relation to the server's stamp.
int64_t SystemMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(
             std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// Parameterised on the store backend: each test runs once per INSTANTIATE_TEST_SUITE_P below, here
// SQLite and PostgreSQL.
class TicketRoutesTest : public ::testing::TestWithParam<StoreBackend> {
 protected:
  // Every test must call this before touching live_. It builds a server on the parameter's backend
  // and marks the test skipped when that backend cannot be reached.
  void Start(FrontOptions options = {}) {
    live_ = std::make_unique<LiveServer>(options, GetParam());
    if (!live_->available()) GTEST_SKIP() << GetParam().name << " is not available";
  }
  // Sends the report the way the game does, with its fields in the query and an empty body.
  // Returns the HTTP status, or -1 when no reply came at all.
  int Report(const std::string& query) {
    httplib::Client client("127.0.0.1", live_->port());
    const httplib::Result reply = client.Post("/api/progress?" + query, "", "text/plain");
    return reply ? reply->status : -1;
  }

  std::unique_ptr<LiveServer> live_;
};

TEST_P(TicketRoutesTest, ATicketIsRandomBitsASeedAndTheServersTime) {
  Start();
  // Reading the clock on both sides of the request brackets the server's issue time, so "time"
  // must fall in [before, after].
  const int64_t before = SystemMs();
  const httplib::Result reply = live_->Get("/api/tickets");
  const int64_t after = SystemMs();
  ASSERT_TRUE(reply);
  ASSERT_EQ(reply->status, 200);
  EXPECT_EQ(reply->get_header_value("Content-Type"), "application/json");
  const nlohmann::json ticket = nlohmann::json::parse(reply->body);
  ASSERT_TRUE(ticket["ticket"].is_string());
  const std::string hex = ticket["ticket"];
  // 32 lowercase hex digits, that is 16 bytes; capitals fail the match.
  EXPECT_TRUE(std::regex_match(hex, std::regex("[0-9a-f]{32}"))) << hex;
  ASSERT_TRUE(ticket["seed"].is_number_unsigned());
  // The seed must fit in 32 bits, since it is read back below as uint32_t.
  EXPECT_LE(ticket["seed"].get<uint64_t>(), 0xFFFFFFFFu);
  EXPECT_GE(ticket["time"].get<int64_t>(), before);
  EXPECT_LE(ticket["time"].get<int64_t>(), after);
  // Kept as it was given, with its seed and time.
  const std::optional<TicketRecord> kept = live_->store().Ticket(hex);
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->seed, ticket["seed"].get<uint32_t>());
  EXPECT_EQ(kept->issued_ms, ticket["time"].get<int64_t>());
  // Two tickets are two different games.
  const GameTicket second = FetchTicket(live_->port());
  EXPECT_NE(second.hex, hex);
}

TEST_P(TicketRoutesTest, OneAddressHoldsSixteenOpenTicketsAndTheRateLimitCountsThem) {
  // Held at 1000 s and never advanced, so no rate-limit window expires during the test. It is
  // atomic because the server reads it from its own threads.
  std::atomic<int64_t> elapsed_s{1000};
  FrontOptions options;
  options.protocol.rate_limit = 20;
  options.protocol.steady_now = [&elapsed_s] {
    return RateLimiter::Clock::time_point(std::chrono::seconds(elapsed_s.load()));
  };
  Start(options);
  for (int i = 0; i < kMaxOpenTicketsPerAddress; ++i) {
    ASSERT_EQ(live_->Get("/api/tickets")->status, 200) << i;
  }
  const httplib::Result full = live_->Get("/api/tickets");
  ASSERT_TRUE(full);
  EXPECT_EQ(full->status, 429);
  EXPECT_EQ(full->body, "this address holds 16 unused tickets; play one of them first\n");
  // The rate limit's window of its own: tokens are still given.
  EXPECT_EQ(live_->Get(kTokenPath)->status, 200);
  // Worked count with rate_limit 20: 16 accepted, 1 refused for open tickets, then these 3 make 20
  // requests. The next, the 21st, trips the limiter, which shows refused requests still count.
  // Bodies are ignored here.
  for (int i = 0; i < 3; ++i) live_->Get("/api/tickets");
  const httplib::Result limited = live_->Get("/api/tickets");
  ASSERT_TRUE(limited);
  EXPECT_EQ(limited->status, 429);
  EXPECT_EQ(limited->body, "too many tickets from this address; try again later\n");
}

TEST_P(TicketRoutesTest, ProgressReportsAreKeptForLiveUnspentTickets) {
  Start();
  const GameTicket ticket = FetchTicket(live_->port());
  ASSERT_EQ(ticket.hex.size(), 32u);
  // 64 repeated characters: this only has to pass the format check, not match any real game.
  const std::string digest(64, 'c');
  struct Case {
    const char* what;
    std::string query;
    int status;
  };
  // Only the first two cases should be stored, in this order. The checks after the loop rely on
  // reports[0] being 640 frames and reports[1] being 0.
  const Case cases[] = {
      {"a report", "ticket=" + ticket.hex + "&frames=640&digest=" + digest, 204},
      {"no frames yet", "ticket=" + ticket.hex + "&frames=0&digest=" + digest, 204},
      {"an unknown ticket", "ticket=" + std::string(32, '0') + "&frames=640&digest=" + digest,
       404},
      {"no ticket", "frames=640&digest=" + digest, 400},
      {"a ticket in capitals", "ticket=" + std::string(32, 'A') + "&frames=1&digest=" + digest,
       400},
      {"a short ticket", "ticket=" + ticket.hex.substr(1) + "&frames=1&digest=" + digest, 400},
      {"frames beyond any replay", "ticket=" + ticket.hex + "&frames=691201&digest=" + digest,
       400},
      {"negative frames", "ticket=" + ticket.hex + "&frames=-1&digest=" + digest, 400},
      {"frames that are no number", "ticket=" + ticket.hex + "&frames=6x&digest=" + digest, 400},
      {"a short digest", "ticket=" + ticket.hex + "&frames=1&digest=" + digest.substr(1), 400},
      {"no digest", "ticket=" + ticket.hex + "&frames=1", 400},
  };
  for (const Case& c : cases) EXPECT_EQ(Report(c.query), c.status) << c.what;
  const std::optional<TicketRecord> kept = live_->store().Ticket(ticket.hex);
  ASSERT_TRUE(kept);
  ASSERT_EQ(kept->reports.size(), 2u);
  EXPECT_EQ(kept->reports[0].frames, 640u);
  EXPECT_EQ(kept->reports[0].digest, digest);
  EXPECT_EQ(kept->reports[1].frames, 0u);

  // A report with a body is no report.
  httplib::Client client("127.0.0.1", live_->port());
  // Any body, even one byte, is refused with 413 before the query is looked at.
  const httplib::Result with_body = client.Post(
      "/api/progress?ticket=" + ticket.hex + "&frames=1&digest=" + digest, "x", "text/plain");
  ASSERT_TRUE(with_body);
  EXPECT_EQ(with_body->status, 413);

  // Past kMaxReportsPerTicket, and once the ticket is spent.
  for (int n = static_cast<int>(kept->reports.size()); n < kMaxReportsPerTicket; ++n) {
    ASSERT_EQ(live_->store().AddProgress(ticket.hex, 1, digest, SystemMs()),
              ProgressResult::Stored);
  }
  EXPECT_EQ(Report("ticket=" + ticket.hex + "&frames=1&digest=" + digest), 429);
  const GameTicket spent = FetchTicket(live_->port());
  // Spending a ticket takes each step in turn. A token is issued (time in seconds), a score is
  // submitted on it, and its replay is claimed, which fills row.id. That replay is then settled as
  // verified against this ticket.
  live_->store().IssueToken("tok", "127.0.0.1", SystemMs() / 1000);
  ASSERT_EQ(live_->store().Submit("tok", SystemMs() / 1000, 900, {"Ace", "", 1, "127.0.0.1"}),
            SubmitResult::Stored);
  ScoreRow row;
  ASSERT_EQ(live_->store().ClaimReplay("tok", "replay", SystemMs(), &row), ReplayClaim::Claimed);
  ASSERT_EQ(live_->store().SettleReplay(row.id, {ReplayState::Verified, "", spent.hex}).state,
            ReplayState::Verified);
  EXPECT_EQ(Report("ticket=" + spent.hex + "&frames=1&digest=" + digest), 409);
}

// BackendName gives each instantiation a readable name in test output.
INSTANTIATE_TEST_SUITE_P(Sqlite, TicketRoutesTest, ::testing::Values(SqliteBackend()),
                         BackendName);
INSTANTIATE_TEST_SUITE_P(Postgresql, TicketRoutesTest, ::testing::Values(PostgresqlBackend()),
                         BackendName);

}  // namespace
}  // namespace starmoat::server
