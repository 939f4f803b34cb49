#include "platform/prefs/config_directory.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace chess {

namespace {

std::filesystem::path HomeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0')
        return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr)
        return entry->pw_dir;
    return "/tmp";
}

}  // namespace

std::filesystem::path ConfigDirectory() {
    constexpr const char* kFolder = "chess-variant";
    // A relative XDG_CONFIG_HOME is invalid by the desktop conventions and is ignored.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg != nullptr && xdg[0] == '/')
        return std::filesystem::path(xdg) / kFolder;
    return HomeDirectory() / ".config" / kFolder;
}

}  // namespace chess
