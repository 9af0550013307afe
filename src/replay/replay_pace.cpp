#include "replay/replay_pace.h"

#include <algorithm>
#include <cstdlib>

namespace {

std::string Seconds(int64_t ms) {
  const int64_t tenths = (std::llabs(ms) + 50) / 100;
  return (ms < 0 ? "-" : "") + std::to_string(tenths / 10) + "." + std::to_string(tenths % 10) + " s";
}

// The game's clock at the end of each of its first frames: ms since the start tick (the steps
// add up without the 32-bit wrap).
std::vector<uint64_t> Elapsed(const TReplay& replay) {
  std::vector<uint64_t> out;
  out.reserve(replay.Frames.size());
  uint64_t total = 0;
  uint32_t previous = replay.StartTick;
  for (const TFrameInput& frame : replay.Frames) {
    total += frame.Tick - previous;
    previous = frame.Tick;
    out.push_back(total);
  }
  return out;
}

}  // namespace

bool IsLoopStep(uint32_t ms) {
  // n ticks are n * 15.625 ms; the clock counts whole ms, truncated at both ends, so a step of
  // n ticks reads floor(n * 15.625) or one more.
  const uint64_t micros = static_cast<uint64_t>(ms) * 1000;
  const uint64_t ticks = (micros + kTickMicros / 2) / kTickMicros;
  if (ticks == 0) return false;
  const uint64_t low = ticks * kTickMicros / 1000;
  return ms == low || ms == low + 1;
}

std::string CheckReplayPace(const TReplay& replay) {
  const std::vector<TFrameInput>& frames = replay.Frames;
  std::vector<uint32_t> steps(frames.size());
  uint32_t previous = replay.StartTick;
  for (size_t i = 0; i < frames.size(); ++i) {
    steps[i] = frames[i].Tick - previous;
    previous = frames[i].Tick;
    if (!IsLoopStep(steps[i]) && !(i == 0 && steps[i] == 0)) {
      return "the game's clock steps " + std::to_string(steps[i]) + " ms at frame " +
             std::to_string(i + 1) + "; the game loop steps whole ticks of 15.625 ms";
    }
  }
  // A sliding window over the frames: how many of them came on the next tick.
  const auto onTime = [&](size_t i) { return steps[i] <= 16; };
  uint32_t punctual = 0;
  for (size_t i = 0; i < steps.size(); ++i) {
    if (onTime(i)) ++punctual;
    if (i >= kStretchFrames && onTime(i - kStretchFrames)) --punctual;
    if (i + 1 < kStretchFrames || punctual >= kStretchOnTime) continue;
    const size_t first = i + 2 - kStretchFrames;
    return "only " + std::to_string(punctual) + " of frames " + std::to_string(first) + " to " +
           std::to_string(i + 1) + " came on the clock's next tick; the game loop shows nearly "
           "every frame on it, and at least " + std::to_string(kStretchOnTime) + " in " +
           std::to_string(kStretchFrames) +
           " even on a busy machine (the game was slowed down, or the machine could not keep up)";
  }
  return {};
}

uint64_t ReplaySpanMs(const TReplay& replay) {
  return replay.Frames.empty() ? 0 : Elapsed(replay).back();
}

TInputDigest::TInputDigest(const std::string& ticket) { sha_.Add(ticket.data(), ticket.size()); }

void TInputDigest::Add(const TFrameInput& frame) {
  const uint8_t bytes[6] = {static_cast<uint8_t>(frame.Tick),        static_cast<uint8_t>(frame.Tick >> 8),
                            static_cast<uint8_t>(frame.Tick >> 16),  static_cast<uint8_t>(frame.Tick >> 24),
                            static_cast<uint8_t>(frame.Controls),    static_cast<uint8_t>(frame.Controls >> 8)};
  sha_.Add(bytes, sizeof bytes);
  ++frames_;
}

