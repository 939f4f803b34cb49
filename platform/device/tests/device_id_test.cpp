/*
 * Checks that a device id is made once per folder, is read back unchanged afterwards, and is
 * replaced when its file holds something else. Each loading test works in its own temporary folder
 * and removes it at the end.
 */
#include "platform/device/device_id.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>

#include "platform/log/log.h"

namespace chess {
namespace {

namespace fs = std::filesystem;

// Clears what an earlier run may have left but does not create the folder, so a first load starts
// with nothing there. The process id keeps parallel runs apart.
fs::path TestFolder(const char* name) {
    fs::path folder =
        fs::temp_directory_path() / ("device-id-" + std::to_string(::getpid()) + "-" + name);
    fs::remove_all(folder);
    return folder;
}

TEST(DeviceIdTest, StaysTheSameAcrossLoads) {
    const fs::path folder = TestFolder("stable");
    const std::string first = LoadOrCreateDeviceId(folder);
    EXPECT_TRUE(IsDeviceId(first)) << first;
    // Index 14 opens the third group (8 + 1 + 4 + 1 characters come before it), where a random
    // UUID carries its version, 4.
    EXPECT_EQ(first[14], '4');
    EXPECT_EQ(LoadOrCreateDeviceId(folder), first);
    EXPECT_TRUE(fs::exists(folder / kDeviceIdFileName));
    // Another installation (folder) gets another id.
    const fs::path other = TestFolder("other");
    EXPECT_NE(LoadOrCreateDeviceId(other), first);
    fs::remove_all(folder);
    fs::remove_all(other);
}

TEST(DeviceIdTest, ADamagedFileGetsANewIdThatThenStays) {
    const fs::path folder = TestFolder("damaged");
    fs::create_directories(folder);
    // The temporary stream closes at the end of this statement, so the text is on disk before the
    // load.
    std::ofstream(folder / kDeviceIdFileName) << "not-an-id";
    log::LogCapture capture;
    const std::string id = LoadOrCreateDeviceId(folder);
    EXPECT_TRUE(capture.Contains("Device id file damaged, making a new id"));
    EXPECT_TRUE(IsDeviceId(id));
    EXPECT_EQ(LoadOrCreateDeviceId(folder), id);
    fs::remove_all(folder);
}

TEST(DeviceIdTest, RecognisesOnlyTheLowercaseForm) {
    EXPECT_TRUE(IsDeviceId("0f8fad5b-d9cb-469f-a165-70867728950e"));
    // In order: empty, uppercase, first hyphen moved to the end (still 36 characters), one digit
    // short, and a last character that is not hexadecimal.
    for (const char* bad :
         {"", "0F8FAD5B-D9CB-469F-A165-70867728950E", "0f8fad5bd9cb-469f-a165-70867728950e-",
          "0f8fad5b-d9cb-469f-a165-70867728950", "0f8fad5b-d9cb-469f-a165-70867728950g"})
        EXPECT_FALSE(IsDeviceId(bad)) << bad;
}

}  // namespace
}  // namespace chess
