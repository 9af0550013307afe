// The submission against a real HTTP server on the loopback interface.
#include <arpa/inet.h>
#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "persistence/config.h"
#include "persistence/score_submission.h"
#include "platform/file_places.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_http_client.h"
#include "shell/program_state.h"
#include "shell/screen_state.h"

namespace {

// One request as the fake server received it, filled from its target, headers and body; GET
// handlers leave the body empty.
struct SeenRequest {
  std::string target, userAgent, accept, contentType, cookie;
  std::string method = "GET", body;
};

// The inverse of the result encoding: 5 bits per letter, 8 bits per byte.
std::string DecodeText32(const std::string& text) {
  // Each character's index in Alphabet32 gives five bits, most significant first, and the bit
  // string is then cut into bytes of eight; for example two letters give ten bits, one byte, and
  // the last two bits are dropped.
  std::string bits;
  for (char c : text) {
    const size_t g = std::string(Alphabet32).find(c);
    // A character outside the alphabet returns a marker holding the whole text, so a failing
    // EXPECT_EQ shows what arrived rather than garbled bytes.
    if (g == std::string::npos) return "<not Alphabet32: " + text + ">";
    for (int bit = 4; bit >= 0; --bit) bits.push_back((g >> bit) & 1 ? '1' : '0');
  }
  std::string bytes;
  for (size_t i = 0; i + 8 <= bits.size(); i += 8) {
    bytes.push_back(static_cast<char>(std::stoi(bits.substr(i, 8), nullptr, 2)));
  }
  return bytes;
}

// A listening socket on a free loopback port.
int ListenOnLoopback(int& port) {
  // The zeroed address has port 0, so the kernel picks a free loopback port and getsockname reads
  // it back; with a backlog of 4 and nothing accepting, connections complete but are never
  // answered, and closing the socket leaves a port where connections are refused.
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  port = ntohs(address.sin_port);
  listen(fd, 4);
  return fd;
}

class ScoreServer : public ::testing::Test {
 protected:
  // No server is started here: tests that need one set the reply fields and call StartServer,
  // while the refused and silent port tests point ScoreHost at their own socket; the timeouts are
  // 2 s overall and 1 s to connect unless a test lowers them.
  void SetUp() override {
    ResetProgramState();
    saved_ = platform::Services();
    platform::Services().http = &client_;
    // A replay the server does not take is kept in the settings folder: a scratch one.
    settings_ = std::filesystem::temp_directory_path() / ("starmoat-submit-" + std::to_string(getpid()));
    std::filesystem::remove_all(settings_);
    platform::SetFilePlaces({settings_, settings_});
    SubmitTimeoutMs = 2000;
    SubmitConnectTimeoutMs = 1000;
  }

  // over_ is set and notified under the lock first so that a result handler held by resultHangs_
  // wakes and returns; otherwise server_.stop would wait on it for up to 30 s before the thread
  // could be joined.
  void TearDown() override {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      over_ = true;
      testOver_.notify_all();
    }
    server_.stop();
    if (thread_.joinable()) thread_.join();
    platform::SetServices(saved_);
    platform::SetFilePlaces({});
    std::filesystem::remove_all(settings_);
    ResetProgramState();
  }

