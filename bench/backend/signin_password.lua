-- Sign-in by e-mail and password: an argon2id check per request, slow by design.
dofile(os.getenv("BENCH_DIR") .. "/players.lua")
request = function()
  local p = any_player()
  return post("/v1/auth/email",
              '{"titleId":"' .. title .. '","email":"' .. p.email .. '","password":"bench-password"}')
end
