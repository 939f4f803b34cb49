#include "data/assets_path.h"

#include <cstdlib>
#include <system_error>

namespace chess {

namespace {

// An installed program finds its assets under the prefix it was installed to
// (PREFIX/bin/PROGRAM and PREFIX/share/chess-variant/assets); nothing there means a program
// run from its build folder, which reads the source tree's assets.
std::filesystem::path InstalledAssets() {
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error)
        return {};
    const std::filesystem::path assets =
        program.parent_path().parent_path() / "share" / "chess-variant" / "assets";
    if (!std::filesystem::is_directory(assets / "data", error))
        return {};
    return assets;
}

}  // namespace

std::filesystem::path AssetsDirectory() {
    if (const char* dir = std::getenv("CHESS_ASSETS_DIR"); dir != nullptr && *dir != '\0')
        return dir;
    static const std::filesystem::path installed = InstalledAssets();
    if (!installed.empty())
        return installed;
    return CHESS_BUILT_ASSETS_DIR;
}

}  // namespace chess
