// The clock rules a recorded game must keep, and what a game played on a server ticket must
// agree with: honest clocks pass (late frames, pauses, the 32-bit wrap), slowed or made-up ones
// are refused with a reason that names where.
#include "replay/replay_pace.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace {

// A replay whose frame n (from 0) steps step(n) ms; n frames.
TReplay Clocked(size_t n, const std::function<uint32_t(size_t)>& step, uint32_t start = 1000) {
  TReplay r;
  r.Seed = 77;
  r.StartTick = start;
  r.Ticket = std::string(kTicketBytes, '\x5a');
  uint32_t tick = start;
  for (size_t i = 0; i < n; ++i) {
    tick += step(i);
    r.Frames.push_back({tick, static_cast<uint16_t>(i % 5 == 0 ? kCtlLeft : 0)});
  }
  return r;
}

// The real clock: floor(k * 15.625) ms for tick k, so steps of 15 and 16 in its own order.
uint32_t RealStep(size_t i) {
  return static_cast<uint32_t>((i + 1) * 125 / 8 - i * 125 / 8);
}

TEST(ReplayPace, OnlyWholeTicksAreLoopSteps) {
  for (const uint32_t ms : {15u, 16u, 31u, 32u, 46u, 47u, 62u, 63u, 250u, 90000u}) {
    EXPECT_TRUE(IsLoopStep(ms)) << ms;
  }
  for (const uint32_t ms : {0u, 1u, 14u, 17u, 20u, 30u, 33u, 40u, 45u, 48u}) {
    EXPECT_FALSE(IsLoopStep(ms)) << ms;
  }
}

TEST(ReplayPace, HonestClocksPass) {
  struct Case {
    const char* what;
    TReplay replay;
  };
  const Case cases[] = {
      {"every tick on time", Clocked(5000, RealStep)},
      {"the first frame on the start tick", Clocked(500, [](size_t i) { return i == 0 ? 0u : RealStep(i); })},
      {"a late frame in every four", Clocked(3000, [](size_t i) { return i % 4 == 0 ? 31u : RealStep(i); })},
      {"a stall of 150 ms every fourteen frames, as a page whose picture a test reads",
       Clocked(3000, [](size_t i) { return i % 14 == 13 ? 156u : RealStep(i); })},
      {"a pause, then another a while later",
       Clocked(3000, [](size_t i) { return i == 700 ? 90000u : i == 1500 ? 4063u : RealStep(i); })},
      {"the clock wraps", Clocked(3000, RealStep, 0xFFFFF000u)},
  };
  for (const Case& c : cases) EXPECT_EQ(CheckReplayPace(c.replay), "") << c.what;
}

TEST(ReplayPace, SlowedOrMadeUpClocksAreRefusedWhereTheyStray) {
  struct Case {
    const char* what;
    TReplay replay;
    const char* reason;
  };
  const Case cases[] = {
      {"40 ms a frame", Clocked(2000, [](size_t) { return 40u; }), "steps 40 ms at frame 1;"},
      {"two frames on one tick", Clocked(200, [](size_t i) { return i == 99 ? 0u : RealStep(i); }),
       "steps 0 ms at frame 100;"},
      {"two ticks a frame, half the speed", Clocked(2000, [](size_t i) { return i % 2 ? 31u : 32u; }),
       "only 0 of frames 1 to 64 came on the clock's next tick"},
      {"three ticks a frame, a third of the speed", Clocked(2000, [](size_t) { return 47u; }),
       "of frames 1 to 64 came on"},
      {"slowed in the middle only",
       Clocked(3000, [](size_t i) { return i >= 1200 && i < 1400 ? 47u : RealStep(i); }),
       "of frames 1159 to 1222 came on"},
      {"a stall after every other frame, time to think", Clocked(2000, [](size_t i) { return i % 2 ? 250u : 16u; }),
       "only 32 of frames 1 to 64"},
  };
  for (const Case& c : cases) {
    EXPECT_NE(CheckReplayPace(c.replay).find(c.reason), std::string::npos)
        << c.what << ": " << CheckReplayPace(c.replay);
  }
}

