// Load for a running starmoat-scores on the loopback: N clients, each on its own keep-alive
// connection, for a fixed time. Mode "submit" is what a player's game does (a token, then the
// result with it); mode "page" fetches the world table page; mode "tickets" asks for game
// tickets (GET /api/tickets), each from an address of its own on the loopback (127.x.y.z) on
// a fresh connection, since one address may hold only 16 unused tickets. Prints one line:
// requests (or submissions) per second, p50 and p99 latency, and any failures. With
// --replays every submission is a whole game as the game plays it: a ticket, a short game of
// the autopilot on its seed (recorded here, its time not counted), the token and the result,
// then the replay; each from an address of its own, as players are. The upload's 202 (queued
// for checking) and 503 (queue full) are counted.
// Mode "record" writes a ten-minute game of the autopilot, named "Bench", to FILE.
//
//   score_server_load submit|page|tickets PORT [--clients 16] [--seconds 5] [--warmup 1]
//                     [--replays]
//   score_server_load record FILE
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json.hpp>

#include "fakes/autopilot.h"
#include "game/frame_input.h"
#include "game/game.h"
#include "persistence/score_codec.h"
#include "persistence/score_submission.h"
#include "replay/fingerprint.h"
#include "replay/hex_text.h"
#include "replay/replay_file.h"

