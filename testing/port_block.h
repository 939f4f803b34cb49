#pragma once
// Loopback ports for the match servers one test starts.

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <string>

namespace chess::testing {

// One of 400 blocks of 100 ports, held by a lock file for the life of the test, so tests
// running side by side (each case is its own process) never share a block: they count their
// stand-in servers by the block's ports.
class PortBlock {
  public:
    PortBlock() {
        for (int i = 0; i < 400; ++i) {
            const int slot = static_cast<int>((getpid() + i) % 400);
            const std::string path = "/tmp/chess-test-ports-" + std::to_string(slot) + ".lock";
            const int fd = open(path.c_str(), O_CREAT | O_RDWR | O_CLOEXEC, 0666);
            if (fd < 0)
                continue;
            if (flock(fd, LOCK_EX | LOCK_NB) == 0) {
                fd_ = fd;
                first_ = 20000 + slot * 100;
                return;
            }
            close(fd);
        }
        first_ = 20000 + static_cast<int>(getpid() % 400) * 100;  // every block taken: share one
    }
    ~PortBlock() {
        if (fd_ >= 0)
            close(fd_);
    }
    PortBlock(const PortBlock&) = delete;
    PortBlock& operator=(const PortBlock&) = delete;
    int First() const { return first_; }

  private:
    int fd_ = -1;
    int first_ = 0;
};

}  // namespace chess::testing
