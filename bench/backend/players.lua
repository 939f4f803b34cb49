-- Shared by the scenarios: the prepared players (one "token accountId deviceId email" line
-- each) and a request helper. Every wrk thread loads its own copy.
--
-- A player's app sends its requests one at a time, so no two requests of one player are on
-- their way at once here either: each thread takes its own share of the players and walks it
-- in a shuffled order (a thread's connections have its last few requests out, never one
-- player twice while the share is larger than the connections).
players = {}
title = os.getenv("BENCH_TITLE_ID")
local next_player = 0
local thread_count = tonumber(os.getenv("BENCH_THREADS") or "1")
local threads_set_up = 0

setup = function(thread)
  thread:set("thread_index", threads_set_up)
  threads_set_up = threads_set_up + 1
end

function load_players()
  local all = {}
  for line in io.lines(os.getenv("BENCH_PLAYERS")) do
    local token, id, device, email = line:match("(%S+) (%S+) (%S+) (%S+)")
    all[#all + 1] = {token = token, id = id, device = device, email = email}
  end
  for i, p in ipairs(all) do
    if (i - 1) % thread_count == (thread_index or 0) then players[#players + 1] = p end
  end
  math.randomseed(os.time() + math.floor(os.clock() * 1000000) + (thread_index or 0))
  for i = #players, 2, -1 do
    local j = math.random(i)
    players[i], players[j] = players[j], players[i]
  end
end

function any_player()
  next_player = next_player % #players + 1
  return players[next_player]
end

function post(path, body, token)
  local headers = {["Content-Type"] = "application/json"}
  if token then headers["Authorization"] = "Bearer " .. token end
  return wrk.format("POST", path, headers, body)
end

init = function(args) load_players() end
