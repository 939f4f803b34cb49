#!/bin/sh
# Stands in for chess-match-server in the allocation tests: reports its state to the agent as
# the real one does, then waits like a server with no players. Started as
# silent_match_server.sh (a link to this file) it never reports.
port= agent= id=
while [ $# -gt 0 ]; do
  case "$1" in
    --port) port=$2; shift 2 ;;
    --agent) agent=$2; shift 2 ;;
    --server-id) id=$2; shift 2 ;;
    *) shift ;;
  esac
done
# The port in the sleep's argument lets a test find both processes of its range.
sleep "600.$port" &
# Like the real server it writes to the backend the allocator names in its environment: a
# server that was not told reports nothing, and the test sees it never ready.
case "$0" in
  *silent*) ;;
  *)
    [ "$CHESS_MATCH_BACKEND_URL/v1/agent" = "$agent" ] && [ -n "$CHESS_MATCH_SECRET_KEY" ] &&
    curl -s -o /dev/null -X POST -H 'Content-Type: application/json' \
      -d "{\"state\":\"StandingBy\",\"port\":$port}" "$agent/servers/$id/state" ;;
esac
wait
