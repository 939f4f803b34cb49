#pragma once
// A fresh, empty database for a test run on one kind of database, named by the test's
// parameter: "sqlite" (a file in a folder of its own, removed with this object) or
// "postgresql" (a new database of the shared test cluster, dropped with this object).

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "backend/store/tests/pg_cluster.h"

namespace chess::test {

class TestDatabase {
  public:
    // The SQLite folder is named by `folderPrefix`, the process and the running test.
    TestDatabase(const std::string& kind, const std::string& folderPrefix,
                 const std::string& fileName) {
        if (kind == "sqlite") {
            // A parameterised test's name ends in "/N"; one folder level keeps the removal whole.
            std::string test = ::testing::UnitTest::GetInstance()->current_test_info()->name();
            std::replace(test.begin(), test.end(), '/', '-');
            dir_ = std::filesystem::temp_directory_path() /
                   (folderPrefix + std::to_string(getpid()) + "-" + test);
            std::filesystem::remove_all(dir_);
            std::filesystem::create_directories(dir_);
            url_ = "sqlite:" + (dir_ / fileName).string();
        } else {
            url_ = PgCluster::Shared().NewDatabase();
        }
    }
    ~TestDatabase() {
        if (!dir_.empty()) {
            std::filesystem::remove_all(dir_);
            return;
        }
        // The run's cluster serves every test: each leaves no database behind.
        try {
            PgCluster::Shared().DropDatabase(url_);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what();
        }
    }
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    const std::string& Url() const { return url_; }

  private:
    std::filesystem::path dir_;
    std::string url_;
};

}  // namespace chess::test
