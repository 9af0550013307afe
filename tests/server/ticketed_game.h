// Games as the game records them for the world server: on a ticket of the server's (its seed
// and its bytes), headless, the autopilot at the keys, and what the game reports of its
// progress while it is played.
#pragma once

#include <httplib.h>

#include <cstdint>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "fakes/autopilot.h"
#include "game/frame_input.h"
#include "game/game.h"
#include "persistence/score_submission.h"
#include "replay/fingerprint.h"
#include "replay/replay_file.h"
#include "replay/replay_pace.h"

namespace starmoat::server {

struct GameTicket {
  std::string hex;    // as the server sends it
  std::string bytes;  // as the replay carries it
  uint32_t seed = 0;
  int64_t time_ms = 0;
};

// The raw bytes of 32 hex digits.
inline std::string TicketBytes(const std::string& hex) {
  std::string bytes;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) {
    bytes.push_back(static_cast<char>(std::stoi(hex.substr(i, 2), nullptr, 16)));
  }
  return bytes;
}

// GET /api/tickets; an empty hex when the server gave none.
inline GameTicket FetchTicket(int port) {
  httplib::Client client("127.0.0.1", port);
  const httplib::Result reply = client.Get("/api/tickets");
  GameTicket ticket;
  if (!reply || reply->status != 200) return ticket;
  const nlohmann::json document = nlohmann::json::parse(reply->body);
  ticket.hex = document["ticket"];
  ticket.bytes = TicketBytes(ticket.hex);
  ticket.seed = document["seed"];
  ticket.time_ms = document["time"];
  return ticket;
}

struct Recorded {
  TReplay replay;
  std::vector<size_t> playing;  // frames stepped while the ship was in play
};

// How a recorded game goes: the frames the autopilot plays before it quits, and the game's
// clock, in eighths of a millisecond a frame (125: the 64 Hz loop keeping up, 15 or 16 ms).
struct GamePlan {
  uint32_t quit_at = 640;
  uint32_t eighth_ms_per_frame = 125;
  // Frames slow_from .. slow_to - 1 take three ticks each: the game slowed in its middle only.
  uint32_t slow_from = 0, slow_to = 0;
};

// A short game of the autopilot on seed and ticket (bytes; empty for none), under `name`,
// quit after plan.quit_at frames: about ten seconds by its own clock, so that it fits between
// its ticket's issue and its upload a moment later.
inline Recorded RecordGame(uint32_t seed, const std::string& ticket, const std::string& name,
                           GamePlan plan = {}) {
  Recorded r;
  r.replay.GameVersion = ReplayGameVersion();
  r.replay.Seed = seed;
  r.replay.StartTick = 5000;
  r.replay.Name = name;
  r.replay.Ticket = ticket;
  Game = std::make_unique<TGame>(r.replay.Seed, r.replay.StartTick);
  Autopilot pilot;
  const uint8_t still[20] = {};
  uint64_t eighths = 0;
  for (uint64_t k = 1; !Game->Finished && k < 64 * 60; ++k) {
    eighths += plan.eighth_ms_per_frame * (k >= plan.slow_from && k < plan.slow_to ? 3 : 1);
    TFrameInput input{static_cast<uint32_t>(r.replay.StartTick + eighths / 8),
                      ControlsFromDevices(pilot.Decide(*Game), still)};
    if (k == plan.quit_at) input.Controls |= kCtlQuit;
    if (Game->Status == gsPlaying) r.playing.push_back(r.replay.Frames.size());
    r.replay.Frames.push_back(input);
    Game->Update(input, nullptr);
    if (Game->Frames % kFingerprintInterval == 0) {
      r.replay.Checks.push_back(static_cast<uint32_t>(GameFingerprint(*Game)));
    }
  }
  r.replay.Score = Game->Score;
  r.replay.Fingerprint = GameFingerprint(*Game);
  Game.reset();
  return r;
}

// The digest the game reports after its first `frames` frames, on `ticket` (bytes).
inline std::string ProgressDigest(const TReplay& replay, const std::string& ticket,
                                  uint32_t frames) {
  TInputDigest digest(ticket);
  for (uint32_t i = 0; i < frames && i < replay.Frames.size(); ++i) digest.Add(replay.Frames[i]);
  return digest.Hex();
}

// POST /api/progress as the game sends it; the status.
inline int PostProgress(int port, const std::string& ticket_hex, uint32_t frames,
                        const std::string& digest) {
  httplib::Client client("127.0.0.1", port);
  const httplib::Result reply =
      client.Post("/api/progress?ticket=" + ticket_hex + "&frames=" + std::to_string(frames) +
                      "&digest=" + digest,
                  "", "application/octet-stream");
  return reply ? reply->status : -1;
}

}  // namespace starmoat::server
