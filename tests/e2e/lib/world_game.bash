# A game played in the real window (Xvfb) and sent to a real starmoat-scores, which the script
# sourcing this runs on a free loopback port with its SQLite file in a scratch folder. The game,
# pointed at it by STARMOAT_SCORE_HOST, starts with a table whose every entry is -1 so that a
# game quit early (score 0) enters it. Set before sourcing:
#   game_dir     the folder holding starmoat and Data/Data.pp
#   server_late  1: the server is down while the game is played, and starts before the result
#                is sent (the game has no ticket)
# Then call play_and_send with what to do mid-game (a function name, or :), and look at the
# server's answers with http_get, stop_server and server_log.
set -u

server_exe=${STARMOAT_SCORES_EXE:-$(cd "$game_dir/.." && pwd)/server/starmoat-scores}
[ -x "$server_exe" ] || { echo "FAIL: no server executable $server_exe" >&2; exit 1; }
server_late=${server_late:-0}

name=TESTER
country=Xvfbland

server_pid=""
stop_server() {
  [ -n "$server_pid" ] && kill -TERM "$server_pid" 2>/dev/null && wait "$server_pid" 2>/dev/null
  server_pid=""
}

# Starts the server on $port; with `any`, on a free port it picks (and sets $port).
start_server() {
  local tries
  for tries in $(seq 20); do
    [ "$1" = any ] && port=$((20000 + RANDOM % 40000))
    "$server_exe" serve --listen "127.0.0.1:$port" --database "$work/server/scores.sqlite" \
      >>"$work/server.log" 2>&1 &
    server_pid=$!
    for _ in $(seq 50); do
      http_get /healthz 2>/dev/null | head -n1 | grep -q ' 200 ' && return 0
      kill -0 "$server_pid" 2>/dev/null || break
      sleep 0.1
    done
    stop_server  # the port was taken (or the start was slow): another one
    [ "$1" = any ] || break
  done
  fail "the server did not start: $(cat "$work/server.log")"
}

# Runs from program.bash after it made the scratch folder and before the game starts: the
# server comes up first, so the game's environment can name its port. A late server gets a
# port now, where nothing listens until it starts.
prepare_run() {
  local run=$1
  settings_file "$country" -1 >"$run/Config.cfg"
  mkdir "$work/server"
  start_server any
  if [ "$server_late" = 1 ]; then stop_server; fi
  trap 'stop_server; cleanup' EXIT
  export STARMOAT_SCORE_HOST="127.0.0.1:$port"
  echo "starmoat-scores on $STARMOAT_SCORE_HOST$([ "$server_late" = 1 ] && echo ', not yet started')"
}

. "$(dirname "${BASH_SOURCE[0]}")/program.bash"

key() { xdotool key "$@"; }
# Checks for wait_for: the darker green text of a panel in the rectangle x y w h.
text_at() { [ "$(text_pixels "$1" "$2" "$3" "$4" "$5")" -gt 500 ]; }

# play_and_send MIDGAME: the main menu, "New game", MIDGAME while the game runs, then "Exit
# game?" Yes (0 points, which beat the table's -1), the name, and "Send the result" Yes.
play_and_send() {
  local midgame=$1 i
  xdotool windowfocus "$window"
  wait_for start green_at 470 535 310 35 || fail "no main menu after the intro (see start.png)"
  if [ "$server_late" != 1 ]; then
    # The ticket for the first game is asked for while the menus show: wait until the server
    # has given it, so the game certainly plays on it.
    for _ in $(seq 100); do
      grep -q '"GET /api/tickets[^"]*" 200 ' "$work/server.log" && break
      sleep 0.1
    done
    grep -q '"GET /api/tickets[^"]*" 200 ' "$work/server.log" ||
      fail "the game asked for no ticket: $(cat "$work/server.log")"
  fi
  # A key tells the program that the mouse is no longer in use; the mouse presses "New game".
  xdotool mousemove --window "$window" 627 356
  sleep 0.3
  xdotool click 1
  sleep 0.2
  key x
  # The game starts at once, whatever the server does: the menu is gone within a second.
  sleep 1
  shot game_started
  green_at game_started 470 535 310 35 && fail "the game did not start at once (see game_started.png)"
  sleep 1.5
  "$midgame"
  key Escape
  wait_for question green_at 280 340 260 50 || fail "no \"Yes\"/\"No\" question (see question.png)"
  key Left
  sleep 0.3
  key Return
  wait_for name_entry text_at 240 230 350 50 || fail "no name entry after the game (see name_entry.png)"
  for ((i = 0; i < ${#name}; i++)); do key "${name:i:1}"; sleep 0.1; done
  sleep 0.3
  shot name_typed
  key Left
  sleep 0.3
  key Return
  wait_for submit_question text_at 210 250 380 60 ||
    fail "no \"Send the result\" question (see submit_question.png)"
  if [ "$server_late" = 1 ]; then start_server same; fi
  key Left
  sleep 0.3
  key Return
  # The sending takes up to its 10-second budget; the high-score page follows.
  wait_for after_send green_at 240 120 500 60 || wait_for after_send green_at 240 120 500 60 ||
    fail "no high-score page after sending (see after_send.png): $(cat "$work/game.log")"
  kill -0 "$game_pid" 2>/dev/null || fail "the program ended: $(cat "$work/game.log")"
}

# The verdict on the replay of the row: waits for it in the server's log, then prints the line.
wait_verdict() {
  for _ in $(seq 300); do
    grep -q 'replay of score [0-9]*: ' "$work/server.log" && break
    sleep 0.1
  done
  grep 'replay of score [0-9]*: ' "$work/server.log" || fail "no verdict: $(cat "$work/server.log")"
}
