#pragma once
// What the menu's loader tests share: a real chess-backend on loopback serving balance tables
// from a folder the test writes, the game's content, and a frame loop that runs until an
// answer has come.

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "data/assets_path.h"
#include "data/game_data.h"
#include "data/game_data_loader.h"
#include "platform/backend/backend_client.h"
#include "platform/backend/tests/backend_process.h"
#include "platform/schedule/clock.h"
#include "platform/schedule/scheduler.h"

namespace chess::test {

// A fresh balance folder with the seven shipped tables, removed at the end.
class BalanceFolder {
  public:
    BalanceFolder() {
        char pattern[] = "/tmp/chess-menu-balance-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("cannot make a temporary folder");
        dir_ = pattern;
        for (const auto& entry : std::filesystem::directory_iterator(AssetsDirectory() / "balance"))
            std::filesystem::copy_file(entry.path(), dir_ / entry.path().filename());
    }
    ~BalanceFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir_, ignored);
    }
    const std::filesystem::path& Path() const { return dir_; }
    // Replaces what the backend serves for this sheet id (it reads the file on every request).
    void Write(const std::string& sheetId, const std::string& text) const {
        std::ofstream(dir_ / (sheetId + ".csv"), std::ios::binary | std::ios::trunc) << text;
    }

  private:
    std::filesystem::path dir_;
};

inline std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the scheduler's frames until `done` answers true or 30 s have passed (a stuck backend
// fails the test instead of hanging it); answers whether it came.
inline bool RunFramesUntil(Scheduler& scheduler, const std::function<bool()>& done) {
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (!done()) {
        if (std::chrono::steady_clock::now() > giveUp)
            return false;
        scheduler.RunFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Makes one request through `start(onSuccess, onError)` and runs frames until its answer has
// come; answers the error report, empty on success ("no answer" after 30 s).
template <typename Start>
std::string AwaitAnswer(Scheduler& scheduler, Start start) {
    bool done = false;
    std::string error;
    start([&](auto&&...) { done = true; },
          [&](const BackendError& e) {
              error = e.GenerateErrorReport();
              done = true;
          });
    return RunFramesUntil(scheduler, [&] { return done; }) ? error : "no answer";
}

// The account's stored texts, read with a client that holds the developer secret key; a
// failed read fails the test.
inline BackendClient::UserDataMap StoredUserTexts(Scheduler& scheduler, BackendClient& server,
                                                  const std::string& accountId) {
    BackendClient::UserDataMap texts;
    bool done = false;
    server.ServerGetUserData(
        accountId, {},
        [&](const BackendClient::UserDataMap& m) {
            texts = m;
            done = true;
        },
        [&](const BackendError& e) {
            ADD_FAILURE() << e.GenerateErrorReport();
            done = true;
        });
    EXPECT_TRUE(RunFramesUntil(scheduler, [&] { return done; }));
    return texts;
}

}  // namespace chess::test
