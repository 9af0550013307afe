// The verifier's child process as the server sees it when things go wrong: a child that never
// answers is killed at its deadline, one that answers nonsense or cannot start is a refusal,
// never a verified row.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <latch>
#include <memory>
#include <mutex>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "replay_verifier.h"
#include "server/store_suite.h"

namespace starmoat::server {
namespace {

TEST(ReplayChild, ChildrenThatFailAreRefusals) {
  std::string folder = std::filesystem::temp_directory_path() / "starmoat-verifier-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  const auto script = [&folder](const std::string& name, const std::string& body) {
    const std::string path = folder + "/" + name;
    std::ofstream(path) << "#!/bin/sh\ncat >/dev/null\n" << body << "\n";
    chmod(path.c_str(), 0755);
    return path;
  };
  struct Case {
    const char* what;
    std::string program;
    std::string error;
  };
  const Case cases[] = {
      {"never answers", script("hang", "exec sleep 30"), "the replay took too long to play back"},
      {"answers nonsense", script("nonsense", "echo 'ok score=lots frames=1'"),
       "the replay's check answered nonsense"},
      {"fails without a word", script("fails", "exit 3"), "the replay's check failed"},
      {"is killed", script("killed", "kill -SEGV $$"), "the replay's check ended with signal 11"},
      {"cannot start", folder + "/missing", "cannot start the replay's check"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    VerifierOptions options;
    options.program = c.program;
    options.deadline = std::chrono::milliseconds(300);
    const ReplayOutcome outcome = PlayInChild(std::string(5000, 'x'), options);
    EXPECT_FALSE(outcome.ok);
    EXPECT_EQ(outcome.error.rfind(c.error, 0), 0u) << outcome.error;
  }
  VerifierOptions small;
  small.max_bytes = 10;
  EXPECT_EQ(PlayInChild(std::string(11, 'x'), small).error, "the replay is larger than 10 bytes");
  std::filesystem::remove_all(folder);
}

// A child that reports the descriptors it was born with: only its standard three, even when
// the server holds one that was opened without close-on-exec (a socket accepted a moment
// before another thread spawned the child).
TEST(ReplayChild, InheritsNoDescriptorButItsPipes) {
  std::string folder = std::filesystem::temp_directory_path() / "starmoat-verifier-XXXXXX";
  ASSERT_NE(mkdtemp(folder.data()), nullptr);
  VerifierOptions options;
  options.program = folder + "/fds";
  std::ofstream(options.program)
      << "#!/bin/sh\ncat >/dev/null\necho \"refused: $(ls /proc/$$/fd | tr '\\n' ' ')\"\n";
  chmod(options.program.c_str(), 0755);
  const int opened = open("/dev/null", O_RDONLY);
  ASSERT_GE(opened, 0);
  const int leaky = fcntl(opened, F_DUPFD, 200);  // no FD_CLOEXEC, far above the shell's own
  close(opened);
  ASSERT_GE(leaky, 200);

  const ReplayOutcome outcome = PlayInChild("replay", options);
  close(leaky);
  std::filesystem::remove_all(folder);
  std::set<std::string> fds;
  std::istringstream words(outcome.error);
  for (std::string word; words >> word;) fds.insert(word);
  for (const char* standard : {"0", "1", "2"}) EXPECT_EQ(fds.count(standard), 1u) << outcome.error;
  EXPECT_EQ(fds.count(std::to_string(leaky)), 0u) << outcome.error;
}

// A verifier whose children each say that they have started and then wait at a gate the test
// opens one child at a time, on a real store holding claimed rows: what waits, and in which
// order it is played, is then certain. The test holds both FIFOs open for reading and
// writing, so no child and no test step ever waits for the other side to open one.
class HeldVerifier : public ::testing::Test {
 protected:
  void SetUp() override {
    database_ = SqliteBackend().fresh_database();
    ASSERT_FALSE(database_.empty());
    const std::string folder = std::filesystem::path(database_).parent_path();
    store_ = OpenStore(database_);
    const std::string started = folder + "/started", gate = folder + "/gate";
    ASSERT_EQ(mkfifo(started.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(gate.c_str(), 0600), 0);
    started_ = open(started.c_str(), O_RDWR | O_CLOEXEC);
    gate_ = open(gate.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(started_, 0);
    ASSERT_GE(gate_, 0);
    options_.program = folder + "/held";
    // The shell's read takes one byte at a time from a FIFO: one newline lets one child go.
    std::ofstream(options_.program) << "#!/bin/sh\ncat >/dev/null\necho >" << started
                                    << "\nread go <" << gate << "\necho 'refused: held'\n";
    chmod(options_.program.c_str(), 0755);
    options_.workers = 1;
    options_.deadline = std::chrono::seconds(60);
  }
  void TearDown() override {
    verifier_.reset();
    store_.reset();
    if (started_ >= 0) close(started_);
    if (gate_ >= 0) close(gate_);
    if (!database_.empty()) SqliteBackend().drop_database(database_);
  }

  void Start(size_t queue) {
    options_.queue = queue;
    verifier_ = std::make_unique<ReplayVerifier>(
        *store_, options_, [this](const ScoreRow& row, const ReplayVerdict&) {
          std::lock_guard<std::mutex> lock(mutex_);
          played_.push_back(row.id);
        });
  }
  // A stored result whose replay has been claimed, as an upload leaves it.
  ScoreRow Claimed(const std::string& token) {
    store_->IssueToken(token, "127.0.0.1", 1000);
    EXPECT_EQ(store_->Submit(token, 1000, 3600, {"Ace", "Xvfbland", 100, "127.0.0.1"}),
              SubmitResult::Stored);
    ScoreRow row;
    EXPECT_EQ(store_->ClaimReplay(token, "replay " + token, 1000000, &row), ReplayClaim::Claimed);
    return row;
  }
  // Returns once the next child has started: the one worker is busy with it.
  void AwaitChild() {
    char byte;
    ASSERT_EQ(read(started_, &byte, 1), 1);
  }
  // Lets the child at the gate finish.
  void LetOneGo() { ASSERT_EQ(write(gate_, "\n", 1), 1); }
  std::vector<int64_t> Played() {
    verifier_->WaitIdle();
    std::lock_guard<std::mutex> lock(mutex_);
    return played_;
  }

  std::string database_;
  int started_ = -1, gate_ = -1;
  std::unique_ptr<Store> store_;
  VerifierOptions options_;
  std::unique_ptr<ReplayVerifier> verifier_;
  std::mutex mutex_;
  std::vector<int64_t> played_;
};

TEST_F(HeldVerifier, UploadsRacingForTheLastPlacesNeverOvershootTheQueue) {
  Start(3);
  const ScoreRow first = Claimed("first");
  verifier_->Enqueue(verifier_->TryReserve(), first, "replay", 1000000);
  AwaitChild();  // the one worker is busy; nothing waits

  // Every thread asks before any has filled its place, as uploads do while their rows are
  // being claimed in the store.
  constexpr int kThreads = 12;
  std::vector<ReplayVerifier::Reservation> places(kThreads);
  std::latch asked(kThreads);
  std::vector<std::thread> threads;
  for (int i = 0; i < kThreads; ++i) {
    threads.emplace_back([&, i] {
      places[i] = verifier_->TryReserve();
      asked.arrive_and_wait();
    });
  }
  for (std::thread& thread : threads) thread.join();
  std::vector<ReplayVerifier::Reservation> taken;
  for (ReplayVerifier::Reservation& place : places) {
    if (place) taken.push_back(std::move(place));
  }
  ASSERT_EQ(taken.size(), 3u);
  EXPECT_FALSE(verifier_->HasRoom());
  EXPECT_FALSE(verifier_->TryReserve());

  // A claim that fails gives its place back, once, whether released or dropped.
  taken[2].Release();
  taken[2].Release();
  taken.pop_back();
  taken.pop_back();
  ReplayVerifier::Reservation again = verifier_->TryReserve();
  ReplayVerifier::Reservation another = verifier_->TryReserve();
  EXPECT_TRUE(again);
  EXPECT_TRUE(another);
  EXPECT_FALSE(verifier_->TryReserve());
  taken.push_back(std::move(again));
  taken.push_back(std::move(another));

  // Filling the places keeps them taken.
  std::vector<int64_t> queued = {first.id};
  for (size_t i = 0; i < taken.size(); ++i) {
    const ScoreRow row = Claimed("upload" + std::to_string(i));
    verifier_->Enqueue(std::move(taken[i]), row, "replay", 1000000);
    queued.push_back(row.id);
  }
  EXPECT_FALSE(verifier_->TryReserve());

  LetOneGo();
  for (size_t i = 1; i < queued.size(); ++i) {
    AwaitChild();
    LetOneGo();
  }
  EXPECT_EQ(Played(), queued);
  EXPECT_TRUE(store_->ClaimedReplays().empty());
  EXPECT_TRUE(verifier_->HasRoom());
}

TEST_F(HeldVerifier, EveryRowLeftByALastRunIsCheckedBesideNewUploads) {
  Start(1);
  std::vector<int64_t> left;
  for (const char* token : {"left1", "left2", "left3"}) left.push_back(Claimed(token).id);
  verifier_->CheckAgain(store_->ClaimedReplays());
  AwaitChild();

  // Three rows left, more than the queue holds, and still an upload finds its place; the
  // queue's bound holds for the uploads all the same.
  ReplayVerifier::Reservation place = verifier_->TryReserve();
  ASSERT_TRUE(place);
  const ScoreRow upload = Claimed("upload");
  verifier_->Enqueue(std::move(place), upload, "replay", 1000000);
  EXPECT_FALSE(verifier_->TryReserve());

  LetOneGo();
  for (int child = 0; child < 3; ++child) {
    AwaitChild();
    LetOneGo();
  }
  // The upload is played next, not after the whole backlog.
  EXPECT_EQ(Played(), (std::vector<int64_t>{left[0], upload.id, left[1], left[2]}));
  EXPECT_TRUE(store_->ClaimedReplays().empty());
}

}  // namespace
}  // namespace starmoat::server
