#include "data/assets_path.h"

#include <cstdlib>

namespace chess {

std::filesystem::path AssetsDirectory() {
    if (const char* dir = std::getenv("CHESS_ASSETS_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    return CHESS_BUILT_ASSETS_DIR;
}

}  // namespace chess
