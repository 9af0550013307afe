/*
 * Puts the whole program back to its starting state in one call, which both test fixtures make in
 * their set-up and tear-down; the game's state and the session go first and the game view is
 * installed again before the form, persistence, graphics, input and audio states are reset.
 */
#include "shell/program_state.h"

#include "audio/music.h"
#include "audio/sound_bank.h"
#include "game/game.h"
#include "graphics/font_cache.h"
#include "graphics/images.h"
#include "graphics/widgets.h"
#include "persistence/config.h"
#include "persistence/game_tickets.h"
#include "persistence/score_submission.h"
#include "shell/form.h"
#include "shell/game_session.h"
#include "shell/game_view.h"
#include "shell/input.h"
#include "shell/pad_input.h"
#include "shell/program.h"
#include "shell/screens.h"

void ResetProgramState() {
  ResetGameState();
  ResetGameSession();
  InstallGameView();
  ResetFormState();
  ResetConfigState();
  ResetSubmissionState();
  ResetGameTickets();
  gfx::ResetImages();
  gfx::FreeWidgets();
  gfx::ResetFontCache();
  ResetScreenState();
  ForgetHeldEvents();
  ResetInputState();
  ResetPadInputState();
  ResetSoundBank();
  ResetMusicState();
}
