#include "shell/game_session.h"

#include <ctime>
#include <random>
#include <utility>

#include "audio/music.h"
#include "game/frame_input.h"
#include "game/game.h"
#include "graphics/surface.h"
#include "persistence/config.h"
#include "persistence/game_tickets.h"
#include "persistence/hiscores.h"
#include "persistence/replay_store.h"
#include "replay/fingerprint.h"
#include "replay/replay_pace.h"
#include "platform/platform.h"
#include "shell/form.h"
#include "shell/screen_state.h"

namespace {

platform::Platform& Os() { return platform::Services(); }

// The game being played (or the last one played) as a replay, frame by frame.
TReplay Recording;
bool Recorded = false;  // Recording belongs to a game started by StartGame
bool QuitPending = false;

// The inputs so far of a game on a server ticket, and when its progress was last told.
TInputDigest Digest("");
uint32_t LastReport = 0;
// About this often (ms of the game's clock) a game on a ticket tells the server how far it is;
// on a frame with a fingerprint check, so that a report lines up with one.
constexpr uint32_t kReportEveryMs = 10000;

// Seeds for games played without a ticket. Its own generator: the game's is seeded by the game
// alone, so nothing the window does (a mode switch runs the form's creation again) reaches a
// game in progress.
std::mt19937 LocalSeeds{1};

TReplay Watched;
size_t WatchedFrame = 0;
bool WatchingNow = false;
FrameObserver Observer = nullptr;

void Observe(const gfx::TSurface* back) {
  if (Observer && back) Observer(Game->Frames, *back);
}

TFrameInput InputFromDevices() {
  uint8_t mouse[20] = {};
  if (Os().input) Os().input->ReadMouse(mouse);
  if (Form1 && Form1->FMouseActive) {
    // Keep the pointer away from the window edges so that relative motion never stops.
    const platform::Rect window = Os().display->WindowRect();
    const platform::Point client = Os().display->ClientOrigin();
    Os().display->SetCursorPos(window.left + 200 - client.x, window.top + 200 - client.y);
  }
  TFrameInput input{Os().clock->TickCount(), ControlsFromDevices(KeyState, mouse)};
  if (QuitPending) input.Controls |= kCtlQuit;
  QuitPending = false;
  return input;
}

void BackToMenu() {
  ScreenState = ssMainMenu;
  Os().display->ShowCursor(true);
  if (Settings.Music) PlaySong("1.xm");
}

void FinishPlayed(gfx::TSurface* back) {
  ScreenState = ssMainMenu;
  Os().display->ShowCursor(true);
  if (ScoreQualifies(Game->Score)) {
    if (Form1 && Form1->FSnapshot && back) Form1->FSnapshot->BltFast(0, 0, *back, nullptr, gfx::kBltWait);
    ScreenState = ssNameEntry;
  }
  if (Settings.Music) PlaySong("1.xm");
  if (Recorded) {
    Recording.Score = Game->Score;
    Recording.Fingerprint = GameFingerprint(*Game);
    SaveReplay(kLastReplayName, EncodeReplay(Recording));
  }
}

}  // namespace

void SeedLocalGames(uint32_t seed) { LocalSeeds.seed(seed); }

void StartNewGame() {
  if (std::optional<TGameTicket> ticket = TakeTicket()) {
    StartGame(ticket->Seed, ticket->Id);
  } else {
    StartGame(static_cast<uint32_t>(LocalSeeds()));
  }
}

void StartGame(uint32_t seed, const std::string& ticket) {
  Os().display->ShowCursor(false);
  QuitPending = false;
  Recording = {};
  Recording.GameVersion = ReplayGameVersion();
  Recording.Seed = seed;
  Recording.Ticket = ticket;
  Digest = TInputDigest(ticket);
  Recording.StartTick = Os().clock->TickCount();
  Recording.StartTime = static_cast<int64_t>(std::time(nullptr));
  LastReport = Recording.StartTick;
  Recorded = true;
  Game = std::make_unique<TGame>(Recording.Seed, Recording.StartTick);
}

void StepGame(gfx::TSurface* back) {
  if (!Game) return;
  if (WatchingNow) {
    if (WatchedFrame >= Watched.Frames.size() || Game->Finished) {
      StopWatching();
      return;
    }
    Game->Update(Watched.Frames[WatchedFrame++], back);
    Observe(back);
    if (Game->Finished) StopWatching();
    return;
  }
  const TFrameInput input = InputFromDevices();
  if (Recorded && Recording.Frames.size() < kMaxReplayFrames) Recording.Frames.push_back(input);
  Game->Update(input, back);
  if (Recorded && Game->Frames % kFingerprintInterval == 0) {
    Recording.Checks.push_back(static_cast<uint32_t>(GameFingerprint(*Game)));
  }
  if (Recorded && !Recording.Ticket.empty() && Recording.Frames.size() < kMaxReplayFrames) {
    Digest.Add(input);
    if (Game->Frames % kFingerprintInterval == 0 && !Game->Finished &&
        static_cast<uint32_t>(input.Tick - LastReport) >= kReportEveryMs) {
      LastReport = input.Tick;
      ReportProgress(Recording.Ticket, Digest.Frames(), Digest.Hex());
    }
  }
  Observe(back);
  if (Game->Finished) FinishPlayed(back);
}

void QuitGame() {
  if (!Game) return;
  Game->Status = gsGameOver;
  QuitPending = true;
}

void KeepTopTenReplay(const std::string& name) {
  if (!Recorded || !Game || Recording.Frames.empty()) return;
  Recording.Name = name;
  SaveReplay(TopTenReplayName(static_cast<std::time_t>(Recording.StartTime), Recording.Score),
             EncodeReplay(Recording));
}

std::string FinishedGameReplay(const std::string& name) {
  if (!Recorded || !Game || !Game->Finished || Recording.Frames.empty()) return {};
  TReplay named = Recording;
  named.Name = name;
  return EncodeReplay(named);
}

void StartWatching(TReplay replay) {
  Watched = std::move(replay);
  WatchedFrame = 0;
  WatchingNow = true;
  Recorded = false;
  Recording = {};
  QuitPending = false;
  ScreenState = ssPlaying;
  Os().display->ShowCursor(false);
  if (Settings.Music) PlaySong("2.xm");
  Game = std::make_unique<TGame>(Watched.Seed, Watched.StartTick);
}

bool Watching() { return WatchingNow; }

bool GameInProgress() { return Game && !Game->Finished && !WatchingNow; }

void StopWatching() {
  WatchingNow = false;
  Watched = {};
  WatchedFrame = 0;
  Game.reset();
  BackToMenu();
}

void SetFrameObserver(FrameObserver observer) { Observer = observer; }

const TReplay& CurrentRecording() { return Recording; }

void ResetGameSession() {
  Recording = {};
  Digest = TInputDigest("");
  LastReport = 0;
  LocalSeeds.seed(1);
  Recorded = false;
  QuitPending = false;
  Watched = {};
  WatchedFrame = 0;
  WatchingNow = false;
}
