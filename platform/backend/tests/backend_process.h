#pragma once
// A real chess-backend for the client tests: started from the build's bin folder on a free
// loopback port (it picks one and says which) with a fresh SQLite file, stopped at the end.
// Its output goes to a log file in its folder, shown when it does not start.

#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "testing/process.h"

namespace chess::test {

class BackendProcess {
  public:
    explicit BackendProcess(const std::vector<std::string>& extraArgs = {}) {
        const std::string program = testing::ProgramPath("chess-backend").string();
        if (!std::filesystem::exists(program)) {
            throw std::runtime_error(program + " is not built; build the chess-backend target");
        }
        char pattern[] = "/tmp/chess-backend-test-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        std::vector<std::string> args = {
            program,     "--listen", "127.0.0.1:0", "--db", "sqlite:" + dir_ + "/backend.sqlite",
            "--threads", "8",        "--db-pool",   "4"};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        const std::string log = dir_ + "/backend.log";
        pid_ = testing::SpawnLogged(args, {}, log);
        if (pid_ < 0) {
            Stop();
            throw std::runtime_error("cannot start chess-backend");
        }
        // A line names the port: "Listening on 127.0.0.1:PORT with the sqlite store".
        const std::string marker = "Listening on 127.0.0.1:";
        const auto line = testing::AwaitLogLine(log, marker, pid_);
        if (!line) {
            const std::string output = testing::ReadAll(log);
            Stop();
            throw std::runtime_error("chess-backend did not start:\n" + output);
        }
        port_ = std::stoi(line->substr(line->find(marker) + marker.size()));
    }

    ~BackendProcess() { Stop(); }
    BackendProcess(const BackendProcess&) = delete;
    BackendProcess& operator=(const BackendProcess&) = delete;

    std::string Url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    // The backend's SQLite file (tests that change stored rows directly).
    std::string DatabasePath() const { return dir_ + "/backend.sqlite"; }

  private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            testing::WaitFor(pid_, 30);  // killed when it does not stop by then
            pid_ = -1;
        }
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }

    pid_t pid_ = -1;
    int port_ = 0;
    std::string dir_;
};

}  // namespace chess::test
