-- GET /health: the HTTP path alone, with one trivial query.
request = function()
  return wrk.format("GET", "/health")
end
