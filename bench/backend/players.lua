-- Shared by the scenarios: the prepared players (one "token accountId deviceId email" line
-- each) and a request helper. Every wrk thread loads its own copy.
players = {}
title = os.getenv("BENCH_TITLE_ID")

function load_players()
  for line in io.lines(os.getenv("BENCH_PLAYERS")) do
    local token, id, device, email = line:match("(%S+) (%S+) (%S+) (%S+)")
    players[#players + 1] = {token = token, id = id, device = device, email = email}
  end
  math.randomseed(os.time() + math.floor(os.clock() * 1000000))
end

function any_player()
  return players[math.random(#players)]
end

function post(path, body, token)
  local headers = {["Content-Type"] = "application/json"}
  if token then headers["Authorization"] = "Bearer " .. token end
  return wrk.format("POST", path, headers, body)
end

init = function(args) load_players() end
