/*
 * Hands out the value of CHESS_APP_VERSION as an int.
 */
#include "data/app_version.h"

namespace chess {

int AppVersion() {
    return CHESS_APP_VERSION;
}

}  // namespace chess
