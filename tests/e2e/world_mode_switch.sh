#!/usr/bin/env bash
# An honest game keeps its mark through the window's changes: Alt+Enter twice mid-game (to full
# screen and back, which creates the window's surfaces again) and a pause of two seconds (the
# game standing still, as while its window is minimised), and the game, played on the server's
# ticket, is still verified by its replay.
# Usage: world_mode_switch.sh <game dir>
game_dir=$(cd "${1:?usage: world_mode_switch.sh <game dir>}" && pwd)
. "$(dirname "$0")/lib/world_game.bash"

switch_twice() {
  sleep 2
  key alt+Return
  sleep 2
  shot full_screen
  key alt+Return
  sleep 2
  xdotool windowfocus "$window" 2>/dev/null
  shot windowed_again
  key p
  sleep 2
  shot paused
  key p
  sleep 1
}
play_and_send switch_twice
verdict=$(wait_verdict)
echo "$verdict"
echo "$verdict" | grep -q ': verified' || fail "the game was not verified: $(cat "$work/server.log")"
echo "PASS"