TEST(ReplayPace, TheInputDigestIsSha256OfTicketAndFrames) {
  // FIPS 180-4's own examples.
  TSha256 abc;
  abc.Add("abc", 3);
  EXPECT_EQ(abc.HexDigest(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
  TSha256 two;
  const std::string text = "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq";
  two.Add(text.data(), 10);
  EXPECT_EQ(two.HexDigest().size(), 64u);  // a digest midway leaves the state as it was
  two.Add(text.data() + 10, text.size() - 10);
  EXPECT_EQ(two.HexDigest(), "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");

  TInputDigest digest("T");
  digest.Add({0x04030201u, 0x0605});
  TSha256 same;
  same.Add("T\x01\x02\x03\x04\x05\x06", 7);
  EXPECT_EQ(digest.Hex(), same.HexDigest());
  EXPECT_EQ(digest.Frames(), 1u);
}

// Reports as an honest game sends them: every `every` frames, reaching the server `latency` ms
// after the frame, the game's clock starting `startMs` after the ticket was issued.
std::vector<TProgressReport> Reports(const TReplay& r, uint32_t every, int64_t issuedMs, int64_t startMs,
                                     const std::function<int64_t(uint32_t)>& latency = [](uint32_t) { return 80; }) {
  std::vector<TProgressReport> out;
  TInputDigest digest(r.Ticket);
  int64_t clock = 0;
  uint32_t previous = r.StartTick;
  for (uint32_t i = 0; i < r.Frames.size(); ++i) {
    digest.Add(r.Frames[i]);
    clock += r.Frames[i].Tick - previous;
    previous = r.Frames[i].Tick;
    if ((i + 1) % every == 0) out.push_back({i + 1, digest.Hex(), issuedMs + startMs + clock + latency(i + 1)});
  }
  return out;
}

TEST(TicketedReplay, AnHonestGameAgreesWithItsTicketAndReports) {
  const int64_t issued = 1'800'000'000'000;
  // Two minutes of play with a one-minute pause, reported every 640 frames (10 s).
  const TReplay game = Clocked(7680, [](size_t i) { return i == 3000 ? 60000u : RealStep(i); });
  const int64_t end = issued + 5000 + static_cast<int64_t>(ReplaySpanMs(game));
  EXPECT_EQ(CheckTicketedReplay(game, {77, issued}, Reports(game, 640, issued, 5000), end + 9000), "");
  // Network delays that come and go.
  EXPECT_EQ(CheckTicketedReplay(game, {77, issued},
                                Reports(game, 640, issued, 5000, [](uint32_t f) { return f % 1280 ? 2000 : 50; }),
                                end + 9000),
            "");
  // A short game needs no report.
  const TReplay short_game = Clocked(1500, RealStep);
  EXPECT_EQ(CheckTicketedReplay(short_game, {77, issued}, {}, issued + 40000), "");
}

TEST(TicketedReplay, WhatDoesNotAgreeIsRefusedWithTheReason) {
  const int64_t issued = 1'800'000'000'000;
  const TReplay game = Clocked(7680, RealStep);  // two minutes
  const int64_t upload = issued + 5000 + static_cast<int64_t>(ReplaySpanMs(game)) + 9000;
  const std::vector<TProgressReport> honest = Reports(game, 640, issued, 5000);

  TReplay noTicket = game;
  noTicket.Ticket.clear();
  TReplay otherSeed = game;
  otherSeed.Seed = 78;
  std::vector<TProgressReport> otherGame = honest;
  otherGame[3].Digest = Reports(Clocked(7680, [](size_t i) { return i == 5 ? 31u : RealStep(i); }), 640, issued, 5000)[3].Digest;
  // The client's clock slowed between the third and fifth report: its frames took twice the
  // server's time there, then it hurried (reports still agree with the replay's inputs).
  std::vector<TProgressReport> slowedMiddle = honest;
  for (size_t i = 3; i < slowedMiddle.size(); ++i) slowedMiddle[i].ServerMs += i < 5 ? (i - 2) * 10000 : 20000;
  std::vector<TProgressReport> gap = honest;
  gap.erase(gap.begin() + 2, gap.begin() + 7);

  struct Case {
    const char* what;
    const TReplay* replay;
    std::vector<TProgressReport> reports;
    int64_t upload;
    const char* reason;
  };
  const Case cases[] = {
      {"no ticket", &noTicket, honest, upload, "no game ticket"},
      {"another seed", &otherSeed, honest, upload, "seed is not its ticket's"},
      {"longer than the ticket's life", &game, {}, issued + 60000, "passed on the server's between its ticket"},
      {"a report of another game", &game, otherGame, upload, "does not match the replay's inputs"},
      {"slowed in the middle", &game, slowedMiddle, upload + 20000, "the game ran slower than its clock says"},
      {"reports held back", &game, gap, upload, "too seldom"},
      {"no reports at all", &game, {}, upload, "too seldom: no report for 120.0 s of play after frame 0"},
  };
  for (const Case& c : cases) {
    const std::string why = CheckTicketedReplay(*c.replay, {77, issued}, c.reports, c.upload);
    EXPECT_NE(why.find(c.reason), std::string::npos) << c.what << ": " << why;
  }
}

}  // namespace
