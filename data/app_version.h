#pragma once
// The version number of this build, compared with the lowest version the balance tables allow.
// Set at configure time (CHESS_APP_VERSION); raise it with every release.

namespace chess {

int AppVersion();

}  // namespace chess