namespace {

using Clock = std::chrono::steady_clock;

struct ClientResult {
  std::vector<double> latencies_ms;  // one per completed operation in the measured window
  long failures = 0;
  std::string first_failure;
  long replays_queued = 0, replays_busy = 0;
};

// A loopback address of its own for operation n of a client (127.0.0.0/8 is all loopback).
std::string LoopbackAddress(int client, long n) {
  const long index = (static_cast<long>(client) << 18) + n + 256;
  return "127." + std::to_string((index >> 16) & 255) + "." + std::to_string((index >> 8) & 255) +
         "." + std::to_string(index & 255);
}

// A game ticket from the server: hex, raw bytes and seed.
struct Ticket {
  std::string hex, bytes;
  uint32_t seed = 0;
};

bool FetchTicket(httplib::Client& http, Ticket* ticket, std::string* why) {
  auto reply = http.Get("/api/tickets");
  if (!reply || reply->status != 200) {
    *why = reply ? "ticket: HTTP " + std::to_string(reply->status) + " " + reply->body
                 : "ticket: " + httplib::to_string(reply.error());
    return false;
  }
  const nlohmann::json document = nlohmann::json::parse(reply->body, nullptr, false);
  if (!document.is_object() || !document["ticket"].is_string() ||
      !document["seed"].is_number_unsigned()) {
    *why = "ticket: not the JSON of a ticket: " + reply->body;
    return false;
  }
  ticket->hex = document["ticket"];
  ticket->seed = document["seed"];
  const std::optional<std::string> bytes = BytesFromHex(ticket->hex);
  if (!bytes) {
    *why = "ticket: not hex: " + ticket->hex;
    return false;
  }
  ticket->bytes = *bytes;
  return true;
}

// A game of the autopilot on `seed` (and `ticket`, raw bytes; none when empty), quit by
// "Exit game?" after `quit_at` frames unless it loses first. The game world is the program's
// globals: one game at a time.
TReplay RecordAutopilot(uint32_t seed, const std::string& ticket, const std::string& name,
                        uint32_t quit_at) {
  static std::mutex one_game;
  const std::lock_guard<std::mutex> lock(one_game);
  TReplay r;
  r.GameVersion = ReplayGameVersion();
  r.Seed = seed;
  r.StartTick = 100000;
  r.Name = name;
  r.Ticket = ticket;
  Game = std::make_unique<TGame>(r.Seed, r.StartTick);
  Autopilot pilot;
  const uint8_t still[20] = {};
  for (uint64_t k = 1; !Game->Finished && k < 4 * quit_at; ++k) {
    TFrameInput input{static_cast<uint32_t>(r.StartTick + k * 125 / 8),
                      ControlsFromDevices(pilot.Decide(*Game), still)};
    if (k == quit_at) input.Controls |= kCtlQuit;
    r.Frames.push_back(input);
    Game->Update(input, nullptr);
    if (Game->Frames % kFingerprintInterval == 0) {
      r.Checks.push_back(static_cast<uint32_t>(GameFingerprint(*Game)));
    }
  }
  r.Score = Game->Score;
  r.Fingerprint = GameFingerprint(*Game);
  Game.reset();
  return r;
}

// A game on the ticket, quit after ten seconds of play (as short as a game goes, so it
// verifies at once: the server allows no game longer than the time since its ticket).
TReplay RecordOnTicket(const Ticket& ticket, const std::string& name) {
  return RecordAutopilot(ticket.seed, ticket.bytes, name, 640);
}

// Ten minutes of the autopilot (or less, if it loses first), quit by "Exit game?".
std::string RecordTenMinutes() {
  const TReplay r = RecordAutopilot(1, "", "Bench", 10 * 60 * 64);
  std::fprintf(stderr, "recorded %zu frames, score %d\n", r.Frames.size(), r.Score);
  return EncodeReplay(r);
}

// A name the server accepts (1-10 letters), different from client to client.
std::string NameFor(int client, long n) {
  std::string name = "B";
  for (long v = client * 100000L + n; name.size() < 8; v /= 26) name.push_back('A' + v % 26);
  return name;
}

// One operation; false (with why) when any reply was not 200. *unmeasured is time spent
// here rather than waiting for the server (recording a game).
bool Submit(httplib::Client& http, int port, int client, long n, bool replays,
            ClientResult& mine, Clock::duration* unmeasured, std::string* why) {
  std::unique_ptr<httplib::Client> own;
  httplib::Client* via = &http;
  TReplay game;
  if (replays) {
    // A player of its own: an address of its own, on a fresh connection.
    own = std::make_unique<httplib::Client>("127.0.0.1", port);
    own->set_interface(LoopbackAddress(client, n));
    own->set_keep_alive(true);
    own->set_tcp_nodelay(true);
    own->set_connection_timeout(5);
    own->set_read_timeout(10);
    via = own.get();
    Ticket ticket;
    if (!FetchTicket(*via, &ticket, why)) return false;
    const Clock::time_point recording = Clock::now();
    game = RecordOnTicket(ticket, NameFor(client, n));
    *unmeasured += Clock::now() - recording;
  }
  auto token = via->Get(kTokenPath);
  if (!token || token->status != 200) {
    *why = token ? "token: HTTP " + std::to_string(token->status) + " " + token->body
                 : "token: " + httplib::to_string(token.error());
    return false;
  }
  const std::string spent = TokenFromReply(token->body);
  const std::string payload =
      replays ? BuildPayload(game.Name, game.Score, spent, "Benchland")
              : BuildPayload(NameFor(client, n), static_cast<int32_t>(n * 37 % 100000), spent,
                             "Benchland");
  auto result = via->Get(kResultPath + BitsToText32(BytesToBits(payload)));
  if (!result || result->status != 200) {
    *why = result ? "result: HTTP " + std::to_string(result->status) + " " + result->body
                  : "result: " + httplib::to_string(result.error());
    return false;
  }
  if (!replays) return true;
  auto sent = via->Post(kReplayUploadPath + spent, EncodeReplay(game), "application/octet-stream");
  if (sent && sent->status == 202) {
    ++mine.replays_queued;
  } else if (sent && sent->status == 503) {
    ++mine.replays_busy;
  } else {
    *why = sent ? "replay: HTTP " + std::to_string(sent->status) + " " + sent->body
                : "replay: " + httplib::to_string(sent.error());
    return false;
  }
  return true;
}

// One ticket, from an address of its own on a fresh connection.
bool Tickets(int port, int client, long n, std::string* why) {
  httplib::Client http("127.0.0.1", port);
  http.set_interface(LoopbackAddress(client, n));
  http.set_tcp_nodelay(true);
  http.set_connection_timeout(5);
  http.set_read_timeout(10);
  Ticket ticket;
  return FetchTicket(http, &ticket, why);
}

bool Page(httplib::Client& http, std::string* why) {
  auto page = http.Get(kWorldTablePath);
  if (!page || page->status != 200) {
    *why = page ? "page: HTTP " + std::to_string(page->status)
                : "page: " + httplib::to_string(page.error());
    return false;
  }
  return true;
}

double Percentile(std::vector<double>& sorted, double p) {
  if (sorted.empty()) return 0;
  const size_t index = std::min(sorted.size() - 1, static_cast<size_t>(p * sorted.size()));
  return sorted[index];
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: score_server_load submit|page|tickets PORT [--clients N] [--seconds S] "
                 "[--warmup S] [--replays]\n");
    return 2;
  }
  const std::string mode = argv[1];
  if (mode == "record") {
    std::ofstream(argv[2], std::ios::binary) << RecordTenMinutes();
    return 0;
  }
  const int port = std::atoi(argv[2]);
  bool replays = false;
  int clients = 16;
  double seconds = 5, warmup = 1;
  for (int i = 3; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--replays") {
      replays = true;
      continue;
    }
    if (i + 1 >= argc) break;
    if (option == "--clients") clients = std::atoi(argv[++i]);
    else if (option == "--seconds") seconds = std::atof(argv[++i]);
    else if (option == "--warmup") warmup = std::atof(argv[++i]);
  }
  if (mode != "submit" && mode != "page" && mode != "tickets") {
    std::fprintf(stderr, "score_server_load: mode is submit, page or tickets\n");
    return 2;
  }

  const Clock::time_point start = Clock::now();
  const Clock::time_point measure_from =
      start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(warmup));
  const Clock::time_point end =
      measure_from +
      std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
  std::vector<ClientResult> results(static_cast<size_t>(clients));
  std::vector<std::thread> threads;
  for (int c = 0; c < clients; ++c) {
    threads.emplace_back([&, c] {
      ClientResult& mine = results[static_cast<size_t>(c)];
      httplib::Client http("127.0.0.1", port);
      http.set_keep_alive(true);
      http.set_tcp_nodelay(true);  // as curl, the game's client, does
      http.set_connection_timeout(5);
      http.set_read_timeout(10);
      for (long n = 0;; ++n) {
        const Clock::time_point t0 = Clock::now();
        if (t0 >= end) break;
        std::string why;
        ClientResult counted;
        Clock::duration unmeasured{};
        const bool ok = mode == "submit"  ? Submit(http, port, c, n, replays, counted,
                                                   &unmeasured, &why)
                        : mode == "page" ? Page(http, &why)
                                         : Tickets(port, c, n, &why);
        const Clock::time_point t1 = Clock::now() - unmeasured;
        if (t0 < measure_from) continue;
        mine.replays_queued += counted.replays_queued;
        mine.replays_busy += counted.replays_busy;
        if (ok) {
          mine.latencies_ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        } else if (mine.failures++ == 0) {
          mine.first_failure = why;
        }
      }
    });
  }
  for (std::thread& thread : threads) thread.join();

  std::vector<double> all;
  long failures = 0, queued = 0, busy = 0;
  std::string first_failure;
  for (ClientResult& r : results) {
    queued += r.replays_queued;
    busy += r.replays_busy;
    all.insert(all.end(), r.latencies_ms.begin(), r.latencies_ms.end());
    failures += r.failures;
    if (first_failure.empty()) first_failure = r.first_failure;
  }
  std::sort(all.begin(), all.end());
  std::printf("%s%s: %d clients, %.0f s: %zu done, %.0f/s, p50 %.2f ms, p99 %.2f ms, %ld failed%s%s\n",
              mode.c_str(), replays ? " + game + replay" : "", clients, seconds, all.size(),
              all.size() / seconds,
              Percentile(all, 0.50), Percentile(all, 0.99), failures,
              first_failure.empty() ? "" : " (first: ", first_failure.empty() ? "" : (first_failure + ")").c_str());
  if (replays) {
    std::printf("  replays: %ld queued for checking (202), %ld refused for a full queue (503)\n",
                queued, busy);
  }
  return failures == 0 ? 0 : 1;
}
