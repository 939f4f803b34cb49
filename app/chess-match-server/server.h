#pragma once
// The match server's scene: the network layer listening by itself, the referee (GameManager)
// on the scene's objects, one Player per connection, the backend it stores results in and asks
// who a player is, and the report to the hosted-server agent. Runs until the process is asked
// to stop or the referee quits (a minute after the end of the game).

#include "app/chess-match-server/options.h"

namespace chess::match_server {

int RunServer(const Options& options);

}  // namespace chess::match_server
