#pragma once
// Child processes for the tests that run built programs: a private Xvfb display, the programs
// with their output in a log file or read line by line, and bounded waits, so a stuck program
// fails its test instead of hanging it. Header-only, so any test program may include it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace chess::testing {

namespace fs = std::filesystem;

inline fs::path ProgramPath(const std::string& name) {
    return fs::path(CHESS_BINARY_DIR) / "bin" / name;
}

// Starts a program with extra environment entries (they replace inherited ones). A name
// without a "/" is looked up in PATH.
inline pid_t Spawn(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv,
                   posix_spawn_file_actions_t* actions = nullptr) {
    std::vector<std::string> env(extraEnv);
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        bool replaced = false;
        for (const auto& x : extraEnv)
            replaced |= entry.substr(0, entry.find('=')) == x.substr(0, x.find('='));
        if (!replaced)
            env.push_back(entry);
    }
    std::vector<char*> argv, envp;
    for (const auto& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0].c_str(), actions, nullptr, argv.data(), envp.data()) != 0)
        return -1;
    return pid;
}

// The exit code, or -1 when the process had to be killed after `seconds`.
inline int WaitFor(pid_t pid, double seconds) {
    if (pid <= 0)
        return -1;  // never started: waitpid would take any child
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        int status = 0;
        if (waitpid(pid, &status, WNOHANG) == pid)
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// Starts a program with its input empty and its output (both streams) in `logFile`, which it
// replaces or, with `append`, adds to.
inline pid_t SpawnLogged(const std::vector<std::string>& args,
                         const std::vector<std::string>& extraEnv, const fs::path& logFile,
                         bool append = false) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, logFile.c_str(),
                                     O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC), 0644);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const pid_t pid = Spawn(args, extraEnv, &actions);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// Runs a program to its end with its output added to `logFile`; answers its exit code, or -1
// when it did not start or had to be killed.
inline int RunToEnd(const std::vector<std::string>& args, const fs::path& logFile,
                    double seconds = 120) {
    const pid_t pid = SpawnLogged(args, {}, logFile, true);
    return pid < 0 ? -1 : WaitFor(pid, seconds);
}

// Waits until a line of the log file holds `marker` and answers that line; nothing when the
// program `pid` ends first or `seconds` pass.
inline std::optional<std::string> AwaitLogLine(const fs::path& logFile, const std::string& marker,
                                               pid_t pid, double seconds = 60) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        std::ifstream in(logFile);
        for (std::string line; std::getline(in, line);)
            if (line.find(marker) != std::string::npos)
                return line;
        // Ended (seen without reaping it, so its exit code stays for WaitFor), or too late.
        siginfo_t info{};
        const bool ended =
            waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT) != 0 ||
            info.si_pid == pid;
        if (ended || std::chrono::steady_clock::now() > deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// A private X display; Xvfb picks a free display number and reports it through a pipe.
class Xvfb {
  public:
    explicit Xvfb(const std::string& screen = "600x1000x24") {
        int fds[2];
        if (pipe(fds) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addclose(&actions, fds[0]);
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        pid_ = Spawn({"/usr/bin/Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                      "-nolisten", "tcp"},
                     {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(fds[1]);
        std::string number;
        char c = 0;
        while (read(fds[0], &c, 1) == 1 && c != '\n')
            number += c;
        close(fds[0]);
        if (!number.empty())
            display_ = ":" + number;
    }
    ~Xvfb() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            WaitFor(pid_, 10);
        }
    }
    Xvfb(const Xvfb&) = delete;
    Xvfb& operator=(const Xvfb&) = delete;
    const std::string& Display() const { return display_; }
    // Points the windows this test process opens itself at the display, drawn by SDL's
    // software renderer (the same pictures on every machine, no GPU driver).
    void UseForOwnWindows() const {
        setenv("DISPLAY", display_.c_str(), 1);
        setenv("SDL_RENDER_DRIVER", "software", 1);
        setenv("SDL_FRAMEBUFFER_ACCELERATION", "0", 1);
    }

  private:
    pid_t pid_ = -1;
    std::string display_;
};

// A program whose standard output (with `withErrors`, its standard error too, in the same
// stream) is read line by line; killed when the test ends early.
class LineProgram {
  public:
    LineProgram(const std::string& name, std::vector<std::string> args, bool withErrors = false) {
        int out[2];
        if (pipe(out) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        if (withErrors)
            posix_spawn_file_actions_adddup2(&actions, out[1], STDERR_FILENO);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        args.insert(args.begin(), ProgramPath(name).string());
        pid_ = Spawn(args, {}, &actions);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        fd_ = out[0];
    }
    ~LineProgram() {
        if (pid_ > 0 && !exited_) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
        if (fd_ >= 0)
            close(fd_);
    }
    LineProgram(const LineProgram&) = delete;
    LineProgram& operator=(const LineProgram&) = delete;

    bool Started() const { return pid_ > 0; }

    // The next line of output; nothing at its end or after `seconds`.
    std::optional<std::string> NextLine(double seconds = 60) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        for (;;) {
            if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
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

    // The exit status, or -1 when the program did not exit by itself (it is killed when it has
    // not ended after `seconds`, so a hung program fails its test instead of hanging it).
    int Wait(double seconds = 300) {
        const int code = WaitFor(pid_, seconds);
        exited_ = true;
        return code;
    }

    void Stop(int signal = SIGTERM) {
        if (pid_ > 0 && !exited_) {
            kill(pid_, signal);
            WaitFor(pid_, 10);
            exited_ = true;
        }
    }

  private:
    pid_t pid_ = -1;
    int fd_ = -1;
    std::string buffer_;
    bool exited_ = false;
};

// A file that cannot be read, or stops being readable (a /proc entry of a process that just
// ended), reads as what was read of it, never as an exception.
inline std::string ReadAll(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    if (in)
        text << in.rdbuf();
    return text.str();
}

}  // namespace chess::testing
