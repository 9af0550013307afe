// The world server's requests that go in the background, against a real HTTP server on the
// loopback interface with the real client: a ticket for the next game, a game's progress, and
// replays kept when the server did not take them and sent again later.
#include "persistence/game_tickets.h"

#include <httplib.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <thread>

#include "fakes/fake_platform.h"
#include "persistence/score_submission.h"
#include "platform/file_places.h"
#include "platform/sdl/sdl_http_client.h"
#include "replay/hex_text.h"
#include "replay/replay_file.h"
#include "shell/program_state.h"

namespace fs = std::filesystem;

namespace {

const std::string kTicketHex = "00112233445566778899aabbccddeeff";

class GameTickets : public ::testing::Test {
 protected:
  void SetUp() override {
    ResetProgramState();
    saved_ = platform::Services();
    platform::Platform services = saved_;
    services.http = client_.get();
    services.clock = &clock_;
    platform::SetServices(services);
    dir_ = fs::temp_directory_path() / ("starmoat-tickets-" + std::to_string(getpid()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    platform::SetFilePlaces({dir_, dir_});

    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back("GET " + req.target);
      res.status = ticketStatus_;
      res.set_content(ticketReply_, "application/json");
    });
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back("POST " + req.target + " " + std::to_string(req.body.size()));
        mostAtOnce_ = std::max(mostAtOnce_, ++atOnce_);
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(progressDelayMs_));
      std::lock_guard<std::mutex> lock(mutex_);
      --atOnce_;
      res.status = req.target.rfind("/api/replays", 0) == 0 ? replayStatus_ : 204;
    });
    const int port = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ScoreHost = "127.0.0.1:" + std::to_string(port);
  }

  void TearDown() override {
    platform::SetServices(saved_);
    // The client's kept-alive connections go first: the server's stop would wait for them.
    client_.reset();
    server_.stop();
    if (thread_.joinable()) thread_.join();
    platform::SetFilePlaces({});
    ResetProgramState();
    fs::remove_all(dir_);
  }

  // Frames, as the loop runs them, until `done` or ten seconds of real time.
  template <typename Done>
  bool FramesUntil(bool wantTicket, Done done) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < end) {
      TicketsFrame(wantTicket);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  std::vector<std::string> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }
  size_t Unsent() {
    size_t n = 0;
    std::error_code ec;
    for (fs::directory_iterator it(dir_ / "replays" / "unsent", ec), end; !ec && it != end; it.increment(ec)) ++n;
    return n;
  }

  fake::FakeClock clock_;
  std::unique_ptr<platform::SdlHttpClient> client_ = std::make_unique<platform::SdlHttpClient>();
  httplib::Server server_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<std::string> seen_;
  std::string ticketReply_ = "{\"ticket\":\"" + kTicketHex + "\",\"seed\":4000000000,\"time\":1}";
  int ticketStatus_ = 200;
  int replayStatus_ = 202;
  int progressDelayMs_ = 0;
  int atOnce_ = 0, mostAtOnce_ = 0;  // POST requests being answered
  fs::path dir_;
  platform::Platform saved_;
};

TEST_F(GameTickets, ATicketIsAskedForInTheBackgroundAndServesOneGame) {
  EXPECT_FALSE(TakeTicket());
  std::optional<TGameTicket> ticket;
  ASSERT_TRUE(FramesUntil(true, [&] { return (ticket = TakeTicket()).has_value(); }));
  EXPECT_EQ(HexText(ticket->Id), kTicketHex);
  EXPECT_EQ(ticket->Seed, 4000000000u);
  EXPECT_FALSE(TakeTicket());  // the next game needs another
  EXPECT_EQ(Seen(), std::vector<std::string>{"GET /api/tickets"});

  // None is asked for during a game; after it, the next.
  for (int i = 0; i < 20; ++i) TicketsFrame(false);
  EXPECT_EQ(Seen().size(), 1u);
  ASSERT_TRUE(FramesUntil(true, [&] { return TakeTicket().has_value(); }));
  EXPECT_EQ(Seen().size(), 2u);
}

TEST_F(GameTickets, AFailedRequestIsTriedAgainOnlyAfterAWhile) {
  ticketStatus_ = 503;
  ASSERT_TRUE(FramesUntil(true, [&] { return Seen().size() == 1; }));
  // The reply has come once no request is under way: frames go on without asking again.
  for (int i = 0; i < 50; ++i) TicketsFrame(true);
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  for (int i = 0; i < 50; ++i) TicketsFrame(true);
  EXPECT_EQ(Seen().size(), 1u);
  EXPECT_FALSE(TakeTicket());
  ticketStatus_ = 200;
  clock_.Advance(kTicketRetryMs + 1);
  EXPECT_TRUE(FramesUntil(true, [&] { return TakeTicket().has_value(); }));
}

