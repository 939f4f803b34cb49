#pragma once
// A real chess-backend for the client tests: started from the build's bin folder on a free
// loopback port (it picks one and says which) with a fresh SQLite file, stopped at the end.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace chess::test {

class BackendProcess {
  public:
    explicit BackendProcess(const std::vector<std::string>& extraArgs = {}) {
        const std::string program = std::string(CHESS_BINARY_DIR) + "/bin/chess-backend";
        if (!std::filesystem::exists(program)) {
            throw std::runtime_error(program + " is not built; build the chess-backend target");
        }
        char pattern[] = "/tmp/chess-backend-test-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        std::vector<std::string> argv = {
            program,     "--listen", "127.0.0.1:0", "--db", "sqlite:" + dir_ + "/backend.sqlite",
            "--threads", "8",        "--db-pool",   "4"};
        argv.insert(argv.end(), extraArgs.begin(), extraArgs.end());
        std::vector<char*> args;
        for (auto& arg : argv)
            args.push_back(arg.data());
        args.push_back(nullptr);
        int out[2];
        if (pipe(out) != 0)
            throw std::runtime_error("cannot make a pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addclose(&actions, out[0]);
        const int rc = posix_spawn(&pid_, program.c_str(), &actions, nullptr, args.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        close(out[1]);
        if (rc != 0) {
            close(out[0]);
            throw std::runtime_error("cannot start chess-backend");
        }
        // A line names the port: "Listening on 127.0.0.1:PORT with the sqlite store". Lines
        // before it (start-up notes) are passed over.
        const std::string marker = "Listening on 127.0.0.1:";
        output_ = out[0];
        std::string line, seen;
        for (;;) {
            line.clear();
            char c = 0;
            ssize_t n = 0;
            while ((n = read(output_, &c, 1)) == 1 && c != '\n')
                line += c;
            if (line.find(marker) != std::string::npos || n != 1)
                break;
            seen += line + "\n";
        }
        const size_t at = line.find(marker);
        if (at == std::string::npos) {
            Stop();
            throw std::runtime_error("chess-backend did not start:\n" + seen + line);
        }
        port_ = std::stoi(line.substr(at + marker.size()));
        // Its later lines are read and dropped, so a full pipe never stops the backend.
        drain_ = std::thread([fd = output_] {
            char buffer[4096];
            while (read(fd, buffer, sizeof(buffer)) > 0) {
            }
        });
    }

    ~BackendProcess() { Stop(); }

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The backend's SQLite file (tests that change stored rows directly).
    std::string DatabasePath() const { return dir_ + "/backend.sqlite"; }

  private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
            pid_ = 0;
        }
        if (drain_.joinable())
            drain_.join();
        if (output_ >= 0)
            close(output_);
        output_ = -1;
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    pid_t pid_ = 0;
    std::thread drain_;
    int output_ = -1;
    int port_ = 0;
    std::string dir_;
};

}  // namespace chess::test