std::string CheckTicketedReplay(const TReplay& replay, const TTicketFacts& ticket,
                                std::vector<TProgressReport> reports, int64_t uploadMs) {
  if (replay.Ticket.empty()) return "no game ticket: played offline or before the server answered";
  if (replay.Seed != ticket.Seed) return "the replay's seed is not its ticket's";
  if (replay.Frames.empty()) return "the replay holds no frames";
  const std::vector<uint64_t> elapsed = Elapsed(replay);
  const int64_t span = static_cast<int64_t>(elapsed.back());
  const int64_t since = uploadMs - ticket.IssuedMs;
  if (span > since + kUploadSlackMs) {
    return "the game lasted " + Seconds(span) + " by its own clock, but only " + Seconds(since) +
           " passed on the server's between its ticket and its replay";
  }

  // Reports in the order they reached the server; a game's frame count never goes back.
  std::stable_sort(reports.begin(), reports.end(),
                   [](const TProgressReport& a, const TProgressReport& b) { return a.ServerMs < b.ServerMs; });
  TInputDigest digest(replay.Ticket);
  size_t frame = 0;
  uint32_t lastFrames = 0;
  for (const TProgressReport& report : reports) {
    if (report.Frames > replay.Frames.size()) {
      return "a progress report counts " + std::to_string(report.Frames) +
             " frames, more than the replay holds (" + std::to_string(replay.Frames.size()) + ")";
    }
    if (report.Frames < lastFrames) return "the progress reports count frames backwards";
    lastFrames = report.Frames;
    while (frame < report.Frames) digest.Add(replay.Frames[frame++]);
    if (digest.Hex() != report.Digest) {
      return "the progress report at frame " + std::to_string(report.Frames) +
             " does not match the replay's inputs (another game was reported)";
    }
  }

  // The game's clock at a report (0 before the first frame), against the server's.
  const auto clockAt = [&](uint32_t frames) -> int64_t {
    return frames == 0 ? 0 : static_cast<int64_t>(elapsed[frames - 1]);
  };
  // Play (steps that are not breaks) between two frame counts, for the gap between reports.
  const auto playBetween = [&](uint32_t from, uint32_t to) -> int64_t {
    int64_t play = 0;
    for (uint32_t i = from; i < to; ++i) {
      const int64_t step = static_cast<int64_t>(elapsed[i]) - (i == 0 ? 0 : static_cast<int64_t>(elapsed[i - 1]));
      if (step < kBreakMs) play += step;
    }
    return play;
  };
  for (size_t i = 0; i < reports.size(); ++i) {
    const TProgressReport& report = reports[i];
    // Several servers share the tickets, and their clocks may differ a little.
    if (report.ServerMs < ticket.IssuedMs - kReportSlackMs) {
      return "a progress report reached the server before its ticket was issued";
    }
    // The game cannot have played longer by a report than the ticket had existed.
    if (clockAt(report.Frames) > report.ServerMs - ticket.IssuedMs + kReportSlackMs) {
      return "by frame " + std::to_string(report.Frames) + " the game's clock had run " +
             Seconds(clockAt(report.Frames)) + ", but its ticket was issued " +
             Seconds(report.ServerMs - ticket.IssuedMs) + " before";
    }
    if (i == 0) continue;
    const TProgressReport& before = reports[i - 1];
    const int64_t game = clockAt(report.Frames) - clockAt(before.Frames);
    const int64_t server = report.ServerMs - before.ServerMs;
    if (std::llabs(server - game) > kReportSlackMs + server / 50) {
      return "between frames " + std::to_string(before.Frames) + " and " + std::to_string(report.Frames) +
             " the game's clock ran " + Seconds(game) + " while " + Seconds(server) +
             " passed on the server's (the game ran " + (game < server ? "slower" : "faster") +
             " than its clock says)";
    }
  }
  const uint32_t total = static_cast<uint32_t>(replay.Frames.size());
  if (!reports.empty() && span - clockAt(reports.back().Frames) >
                              uploadMs - reports.back().ServerMs + kUploadSlackMs) {
    return "after its last progress report the game's clock ran " +
           Seconds(span - clockAt(reports.back().Frames)) + ", but its replay came " +
           Seconds(uploadMs - reports.back().ServerMs) + " later";
  }
  // Play without a report: from the start to the first, between two, from the last to the end.
  uint32_t from = 0;
  for (size_t i = 0; i <= reports.size(); ++i) {
    const uint32_t to = i < reports.size() ? reports[i].Frames : total;
    if (playBetween(from, to) > kReportMaxGapMs) {
      return "the game's progress reached the server too seldom: no report for " +
             Seconds(playBetween(from, to)) + " of play after frame " + std::to_string(from) +
             " (a lost connection, or reports held back)";
    }
    from = to;
  }
  return {};
}
