// chess-match-server as a program: it listens, says so, serves a player object to a client
// that connects, and on SIGTERM closes the connection and exits with status 0.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>

#include "match/wire/remote_calls.h"
#include "platform/net/tests/net_test_support.h"

extern char** environ;

namespace chess {
namespace {

// The server's standard output, line by line, with a bound on the wait.
class ChildOutput {
  public:
    explicit ChildOutput(int fd) : fd_(fd) {}
    std::optional<std::string> NextLine() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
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
            char chunk[512];
            const ssize_t got = read(fd_, chunk, sizeof chunk);
            if (got <= 0)
                return std::nullopt;
            buffer_.append(chunk, static_cast<size_t>(got));
        }
    }

  private:
    int fd_;
    std::string buffer_;
};

TEST(MatchServerProgram, ListensServesAPlayerObjectAndStopsOnRequest) {
    const std::string program = std::string(CHESS_BINARY_DIR) + "/bin/chess-match-server";
    int out[2];
    ASSERT_EQ(pipe(out), 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    std::vector<std::string> args{program, "--port", "0", "--address", "127.0.0.1"};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0)
        << program;
    posix_spawn_file_actions_destroy(&actions);
    close(out[1]);
    ChildOutput output(out[0]);

    std::optional<uint16_t> port;
    while (!port) {
        const std::optional<std::string> line = output.NextLine();
        ASSERT_TRUE(line) << "no \"listening P\" line";
        if (line->starts_with("listening "))
            port = static_cast<uint16_t>(std::stoi(line->substr(10)));
    }

    net::testing::Node client;
    wire::AddSceneEndpoints(client.net);
    ASSERT_TRUE(client.net.StartClient("127.0.0.1", *port));
    ASSERT_TRUE(net::testing::PumpUntil({&client.net}, [&] {
        return client.net.PlayerObjects().size() == 1 &&
               client.net.PlayerObjects()[0]->IsOwnedHere();
    }));
    kill(pid, SIGTERM);
    EXPECT_TRUE(net::testing::PumpUntil({&client.net}, [&] { return !client.net.IsClient(); }));
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    close(out[0]);
}

}  // namespace
}  // namespace chess
