/*
 * Plays each claimed replay in a separate process and turns its answer into a stored verdict.
 * Worker threads take jobs from two queues: fresh uploads in jobs_ and replays handed back through
 * CheckAgain in left_. When both queues hold work, the workers alternate between them. PlayInChild
 * spawns options.program with "verify", pipes the bytes in, and reads one line back before a
 * deadline. FromChildLine parses that line, which has the form VerifyCommand builds. JudgeReplay
 * turns the outcome into a verdict and SettleReplay stores it. One mutex guards the queues,
 * reserved_, busy_, children_ and stopping_.
 */
#include "replay_verifier.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <charconv>
#include <cstring>

#include "fnv1a.h"
#include "replay/hex_text.h"
#include "replay/replay_check.h"
#include "replay_judge.h"

// Passed to posix_spawn, so the child inherits the server's environment.
extern char** environ;

namespace starmoat::server {

namespace {

// Output past this cap is read but not kept, so a chatty child never blocks on a full pipe. Only
// the first line is used anyway.
constexpr size_t kMaxChildOutput = 4096;

// The value of "key=" in a line of space-separated fields.
std::optional<std::string_view> Field(std::string_view line, std::string_view key) {
  // In "ok score=12 frames=3", the key "score" gives "12". "scores=5" does not match "score",
  // because the character right after the key must be '='. The first match wins.
  size_t at = 0;
  while (at < line.size()) {
    size_t end = line.find(' ', at);
    if (end == std::string_view::npos) end = line.size();
    const std::string_view word = line.substr(at, end - at);
    if (word.size() > key.size() && word.substr(0, key.size()) == key &&
        word[key.size()] == '=') {
      return word.substr(key.size() + 1);
    }
    at = end + 1;
  }
  return std::nullopt;
}

template <typename Number>
bool ParseNumber(std::optional<std::string_view> text, Number& value) {
  // The whole text must be a number: "12x" fails, and so does a value that overflows Number
  // (from_chars reports result_out_of_range).
  if (!text || text->empty()) return false;
  const auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), value);
  return error == std::errc() && end == text->data() + text->size();
}

ReplayOutcome FromChildLine(const std::string& output, int status) {
  ReplayOutcome outcome;
  // Without a newline, the whole output counts as the line.
  const std::string line = output.substr(0, output.find('\n'));
  // Signals are checked before the text. SIGXCPU and SIGKILL both count as a replay that took too
  // long.
  if (WIFSIGNALED(status)) {
    outcome.error = WTERMSIG(status) == SIGXCPU || WTERMSIG(status) == SIGKILL
                        ? "the replay took too long to play back"
                        : "the replay's check ended with signal " +
                              std::to_string(WTERMSIG(status));
    return outcome;
  }
  // A "refused: " line is taken at its word whatever the exit status. The 9 characters of the
  // prefix are dropped.
  if (line.rfind("refused: ", 0) == 0) {
    outcome.error = line.substr(9);
    return outcome;
  }
  // Success needs both exit status 0 and a line that starts with "ok ".
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || line.rfind("ok ", 0) != 0) {
    outcome.error = "the replay's check failed";
    return outcome;
  }
  const std::optional<std::string> name =
      Field(line, "name") ? BytesFromHex(*Field(line, "name")) : std::nullopt;
  const std::optional<std::string_view> digest = Field(line, "fingerprints");
  // fingerprints is read in base 16, the form VerifyCommand writes with %016llx.
  if (!ParseNumber(Field(line, "score"), outcome.score) ||
      !ParseNumber(Field(line, "frames"), outcome.frames) || !name || !digest ||
      std::from_chars(digest->data(), digest->data() + digest->size(), outcome.fingerprints, 16)
              .ec != std::errc()) {
    outcome.error = "the replay's check answered nonsense";
    return outcome;
  }
  outcome.name = *name;
  outcome.ok = true;
  return outcome;
}

// Closes its descriptor when it goes.
struct Fd {
  // -1 means no descriptor is owned. Close resets it, so closing early and the destructor never
  // close the same descriptor twice.
  int fd = -1;
  ~Fd() { Close(); }
  void Close() {
    if (fd >= 0) close(fd);
    fd = -1;
  }
};

}  // namespace

