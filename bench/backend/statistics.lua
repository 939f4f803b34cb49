-- A statistics update: the sign-in count the app raises at every data load.
dofile(os.getenv("BENCH_DIR") .. "/players.lua")
request = function()
  local p = any_player()
  return post("/v1/players/" .. p.id .. "/statistics",
              '{"statistics":[{"name":"EnterCount","value":' .. math.random(1000) .. '}]}', p.token)
end
