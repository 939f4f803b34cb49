#pragma once
// A stable id for this installation, the app's device id for the device sign-in: 128 random
// bits written as a lowercase UUID, made on first use and kept in "<folder>/device-id". Later
// loads answer the same id; a damaged file is replaced by a new id (and logged).
//
// Usage:
//   const std::string deviceId = LoadOrCreateDeviceId(ConfigDirectory());

#include <filesystem>
#include <string>
#include <string_view>

namespace chess {

inline constexpr const char* kDeviceIdFileName = "device-id";

// Never fails: when the file cannot be written the new id still serves this run, and
// "Device id not saved" is logged.
std::string LoadOrCreateDeviceId(const std::filesystem::path& folder);

// True for the 36-character lowercase form 8-4-4-4-12 of hexadecimal digits.
bool IsDeviceId(std::string_view text);

}  // namespace chess