  // The error_code overloads make a missing unsent folder count as zero instead of throwing.
  size_t KeptForLater() const {
    size_t n = 0;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(settings_ / "replays" / "unsent", ec), end; !ec && it != end;
         it.increment(ec)) {
      ++n;
    }
    return n;
  }

  void StartServer() {
    // A target containing "?version&" is the token request, answered after tokenDelayMs_ with
    // tokenStatus_, a session cookie and tokenReply_; any other GET is taken as the result
    // request.
    server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
      {
        std::lock_guard<std::mutex> lock(mutex_);
        seen_.push_back({req.target, req.get_header_value("User-Agent"),
                         req.get_header_value("Accept"), req.get_header_value("Content-Type"),
                         req.get_header_value("Cookie"), "GET", ""});
      }
      if (req.target.find("?version&") != std::string::npos) {
        std::this_thread::sleep_for(std::chrono::milliseconds(tokenDelayMs_));
        res.status = tokenStatus_;
        res.set_header("Set-Cookie", "sid=77; Path=/");
        res.set_content(tokenReply_, "text/html");
      } else {
        if (resultHangs_) {
          // Holds the reply until the test is over.
          std::unique_lock<std::mutex> lock(mutex_);
          // The predicate stops the wait once TearDown sets over_, and the wait releases mutex_
          // meanwhile, so Seen() and the other handlers are not blocked by a hanging reply.
          testOver_.wait_for(lock, std::chrono::seconds(30), [this] { return over_; });
        }
        res.status = resultStatus_;
        res.set_content("thanks", "text/html");
      }
    });
    // Every POST is the replay upload: its raw body is kept and it is answered with replayStatus_.
    server_.Post(".*", [this](const httplib::Request& req, httplib::Response& res) {
      std::lock_guard<std::mutex> lock(mutex_);
      seen_.push_back({req.target, req.get_header_value("User-Agent"),
                       req.get_header_value("Accept"), req.get_header_value("Content-Type"),
                       req.get_header_value("Cookie"), "POST", req.body});
      res.status = replayStatus_;
      res.set_content("checking", "text/plain");
    });
    // The port is bound before the listening thread starts and the loop waits until the server
    // runs, so the first request never meets a closed port.
    const int port = server_.bind_to_any_port("127.0.0.1");
    ASSERT_GT(port, 0);
    thread_ = std::thread([this] { server_.listen_after_bind(); });
    while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ScoreHost = "127.0.0.1:" + std::to_string(port);
  }

  // Handlers run on the server's threads, so the list is copied under the lock.
  std::vector<SeenRequest> Seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return seen_;
  }

  platform::SdlHttpClient client_;
  httplib::Server server_;
  // The fifth bar-separated field is what the tests expect back, both as p= in the result and as
  // the replay's token.
  std::string tokenReply_ = "1.0|x|y|z|T0K3N|more";
  int tokenStatus_ = 200;
  int resultStatus_ = 200;
  int replayStatus_ = 202;
  int tokenDelayMs_ = 0;
  bool resultHangs_ = false;
  std::filesystem::path settings_;

 private:
  platform::Platform saved_;
  std::thread thread_;
  std::mutex mutex_;
  std::vector<SeenRequest> seen_;
  std::condition_variable testOver_;
  bool over_ = false;
};

// Passes requests on to the real client and keeps what the game asked for.
class RecordingHttp : public platform::IHttpClient {
 public:
  // The wrapped client is held by reference and must outlive this; Get records each request,
  // timeouts included, before passing it on.
  explicit RecordingHttp(platform::IHttpClient& real) : real_(real) {}
  platform::HttpResponse Get(const platform::HttpRequest& request) override {
    requests.push_back(request);
    return real_.Get(request);
  }
  std::vector<platform::HttpRequest> requests;

 private:
  platform::IHttpClient& real_;
};

}  // namespace

// Token request first, then the result; the screen goes from ssSending to the high-score page once
// both are answered.
TEST_F(ScoreServer, BothRequestsArriveWithTheirPathsHeadersAndThePayload) {
  StartServer();
  Settings.Country = "Peru";
  ScreenState = ssSending;
  SubmitScore("Ace", 12345);

  EXPECT_EQ(ScreenState, ssHighScores);
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(seen[0].target, "//cgi/version.pl?version&prg=Starmoat");
  const std::string prefix = "//cgi/version.pl?hs&prg=Starmoat&inf=";
  ASSERT_EQ(seen[1].target.substr(0, prefix.size()), prefix);
  // The decoded payload carries the name, the score, the token taken from the reply and the
  // country setting.
  EXPECT_EQ(DecodeText32(seen[1].target.substr(prefix.size())),
            "type=0|name=Ace|score=12345|key=S|p=T0K3N|add=Peru|z=00");
  for (const SeenRequest& r : seen) {
    EXPECT_EQ(r.userAgent, "Mozilla/3.0 (compatible; Indy Library)");
    EXPECT_EQ(r.accept, "text/html, */*");
    EXPECT_EQ(r.contentType, "text/html");
  }
  // The cookie of the token reply goes back with the result.
  EXPECT_EQ(seen[0].cookie, "");
  // The Set-Cookie of the token reply comes back as name=value only, without its Path attribute.
  EXPECT_EQ(seen[1].cookie, "sid=77");
}

