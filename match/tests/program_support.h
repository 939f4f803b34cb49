#pragma once
// Runs one of the built programs as a child process for a test, with its standard output read
// line by line (each wait bounded, so a stuck program fails the test instead of hanging it).

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace chess::test {

class Program {
  public:
    // With `withErrors`, its standard error is read too, in the same stream.
    Program(const std::string& name, std::vector<std::string> args, bool withErrors = false) {
        const std::string path = std::string(CHESS_BINARY_DIR) + "/bin/" + name;
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), path);
        std::vector<char*> argv;
        for (auto& a : args)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        if (posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), environ) != 0)
            pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        fd_ = out[0];
    }
    ~Program() {
        if (pid_ > 0 && !status_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line of output; nothing at the end of the output or after `seconds`.
    std::optional<std::string> NextLine(double seconds = 60) {
        const auto deadline = std::chrono::steady_clock::now() +
                              std::chrono::milliseconds(static_cast<int>(seconds * 1000));
        for (;;) {
            const size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                std::string line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return line;
            }
            if (std::chrono::steady_clock::now() > deadline)
                return std::nullopt;
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 100) <= 0)
                continue;
            char chunk[4096];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

    // Every remaining line, until the output ends.
    std::vector<std::string> RestOfOutput(double seconds = 120) {
        std::vector<std::string> lines;
        while (auto line = NextLine(seconds))
            lines.push_back(*line);
        return lines;
    }

    void Signal(int signal) const { kill(pid_, signal); }

    // The exit status, or -1 when the program did not exit by itself.
    int Wait() {
        int status = 0;
        if (waitpid(pid_, &status, 0) != pid_)
            return -1;
        status_ = status;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    std::optional<int> status_;
};

}  // namespace chess::test