// Feeds each fingerprint into Fnv1a as 8 bytes, carrying the hash from one fingerprint to the
// next. An empty list gives kFnv1aStart.
uint64_t FingerprintDigest(const std::vector<uint64_t>& fingerprints) {
  uint64_t hash = kFnv1aStart;
  for (const uint64_t fingerprint : fingerprints) {
    // Little-endian whatever the machine, so every build reports the same digest.
    char bytes[8];
    for (int byte = 0; byte < 8; ++byte) bytes[byte] = static_cast<char>(fingerprint >> (8 * byte));
    hash = Fnv1a(std::string_view(bytes, sizeof bytes), hash);
  }
  return hash;
}

// Returns the process exit status along with the line: 1 with "refused: reason", 0 with the fields
// that FromChildLine expects.
int VerifyCommand(const std::string& bytes, std::string& line) {
  const TReplayVerdict verdict = VerifyReplay(bytes.data(), bytes.size());
  if (!verdict.Ok) {
    line = "refused: " + verdict.Error;
    return 1;
  }
  // 16 zero-padded hex digits plus the terminator, so the digest always has the same width.
  char hex_digest[17];
  std::snprintf(hex_digest, sizeof hex_digest, "%016llx",
                static_cast<unsigned long long>(FingerprintDigest(verdict.Fingerprints)));
  line = "ok score=" + std::to_string(verdict.Score) + " frames=" +
         std::to_string(verdict.Frames) + " fingerprints=" + hex_digest +
         " name=" + HexText(verdict.Name);
  return 0;
}

ReplayOutcome PlayInChild(const std::string& bytes, const VerifierOptions& options,
                          const std::function<void(pid_t)>& started) {
  ReplayOutcome refused;
  if (bytes.size() > options.max_bytes) {
    refused.error = "the replay is larger than " + std::to_string(options.max_bytes) + " bytes";
    return refused;
  }
  int to_child[2], from_child[2];
  // Both pipes are close-on-exec. The child still gets its ends because dup2 onto 0 and 1 clears
  // that flag on the copies.
  if (pipe2(to_child, O_CLOEXEC) != 0) {
    refused.error = std::string("cannot start the replay's check: ") + std::strerror(errno);
    return refused;
  }
  // These Fd wrappers close all four pipe ends on every early return.
  Fd child_in{to_child[0]}, write_end{to_child[1]};
  if (pipe2(from_child, O_CLOEXEC) != 0) {
    refused.error = std::string("cannot start the replay's check: ") + std::strerror(errno);
    return refused;
  }
  Fd read_end{from_child[0]}, child_out{from_child[1]};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The child reads the replay on its stdin and answers on its stdout. Its stderr stays the
  // server's.
  posix_spawn_file_actions_adddup2(&actions, child_in.fd, 0);
  posix_spawn_file_actions_adddup2(&actions, child_out.fd, 1);
  // Every descriptor the server opens is close-on-exec, but one accepted by another thread in
  // the moment before its flag is set would still slip through, and a child holding the
  // listening socket keeps a restarted server off its port: the child keeps 0, 1 and 2 only.
  posix_spawn_file_actions_addclosefrom_np(&actions, 3);
  // The server blocks its stop signals in every thread; the child starts with none blocked
  // and the default actions, so SIGXCPU ends it.
  posix_spawnattr_t attributes;
  posix_spawnattr_init(&attributes);
  sigset_t none, defaults;
  sigemptyset(&none);
  sigemptyset(&defaults);
  for (const int signal : {SIGTERM, SIGINT, SIGPIPE, SIGXCPU}) sigaddset(&defaults, signal);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &defaults);
  posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
  const std::string cpu = "--verify-cpu-seconds=" + std::to_string(options.cpu_seconds);
  const char* argv[] = {options.program.c_str(), "verify", cpu.c_str(), "-", nullptr};
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, options.program.c_str(), &actions, &attributes,
                                  const_cast<char* const*>(argv), environ);
  posix_spawn_file_actions_destroy(&actions);
  posix_spawnattr_destroy(&attributes);
  // posix_spawn returns its error number instead of setting errno.
  if (spawned != 0) {
    refused.error = "cannot start the replay's check: " + std::string(std::strerror(spawned));
    return refused;
  }
  // Called right after the spawn, so the caller can record the pid before any waiting starts.
  if (started) started(pid);
  // Dropping the parent's copies of the child's ends is what makes read return 0 when the child
  // exits. Otherwise the loop would run until the deadline.
  child_in.Close();
  child_out.Close();
  // Non-blocking ends let a large replay be written in pieces while the answer is read, instead of
  // stalling on a full pipe.
  fcntl(write_end.fd, F_SETFL, O_NONBLOCK);
  fcntl(read_end.fd, F_SETFL, O_NONBLOCK);

  // Feed the replay and collect the answer together, so neither side waits on a full pipe,
  // until the child closes its output or the deadline passes.
  const auto deadline = std::chrono::steady_clock::now() + options.deadline;
  std::string output;
  size_t written = 0;
  bool timed_out = false;
  if (bytes.empty()) write_end.Close();
  // Runs until the child's output is closed (end of file or a read error) or the deadline passes.
  while (read_end.fd >= 0) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      timed_out = true;
      break;
    }
    pollfd fds[2] = {{read_end.fd, POLLIN, 0}, {write_end.fd, POLLOUT, 0}};
    // Once the whole replay is written and its end closed, only the read end is polled.
    const int ready = poll(fds, write_end.fd >= 0 ? 2 : 1, static_cast<int>(left.count()));
    if (ready < 0 && errno != EINTR) break;
    if (write_end.fd >= 0 && (fds[1].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      const ssize_t n = write(write_end.fd, bytes.data() + written, bytes.size() - written);
      if (n > 0) written += static_cast<size_t>(n);
      // Closing the write end after the last byte gives the child end of file on its input. A
      // write error such as a child that exited early also closes it.
      if ((n < 0 && errno != EAGAIN && errno != EINTR) || written == bytes.size()) {
        write_end.Close();
      }
    }
    if ((fds[0].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
      char buffer[1024];
      const ssize_t n = read(read_end.fd, buffer, sizeof buffer);
      // Reading continues past kMaxChildOutput so the child's writes never block, but the extra
      // bytes are dropped.
      if (n > 0 && output.size() < kMaxChildOutput) output.append(buffer, static_cast<size_t>(n));
      if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) read_end.Close();
    }
  }
  if (timed_out) kill(pid, SIGKILL);
  int status = 0;
  // The child is always reaped, also after the kill, so no zombie remains. EINTR only retries the
  // wait.
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  // On a timeout, the status is ignored: the SIGKILL above is the server's own.
  if (timed_out) {
    refused.error = "the replay took too long to play back";
    return refused;
  }
  return FromChildLine(output, status);
}