TEST_F(ScoreServer, AStoredResultIsFollowedByItsReplayWithTheSpentToken) {
  StartServer();
  // The explicit length of 19 keeps the embedded zero bytes, so the upload is checked to carry
  // binary data byte for byte.
  const std::string replay("SMRP\x01\x00 any bytes \xff\x00", 19);
  SubmitScore("Ace", 12345, {}, replay);
  EXPECT_EQ(ScreenState, ssHighScores);
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), 3u);
  EXPECT_EQ(seen[2].method, "POST");
  EXPECT_EQ(seen[2].target, "/api/replays?token=T0K3N");
  EXPECT_EQ(seen[2].body, replay);
  EXPECT_EQ(seen[2].contentType, "application/octet-stream");
}

namespace {

// requests is how many requests the server should see; replayTarget is checked only when that
// count is 3.
struct ReplayCase {
  const char* what;
  int resultStatus, replayStatus;
  std::string token, replay;
  size_t requests;
  std::string replayTarget;
};
// Lets gtest name a failing parameter by its description instead of dumping its bytes.
void PrintTo(const ReplayCase& c, std::ostream* out) { *out << c.what; }

class ReplayAfterResult : public ScoreServer, public ::testing::WithParamInterface<ReplayCase> {};

}  // namespace

// Whatever the upload's answer, the screen ends on the high-score page; a replay is kept only when
// the server answered its upload with 500 or more.
TEST_P(ReplayAfterResult, GoesOnlyAfterAStoredResultAndItsFateIsNeverSeen) {
  const ReplayCase& c = GetParam();
  resultStatus_ = c.resultStatus;
  replayStatus_ = c.replayStatus;
  tokenReply_ = "1.0|x|y|z|" + c.token + "|";
  StartServer();
  SubmitScore("Ace", 1, {}, c.replay);
  EXPECT_EQ(ScreenState, ssHighScores);
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), c.requests);
  if (c.requests == 3) {
    EXPECT_EQ(seen[2].target, c.replayTarget);
  }
  // A replay the server could not take now is kept to be sent again; one it answered is not.
  EXPECT_EQ(KeptForLater(), c.replayStatus >= 500 && c.requests == 3 ? 1u : 0u);
}

// A refused result (400) and an empty replay both stop at two requests; 409 sends the replay
// without keeping it, 500 sends it and keeps it, and a token holding +, / and & reaches the query
// percent-encoded.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReplayAfterResult,
    ::testing::Values(
        ReplayCase{"a refused result sends no replay", 400, 202, "T0K3N", "bytes", 2, ""},
        ReplayCase{"no replay, no upload", 200, 202, "T0K3N", "", 2, ""},
        ReplayCase{"a refused replay", 200, 409, "T0K3N", "bytes", 3, "/api/replays?token=T0K3N"},
        ReplayCase{"a failing server", 200, 500, "T0K3N", "bytes", 3,
                   "/api/replays?token=T0K3N"},
        ReplayCase{"a token is percent-encoded", 200, 202, "a+b/c&d", "bytes", 3,
                   "/api/replays?token=a%2Bb%2Fc%26d"}));

