// Plays uploaded replays back, off the request path. The game core keeps its world in the
// program's globals, so one process plays one replay at a time; to check several at once, and
// to keep a hostile replay from taking the server with it, every replay is played by a child
// process ("starmoat-scores verify -", the same executable) with a CPU-time limit and a
// wall-clock deadline. A fixed number of workers run those children; the jobs past them wait
// in a bounded queue.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "store.h"

namespace starmoat::server {

struct VerifierOptions {
  int workers = 1;            // replays played at once (child processes)
  size_t queue = 64;          // replays waiting beyond those; past that an upload gets 503
  int cpu_seconds = 10;       // CPU time one replay may use (the child's RLIMIT_CPU)
  std::chrono::milliseconds deadline{30000};  // wall-clock time, then the child is killed
  size_t max_bytes = 256 * 1024;              // a larger replay is refused unread
  std::string program = "/proc/self/exe";     // the starmoat-scores to run as the child
  // A replay that passes everything with a score above this waits for the operator (under
  // review); 0: never; nullopt: above twice the best verified score (replay_judge.h).
  std::optional<int64_t> review_above;
};

// What the child found: a game this program could have played, with its final score and the
// name it was recorded under, or the one-line reason it is not.
struct ReplayOutcome {
  bool ok = false;
  int64_t score = 0;
  std::string name;
  uint32_t frames = 0;
  uint64_t fingerprints = 0;  // FingerprintDigest of the game's fingerprints
  std::string error;
};

// One number for a game's whole list of fingerprints (FNV-1a over their bytes), so a child can
// report them on its one line.
uint64_t FingerprintDigest(const std::vector<uint64_t>& fingerprints);

// Plays `bytes` in a child process of options.program under the limits. Blocks. started, when
// given, is told the child's process id as soon as it runs.
ReplayOutcome PlayInChild(const std::string& bytes, const VerifierOptions& options,
                          const std::function<void(pid_t)>& started = {});

// The `verify` command's work in the child: reads the replay from `in`, checks its clock is a
// frame loop's (CheckReplayPace), plays it under a CPU limit of cpu_seconds and writes one
// line: "ok score=S frames=F name=HEX" (the name's bytes in hex), or "refused: REASON".
// Returns the exit status (0 when ok, 1 when refused).
int VerifyCommand(const std::string& bytes, std::string& line);

class ReplayVerifier {
 public:
  // Called on a worker thread after each verdict is stored: the row and the verdict it was
  // left with (its state and, unless verified, why).
  using Verdict = std::function<void(const ScoreRow& row, const ReplayVerdict& verdict)>;
  ReplayVerifier(Store& store, VerifierOptions options, Verdict verdict);
  // Ends the children still playing and drops the replays still waiting, so a stop is never
  // held up by a long check; those rows stay marked as being checked, and unverified, with
  // their replays kept in the store, until the next start checks them again.
  ~ReplayVerifier();
  // The same, at once; afterwards the store is not touched again. Safe to call twice.
  void Stop();

  // A place in the queue, taken before an upload's row is claimed in the store so that uploads
  // racing for the last places cannot overshoot the queue: Enqueue fills it, and a place left
  // unfilled (the claim failed) is given back when the reservation goes.
  class Reservation {
   public:
    Reservation() = default;
    Reservation(Reservation&& other) noexcept : verifier_(std::exchange(other.verifier_, nullptr)) {}
    Reservation& operator=(Reservation&& other) noexcept;
    ~Reservation() { Release(); }
    // False when the queue was full (or the verifier stopping): the upload must not be claimed.
    explicit operator bool() const { return verifier_ != nullptr; }
    void Release();

   private:
    friend class ReplayVerifier;
    explicit Reservation(ReplayVerifier* verifier) : verifier_(verifier) {}
    ReplayVerifier* verifier_ = nullptr;
  };

  // A place in the queue, or an empty reservation when there is none.
  Reservation TryReserve();
  // Whether a place is free now; binds nothing, so it only spares a doomed upload its body.
  bool HasRoom() const;
  // Queues the replay claimed for `row` in the place reserved for it; it arrived at arrived_ms
  // (server ms since 1970). The row is verified when the replay plays to exactly its score
  // under exactly its name and passes JudgeReplay; anything else refuses it (or leaves it
  // under review).
  void Enqueue(Reservation place, const ScoreRow& row, std::string bytes, int64_t arrived_ms);
  // Replays a stop of the server left claimed but unchecked. They wait apart from the uploads,
  // however many they are, and the workers take from both in turn: every one of them is
  // checked, and new uploads are neither turned away nor starved meanwhile.
  void CheckAgain(std::vector<ClaimedReplay> left);
  // Waits until no replay is waiting or being played (tests, benchmarks).
  void WaitIdle();

  const VerifierOptions& options() const { return options_; }

 private:
  struct Job {
    ScoreRow row;
    std::string bytes;
    int64_t arrived_ms = 0;
  };
  void Work();

  Store& store_;
  VerifierOptions options_;
  Verdict verdict_;
  mutable std::mutex mutex_;
  std::condition_variable wake_, idle_;
  std::deque<Job> jobs_;  // uploads
  std::deque<Job> left_;  // replays left from the last run
  bool left_next_ = false;  // whose turn it is when both wait
  size_t reserved_ = 0;     // places taken but not yet filled
  int busy_ = 0;
  bool stopping_ = false;
  std::vector<pid_t> children_;  // the children playing now
  std::vector<std::thread> workers_;
};

}  // namespace starmoat::server
