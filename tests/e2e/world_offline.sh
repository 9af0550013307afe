#!/usr/bin/env bash
# With the world server down, a game starts at once and plays as ever, on a seed of its own;
# when the server is back for the sending, the result is stored but never verified, with the
# reason kept: it had no ticket.
# Usage: world_offline.sh <game dir>
game_dir=$(cd "${1:?usage: world_offline.sh <game dir>}" && pwd)
server_late=1
. "$(dirname "$0")/lib/world_game.bash"

play_a_little() { sleep 2; }
play_and_send play_a_little
verdict=$(wait_verdict)
echo "$verdict"
echo "$verdict" | grep -q 'refused: no game ticket' || fail "not refused for want of a ticket: $verdict"
json=$(http_get "/api/scores?limit=10&all=1") || fail "no answer from /api/scores"
echo "$json" | grep -qi "\"name\":\"$name\"" || fail "the row is not stored: $json"
echo "$json" | grep -q '"verified":false' || fail "the row is not marked unverified: $json"
echo "PASS"