// With only four bars the reply has no fifth field, so p= goes out empty; with an empty name, a
// zero score and no country set.
TEST_F(ScoreServer, AReplyWithFourBarsSendsAnEmptyToken) {
  tokenReply_ = "1.0|x|y|z|tail";
  StartServer();
  SubmitScore("", 0);
  const std::vector<SeenRequest> seen = Seen();
  ASSERT_EQ(seen.size(), 2u);
  const std::string prefix = "//cgi/version.pl?hs&prg=Starmoat&inf=";
  EXPECT_EQ(DecodeText32(seen[1].target.substr(prefix.size())),
            "type=0|name=|score=0|key=S|p=|add=|z=000");
}

// A result answered with 500 counts as sent: the screen does not ask to repeat.
TEST_F(ScoreServer, AFailingResultRequestStillEndsOnTheHighScorePage) {
  resultStatus_ = 500;
  StartServer();
  SubmitScore("Ace", 1);
  EXPECT_EQ(Seen().size(), 2u);
  EXPECT_EQ(ScreenState, ssHighScores);
}

TEST_F(ScoreServer, ARefusedConnectionAsksToRepeat) {
  int port = 0;
  // The socket is closed at once, so a connection to its port is refused.
  close(ListenOnLoopback(port));  // nothing listens there any more
  ScoreHost = "127.0.0.1:" + std::to_string(port);
  SubmitScore("Ace", 1);
  EXPECT_EQ(ScreenState, ssConnectFailed);
}

TEST_F(ScoreServer, AServerThatNeverAnswersTimesOutAndAsksToRepeat) {
  int port = 0;
  // The kernel completes the handshake in the backlog, so only the 300 ms timeout ends the
  // request.
  const int fd = ListenOnLoopback(port);  // connections complete in the backlog, no reply
  ScoreHost = "127.0.0.1:" + std::to_string(port);
  SubmitTimeoutMs = 300;
  SubmitScore("Ace", 1);
  EXPECT_EQ(ScreenState, ssConnectFailed);
  close(fd);
}

// A token answered with 503 yields no token, so no result request is made and the user is asked to
// repeat.
TEST_F(ScoreServer, ARefusedTokenRequestSendsNoResultAndAsksToRepeat) {
  tokenStatus_ = 503;
  StartServer();
  SubmitScore("Ace", 1);
  EXPECT_EQ(Seen().size(), 1u);
  EXPECT_EQ(ScreenState, ssConnectFailed);
}

TEST_F(ScoreServer, OneBudgetCoversBothRequests) {
  // The token comes late; the result is never answered. The result request may only use what
  // the token left of the budget, so the sequence ends when the budget does.
  SubmitTimeoutMs = 3000;
  tokenDelayMs_ = 1200;
  resultHangs_ = true;
  StartServer();
  // The budget is taken from the services' clock, so a real one lets the server's 1200 ms delay be
  // seen as time spent.
  platform::SdlClock clock;
  RecordingHttp recording(client_);
  platform::Services().clock = &clock;
  platform::Services().http = &recording;

  SubmitScore("Ace", 1);

  EXPECT_EQ(ScreenState, ssHighScores) << "the unanswered result goes unnoticed";
  ASSERT_EQ(recording.requests.size(), 2u);
  // The first request gets the whole budget; the second gets what is left, at most 3000 - 1200 +
  // 16 = 1816 ms, and never zero.
  EXPECT_EQ(recording.requests[0].timeoutMs, 3000u);
  EXPECT_GT(recording.requests[1].timeoutMs, 0u);
  // The program's clock moves in steps of 15.625 ms, so the budget is known to within one.
  EXPECT_LE(recording.requests[1].timeoutMs, 3000u - 1200u + 16u);
  EXPECT_LE(recording.requests[1].connectTimeoutMs, recording.requests[1].timeoutMs);
  // The hanging result is recorded before its handler waits, so it counts as the second request;
  // no replay was given, so there is no third.
  EXPECT_EQ(Seen().size(), 2u);
}