ReplayVerifier::ReplayVerifier(Store& store, VerifierOptions options,
                               Verdict verdict)
    : store_(store), options_(std::move(options)), verdict_(std::move(verdict)) {
  // At least one worker runs even if options_.workers is zero or negative. The threads start in
  // the constructor body, after every member is built.
  const int workers = std::max(1, options_.workers);
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

ReplayVerifier::~ReplayVerifier() { Stop(); }

// Clearing the queues means queued jobs never run. A second call, as from the destructor after an
// explicit Stop, finds no joinable workers and only repeats the notifies.
void ReplayVerifier::Stop() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    stopping_ = true;
    jobs_.clear();
    left_.clear();
    for (const pid_t child : children_) kill(child, SIGKILL);
  }
  // wake_ lets waiting workers see stopping_ and return, and idle_ releases any WaitIdle caller.
  wake_.notify_all();
  idle_.notify_all();
  for (std::thread& worker : workers_) {
    if (worker.joinable()) worker.join();
  }
}

ReplayVerifier::Reservation& ReplayVerifier::Reservation::operator=(Reservation&& other) noexcept {
  if (this != &other) {
    // A place this reservation already holds is given back before it takes the other's.
    Release();
    verifier_ = std::exchange(other.verifier_, nullptr);
  }
  return *this;
}

void ReplayVerifier::Reservation::Release() {
  // An empty reservation releases nothing, so releasing twice is harmless.
  if (verifier_ == nullptr) return;
  std::lock_guard<std::mutex> lock(verifier_->mutex_);
  --verifier_->reserved_;
  verifier_ = nullptr;
}

