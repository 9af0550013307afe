#!/usr/bin/env bash
# An honest game played while every core is busy (a CPU hog on each, at the game's own
# priority) keeps the frame loop's pace closely enough to be verified.
# Usage: world_busy.sh <game dir>
game_dir=$(cd "${1:?usage: world_busy.sh <game dir>}" && pwd)
. "$(dirname "$0")/lib/world_game.bash"

hogs=()
stop_hogs() { [ ${#hogs[@]} -gt 0 ] && kill "${hogs[@]}" 2>/dev/null; hogs=(); }
trap 'stop_hogs; stop_server; cleanup' EXIT
play_busy() {
  local i
  for i in $(seq "$(nproc)"); do
    (while :; do :; done) &
    hogs+=($!)
  done
  # Ten seconds of play (the ship steered to and fro, firing) while the hogs run.
  for i in $(seq 5); do
    key --delay 0 keydown Control_L keydown Left
    sleep 1
    key --delay 0 keyup Left keydown Right
    sleep 1
    key --delay 0 keyup Right keyup Control_L
  done
  stop_hogs
}
play_and_send play_busy
verdict=$(wait_verdict)
echo "$verdict"
echo "$verdict" | grep -q ': verified' || fail "the game was not verified: $(cat "$work/server.log")"
echo "PASS"
