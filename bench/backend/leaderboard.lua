-- The profile's friend leaderboard of "Rate" from position 0.
dofile(os.getenv("BENCH_DIR") .. "/players.lua")
request = function()
  local p = any_player()
  return wrk.format("GET", "/v1/players/" .. p.id .. "/friends/leaderboard?statistic=Rate&start=0",
                    {["Authorization"] = "Bearer " .. p.token})
end
