/*
 * Saves text by writing it to a temporary file next to the target, flushing and closing that, and
 * then renaming it over the target. The rename runs only if the write, flush and close all worked,
 * and the folder is synced after it.
 */
#include "platform/prefs/atomic_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/log/log.h"

namespace chess {

namespace {

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// Makes the rename itself durable; a folder that cannot be synced is not an error.
void SyncFolder(const std::filesystem::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

bool WriteFileAtomically(const std::filesystem::path& file, std::string_view content) {
    const std::filesystem::path folder = file.has_parent_path() ? file.parent_path() : ".";
    std::filesystem::path temporary = file;
    temporary += ".tmp";
    std::error_code error;
    // The result is not checked here: if the folder is still missing, the open below fails.
    std::filesystem::create_directories(folder, error);

    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    bool ok = fd >= 0;
    if (ok) {
        ok = WriteAll(fd, content) && ::fsync(fd) == 0;
        // close stands first so that the descriptor is released even after a failed write.
        ok = (::close(fd) == 0) && ok;
        ok = ok && ::rename(temporary.c_str(), file.c_str()) == 0;
        if (!ok)
            ::unlink(temporary.c_str());
    }
    if (!ok) {
        log::Debug("Could not write file: " + file.string());
        return false;
    }
    SyncFolder(folder);
    return true;
}

}  // namespace chess
