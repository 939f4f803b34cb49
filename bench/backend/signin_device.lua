-- Sign-in by device id of an existing player: a lookup and a new session.
dofile(os.getenv("BENCH_DIR") .. "/players.lua")
request = function()
  local p = any_player()
  return post("/v1/auth/device",
              '{"titleId":"' .. title .. '","deviceId":"' .. p.device .. '","createAccount":false}')
end