TEST_F(GameTickets, OnlyAWholeTicketReplyIsATicket) {
  struct Case {
    const char* what;
    std::string body;
    bool ticket;
  };
  const Case cases[] = {
      {"as the server sends it", "{\"ticket\": \"" + kTicketHex + "\", \"seed\": 7, \"time\": 1765400000000}", true},
      {"no seed", "{\"ticket\":\"" + kTicketHex + "\"}", false},
      {"a seed past 32 bits", "{\"ticket\":\"" + kTicketHex + "\",\"seed\":4294967296}", false},
      {"a short ticket", "{\"ticket\":\"0011\",\"seed\":7}", false},
      {"not hex", "{\"ticket\":\"" + std::string(32, 'z') + "\",\"seed\":7}", false},
      {"all zero", "{\"ticket\":\"" + std::string(32, '0') + "\",\"seed\":7}", false},
      {"an error page", "<html>502 Bad Gateway</html>", false},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseTicketReply(c.body).has_value(), c.ticket) << c.what;
}

TEST_F(GameTickets, ProgressGoesOneReportAtATime) {
  progressDelayMs_ = 50;
  ReportProgress(std::string(16, '\x01'), 640, "ab");
  ASSERT_TRUE(FramesUntil(false, [&] { return Seen().size() == 1; }));
  EXPECT_EQ(Seen()[0], "POST /api/progress?ticket=01010101010101010101010101010101&frames=640&digest=ab 0");
  // A report every frame: each waits for the one before it to be answered.
  ASSERT_TRUE(FramesUntil(false, [&] {
    ReportProgress(std::string(16, '\x01'), 1280, "ef");
    return Seen().size() >= 4;
  }));
  std::lock_guard<std::mutex> lock(mutex_);
  EXPECT_EQ(mostAtOnce_, 1);
}

TEST_F(GameTickets, AReplayTheServerDidNotTakeIsSentAgainUntilItIsSettled) {
  // The result is stored; its replay meets a busy server.
  replayStatus_ = 503;
  KeepUnsentReplay("t o/k", std::string("SMRP replay"));
  ASSERT_EQ(Unsent(), 1u);
  ASSERT_TRUE(FramesUntil(true, [&] { return Seen().size() == 2; }));  // ticket, replay
  EXPECT_EQ(Seen()[1], "POST /api/replays?token=t%20o%2Fk 11");
  for (int i = 0; i < 30; ++i) TicketsFrame(true);
  EXPECT_EQ(Unsent(), 1u);
  // Not during a game; after the wait, again, and taken.
  replayStatus_ = 202;
  clock_.Advance(kUnsentRetryMs + 1);
  for (int i = 0; i < 30; ++i) TicketsFrame(false);
  EXPECT_EQ(Seen().size(), 2u);
  ASSERT_TRUE(FramesUntil(true, [&] { return Unsent() == 0; }));
  EXPECT_EQ(Seen().size(), 3u);
}

TEST_F(GameTickets, ARefusedReplayIsDroppedAndAnOldOneIsNotSent) {
  replayStatus_ = 409;
  KeepUnsentReplay("tok", "SMRP");
  ASSERT_TRUE(FramesUntil(true, [&] { return Unsent() == 0; }));
  // One kept more than a day ago goes unsent.
  fs::create_directories(dir_ / "replays" / "unsent");
  const int64_t old = static_cast<int64_t>(std::time(nullptr)) - kUnsentKeepSeconds - 60;
  std::ofstream(dir_ / "replays" / "unsent" / (std::to_string(old) + "-746f6b.smr")) << "SMRP";
  clock_.Advance(kUnsentRetryMs + 1);
  const size_t before = Seen().size();
  for (int i = 0; i < 30; ++i) TicketsFrame(true);
  EXPECT_EQ(Unsent(), 0u);
  const std::vector<std::string> seen = Seen();
  for (size_t i = before; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i].rfind("POST /api/replays", 0), std::string::npos) << seen[i];
  }
}

TEST(UploadSettled, OnlyAnswersThatWillNotChangeEndTheTrying) {
  for (const int status : {202, 400, 404, 409, 413}) EXPECT_TRUE(UploadSettled(status)) << status;
  for (const int status : {0, 429, 500, 502, 503}) EXPECT_FALSE(UploadSettled(status)) << status;
}

}  // namespace
