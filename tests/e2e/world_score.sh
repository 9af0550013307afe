#!/usr/bin/env bash
# The world score server and the game together, in the real window (Xvfb): the game quits a
# game played on the server's ticket, types a name, answers "Send the result" with Yes, and the
# row is in the server, through its JSON and its list command; the game's replay followed the
# result, and the server played it back and marked the row verified, so it is on the default
# page with its replay.
# Usage: world_score.sh <game dir>   (the folder holding starmoat and Data/Data.pp)
# Exit status 77 means skipped (ctest shows it as such): see the messages.
game_dir=$(cd "${1:?usage: world_score.sh <game dir>}" && pwd)
. "$(dirname "$0")/lib/world_game.bash"

play_and_send :

# The server holds the row: in its JSON, and in the operator's list. The default list shows
# verified rows only: the row is there once the replay has been played back (a moment after
# its upload).
for _ in $(seq 300); do
  json=$(http_get "/api/scores?limit=10") || fail "no answer from /api/scores"
  echo "$json" | grep -q '"verified":true' && break
  sleep 0.1
done
echo "$json" | tail -n1
echo "$json" | grep -q '"verified":true' || fail "the row is not verified: $json $(cat "$work/server.log")"
echo "$json" | grep -q '"replay":"/api/replays?id=' || fail "the row has no replay link: $json"
page=$(http_get "//cgi/version.pl?prg=Starmoat&show&type=0") || fail "no world page"
echo "$page" | grep -qi "<td class=\"name\">$name<span class=\"mark\"" ||
  fail "the world page does not show $name as verified"
grep -q '"POST /api/replays?token=[^"]*" 202 ' "$work/server.log" ||
  fail "the access log has no accepted replay upload: $(cat "$work/server.log")"
grep -q 'replay of score [0-9]*: verified' "$work/server.log" ||
  fail "the server log has no verdict: $(cat "$work/server.log")"
echo "$json" | grep -qi "\"name\":\"$name\"" || fail "the row is not in /api/scores: $json"
echo "$json" | grep -q "\"country\":\"$country\"" || fail "the country is not in /api/scores: $json"
echo "$json" | grep -q '"score":0' || fail "the score 0 is not in /api/scores: $json"
stop_server
listing=$("$server_exe" list --database "$work/server/scores.sqlite") ||
  fail "starmoat-scores list failed: $listing"
echo "$listing"
echo "$listing" | grep -qi "$name" || fail "starmoat-scores list does not show $name"
grep -q "GET //cgi/version.pl?hs&prg=Starmoat&inf=" "$work/server.log" ||
  fail "the access log has no result request: $(cat "$work/server.log")"
echo "PASS"