ReplayVerifier::Reservation ReplayVerifier::TryReserve() {
  std::lock_guard<std::mutex> lock(mutex_);
  // Reserved places count as if they were queued jobs: with queue 4, 3 jobs and 1 reservation, the
  // next call gets an empty Reservation. left_ is not counted.
  if (stopping_ || jobs_.size() + reserved_ >= options_.queue) return Reservation();
  ++reserved_;
  return Reservation(this);
}

bool ReplayVerifier::HasRoom() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return !stopping_ && jobs_.size() + reserved_ < options_.queue;
}

void ReplayVerifier::Enqueue(Reservation place, const ScoreRow& row, std::string bytes,
                             int64_t arrived_ms) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (place.verifier_ == this) {
      // The place turns into the job under one lock, so the count never dips in between.
      --reserved_;
      place.verifier_ = nullptr;
    }
    // The reservation is already given back above, so a job dropped during a stop leaves reserved_
    // balanced.
    if (stopping_) return;
    jobs_.push_back({row, std::move(bytes), arrived_ms});
  }
  wake_.notify_one();
}

// CheckAgain takes no reservation, so left_ is not bounded by options_.queue. notify_all, because
// many jobs may arrive at once.
void ReplayVerifier::CheckAgain(std::vector<ClaimedReplay> left) {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (stopping_) return;
    for (ClaimedReplay& claimed : left) left_.push_back({claimed.row, std::move(claimed.bytes), claimed.arrived_ms});
  }
  wake_.notify_all();
}

void ReplayVerifier::WaitIdle() {
  std::unique_lock<std::mutex> lock(mutex_);
  idle_.wait(lock,
             [this] { return (jobs_.empty() && left_.empty() && busy_ == 0) || stopping_; });
}

void ReplayVerifier::Work() {
  for (;;) {
    Job job;
    {
      std::unique_lock<std::mutex> lock(mutex_);
      wake_.wait(lock, [this] { return stopping_ || !jobs_.empty() || !left_.empty(); });
      if (stopping_ || (jobs_.empty() && left_.empty())) return;
      // Taking from jobs_ sets left_next_, so the next pick favors left_, and the reverse. With
      // both queues non-empty the picks go jobs, left, jobs and so on, and neither queue starves
      // the other.
      const bool from_left = jobs_.empty() || (!left_.empty() && left_next_);
      std::deque<Job>& from = from_left ? left_ : jobs_;
      job = std::move(from.front());
      from.pop_front();
      left_next_ = !from_left;
      // busy_ rises before the lock is dropped, so WaitIdle never sees empty queues while a job is
      // in flight.
      ++busy_;
    }
    // Stays -1 if the spawn fails, and then the removal below matches nothing.
    pid_t mine = -1;
    const ReplayOutcome outcome = PlayInChild(job.bytes, options_, [this, &mine](pid_t child) {
      std::lock_guard<std::mutex> lock(mutex_);
      mine = child;
      children_.push_back(child);
      // A stop that came while the child was starting ends it too.
      if (stopping_) kill(child, SIGKILL);
    });
    {
      std::lock_guard<std::mutex> lock(mutex_);
      // The child has been waited for, so its id is no longer ours to signal.
      children_.erase(std::remove(children_.begin(), children_.end(), mine), children_.end());
      // After a stop, the child may have been killed by Stop and would read as too slow. So no
      // verdict is judged or stored.
      if (stopping_) {
        --busy_;
        idle_.notify_all();
        return;
      }
    }
    ReplayVerdict settled;
    try {
      settled = store_.SettleReplay(
          job.row.id,
          JudgeReplay(store_, job.row, job.bytes, job.arrived_ms, outcome, options_.review_above));
    } catch (const StoreError& error) {
      // The row stays unverified: the replay is lost, never a wrong mark.
      settled = {ReplayState::Refused, error.what(), ""};
    }
    // A row deleted meanwhile has no verdict to report.
    if (verdict_ && settled.state != ReplayState::None) verdict_(job.row, settled);
    {
      std::lock_guard<std::mutex> lock(mutex_);
      --busy_;
      // idle_ is signalled only when no job is queued or running, which is the condition WaitIdle
      // waits for.
      if (jobs_.empty() && left_.empty() && busy_ == 0) idle_.notify_all();
    }
  }
}

}  // namespace starmoat::server
