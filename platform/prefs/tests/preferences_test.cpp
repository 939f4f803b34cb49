/*
 * Runs the store, the atomic writer and the folder lookup against a real file system and real
 * environment variables. Each PreferencesTest case gets its own folder, and loads a second
 * Preferences from the same path where it needs to see what reached the disk rather than what the
 * first one holds in memory. The ConfigDirectory case changes variables of the whole process, so
 * it puts them back at the end.
 */
#include "platform/prefs/preferences.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "platform/log/log.h"
#include "platform/prefs/atomic_file.h"
#include "platform/prefs/config_directory.h"

namespace chess {
namespace {

namespace fs = std::filesystem;

class PreferencesTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // The process id and the test name keep tests that run side by side out of each other's
        // folder.
        folder_ = fs::temp_directory_path() /
                  ("prefs-test-" + std::to_string(::getpid()) + "-" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder_);
        // Nothing creates "sub" beforehand, so the first write also proves that missing folders
        // are made.
        file_ = folder_ / "sub" / kPreferencesFileName;
    }
    void TearDown() override { fs::remove_all(folder_); }

    static std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
    fs::path file_;
};

TEST_F(PreferencesTest, ValuesSurviveANewLoad) {
    {
        Preferences prefs(file_);
        // No file exists yet, so these reads fall back to the default they are given.
        EXPECT_FALSE(prefs.HasKey("isAutoLogin"));
        EXPECT_EQ(prefs.GetInt("isAutoLogin", 1), 1);
        EXPECT_EQ(prefs.GetInt("isCurrentAccountLinked", 999), 999);
        EXPECT_EQ(prefs.GetString("language", "default"), "default");
        EXPECT_TRUE(prefs.SetInt("isAutoLogin", 0));
        EXPECT_TRUE(prefs.SetInt("isCurrentAccountLinked", -7));
        EXPECT_TRUE(prefs.SetString("language", "zh-CN"));
        EXPECT_TRUE(prefs.SetFloat("volume", 0.25f));
        EXPECT_TRUE(prefs.SetString("name", "Ωmega \"quoted\" \\ 名前"));
        EXPECT_TRUE(prefs.SetInt("gone", 5));
        EXPECT_TRUE(prefs.DeleteKey("gone"));
    }
    // Only the file links this object to the first, so the values below went through JSON and
    // back, including the quotes, the backslash and the non-ASCII letters.
    Preferences again(file_);
    EXPECT_EQ(again.GetInt("isAutoLogin", 1), 0);
    EXPECT_EQ(again.GetInt("isCurrentAccountLinked", 999), -7);
    EXPECT_EQ(again.GetString("language", "default"), "zh-CN");
    EXPECT_FLOAT_EQ(again.GetFloat("volume", 1.0f), 0.25f);
    EXPECT_EQ(again.GetString("name", ""), "Ωmega \"quoted\" \\ 名前");
    EXPECT_FALSE(again.HasKey("gone"));
}

TEST_F(PreferencesTest, AKeyReadAsAnotherTypeAnswersTheDefault) {
    Preferences prefs(file_);
    prefs.SetString("language", "ja");
    prefs.SetInt("isAutoLogin", 1);
    EXPECT_EQ(prefs.GetInt("language", 42), 42);
    EXPECT_EQ(prefs.GetString("isAutoLogin", "x"), "x");
    EXPECT_FLOAT_EQ(prefs.GetFloat("isAutoLogin", 0.5f), 0.5f);
}

TEST_F(PreferencesTest, MalformedFilesAreLoggedAndReadAsEmpty) {
    // The first text fails to parse and the second is no object; the other three are objects whose
    // value is an array, a boolean or a number too large for int.
    const char* contents[] = {"{not json", "[1, 2]", "{\"a\": [1]}", "{\"a\": true}",
                              "{\"a\": 99999999999}"};
    for (const char* content : contents) {
        SCOPED_TRACE(content);
        ASSERT_TRUE(WriteFileAtomically(file_, content));
        // Opened before the load, since the constructor is what logs.
        log::LogCapture capture;
        Preferences prefs(file_);
        EXPECT_TRUE(capture.Contains("Preferences file unreadable: " + file_.string()));
        EXPECT_FALSE(prefs.HasKey("a"));
        // The next change replaces the damaged file with a good one.
        EXPECT_TRUE(prefs.SetInt("b", 2));
        EXPECT_EQ(Preferences(file_).GetInt("b", 0), 2);
    }
}

TEST_F(PreferencesTest, WritesReplaceTheFileInsteadOfRewritingIt) {
    Preferences prefs(file_);
    ASSERT_TRUE(prefs.SetString("language", "fr"));
    const std::string before = Read(file_);
    // A second name for the old file: an in-place rewrite would change what it shows.
    const fs::path oldVersion = folder_ / "old";
    // Both names now share one inode. The rename gives file_ a new inode, so the old name keeps
    // showing the old text.
    fs::create_hard_link(file_, oldVersion);
    ASSERT_TRUE(prefs.SetString("language", "de"));
    EXPECT_EQ(Read(oldVersion), before);
    EXPECT_EQ(Preferences(file_).GetString("language", ""), "de");
    EXPECT_FALSE(fs::exists(fs::path(file_.string() + ".tmp")));
    struct stat status {};
    ASSERT_EQ(::stat(file_.c_str(), &status), 0);
    // The mode comes from the 0600 passed to open, and the rename carries it over.
    EXPECT_EQ(status.st_mode & 0777, 0600u);
}

TEST_F(PreferencesTest, AFailedWriteKeepsTheOldFileAndTheValueForThisRun) {
    Preferences prefs(file_);
    ASSERT_TRUE(prefs.SetString("language", "it"));
    // A folder where the temporary file must go makes the write fail at its first step.
    fs::create_directory(file_.string() + ".tmp");
    log::LogCapture capture;
    EXPECT_FALSE(prefs.SetString("language", "ko"));
    EXPECT_TRUE(capture.Contains("Could not write file: " + file_.string()));
    // The setter changes the map before it writes, so this object answers "ko" while a fresh load
    // still finds "it".
    EXPECT_EQ(prefs.GetString("language", ""), "ko");
    EXPECT_EQ(Preferences(file_).GetString("language", ""), "it");
}

TEST(ConfigDirectoryTest, FollowsXdgConfigHomeThenHome) {
    const char* savedXdg = std::getenv("XDG_CONFIG_HOME");
    const char* savedHome = std::getenv("HOME");
    // Copied into strings because setenv may invalidate what getenv returned.
    const std::string xdg = savedXdg ? savedXdg : "";
    const std::string home = savedHome ? savedHome : "";

    ::setenv("XDG_CONFIG_HOME", "/x/config", 1);
    EXPECT_EQ(ConfigDirectory(), fs::path("/x/config/chess-variant"));
    ::setenv("XDG_CONFIG_HOME", "relative/ignored", 1);
    ::setenv("HOME", "/home/player", 1);
    EXPECT_EQ(ConfigDirectory(), fs::path("/home/player/.config/chess-variant"));
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(ConfigDirectory(), fs::path("/home/player/.config/chess-variant"));

    // No else is needed here: XDG_CONFIG_HOME is already unset at this point.
    if (savedXdg)
        ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
    if (savedHome)
        ::setenv("HOME", home.c_str(), 1);
    else
        ::unsetenv("HOME");
}

}  // namespace
}  // namespace chess
