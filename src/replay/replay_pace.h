// What a real game's clock can look like, and what a game played on a world server's ticket
// must agree with. The game steps once per frame the loop shows, and the loop shows a frame
// only on a fresh tick of the 64 Hz clock: every step of a recorded clock is a whole number of
// ticks (15 or 16 ms, 31 or 32, 46 or 47, ...), one tick when the machine keeps up, more when a
// frame came late, and a long one when the game stood still (paused, the window inactive or
// dragged, the machine stalled). A game whose clock runs otherwise was not played by this loop:
// slowed down to be easier, or made up.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "replay/replay_file.h"
#include "replay/sha256.h"

// 15.625 ms, the clock's tick, in microseconds.
inline constexpr uint32_t kTickMicros = 15625;
// A step this long or longer is the game standing still (paused, its window inactive or
// dragged, the machine stalled), not a frame played late: it does not count as play.
inline constexpr uint32_t kBreakMs = 250;
// In every stretch of this many frames, at least kStretchOnTime must each come one tick after
// the frame before: the loop shows nearly every frame on the next tick, and a busy machine (or
// a browser page read by a test) misses some, each miss a stall of its own. A game shown
// slower, frame after frame (which makes it easier), misses most: at half its speed, all.
inline constexpr uint32_t kStretchFrames = 64;
inline constexpr uint32_t kStretchOnTime = 43;

// True when `ms` is a step the clock can make between two frames: one or more whole ticks.
bool IsLoopStep(uint32_t ms);

// Empty when the replay's clock is one the frame loop could have recorded, else the one-line
// reason, naming the frame. The first frame may come on the tick the game began on.
std::string CheckReplayPace(const TReplay& replay);

// The game's length by its own clock: start tick to the last frame's, in ms.
uint64_t ReplaySpanMs(const TReplay& replay);

// A digest of the ticket and the inputs of a game's first frames, as the game reports its
// progress while it is played: SHA-256 over the ticket's bytes, then each frame's tick (u32)
// and controls (u16), little-endian.
class TInputDigest {
 public:
  explicit TInputDigest(const std::string& ticket);
  void Add(const TFrameInput& frame);
  uint32_t Frames() const { return frames_; }
  std::string Hex() const { return sha_.HexDigest(); }

 private:
  TSha256 sha_;
  uint32_t frames_ = 0;
};

// What the world server knows of a game played on one of its tickets.
struct TTicketFacts {
  uint32_t Seed = 0;
  int64_t IssuedMs = 0;  // the server's clock (ms since 1970) when the ticket was issued
};
// One progress report of such a game: it had played Frames frames, with this input digest,
// when the report reached the server at ServerMs.
struct TProgressReport {
  uint32_t Frames = 0;
  std::string Digest;  // TInputDigest::Hex
  int64_t ServerMs = 0;
};

// How far the game's clock and the server's may drift apart between two reports (network
// delays), and how much play may pass without a report.
inline constexpr int64_t kReportSlackMs = 2500;
inline constexpr int64_t kReportMaxGapMs = 45000;
// The game may end this much later, by its own clock, than the server's clock allows.
inline constexpr int64_t kUploadSlackMs = 20000;

// Empty when `replay` (its game already played back and found sound) is one game played on
// that ticket at the server's pace: its seed, its length between the ticket's issue and
// `uploadMs`, every report agreeing with its inputs and the server's clock, and reports often
// enough. Else the one-line reason, in words for the server's operator. Does not look at
// whether the ticket was spent or has expired (the store knows).
std::string CheckTicketedReplay(const TReplay& replay, const TTicketFacts& ticket,
                                std::vector<TProgressReport> reports, int64_t uploadMs);
