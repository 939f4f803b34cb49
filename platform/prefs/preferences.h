#pragma once
// Device preferences: a small key/value store kept in one JSON file on the device
// ("isAutoLogin", "isCurrentAccountLinked", "language", ...). Every change is written to disk
// at once, atomically, so a crash never leaves half a file. Values are whole numbers, floats or
// texts; reading a key with another type than it was stored with answers the default.
//
// Usage:
//   Preferences prefs(ConfigDirectory() / kPreferencesFileName);
//   if (prefs.GetInt("isAutoLogin", 1) == 1) { ... }
//   prefs.SetString("language", "ja");
//   std::string language = prefs.GetString("language", "default");

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <variant>

namespace chess {

class Preferences {
  public:
    // Reads the file. A missing file is an empty store; an unreadable or malformed one is
    // logged ("Preferences file unreadable: <path>") and treated as empty.
    explicit Preferences(std::filesystem::path file);

    bool HasKey(std::string_view key) const;
    int GetInt(std::string_view key, int defaultValue) const;
    float GetFloat(std::string_view key, float defaultValue) const;
    std::string GetString(std::string_view key, std::string_view defaultValue) const;

    // Each setter changes the value for this run and writes the file; it answers whether the
    // file was written (a failure is logged and the value still holds until the app quits).
    bool SetInt(std::string_view key, int value);
    bool SetFloat(std::string_view key, float value);
    bool SetString(std::string_view key, std::string_view value);
    bool DeleteKey(std::string_view key);

    const std::filesystem::path& File() const { return file_; }

  private:
    using Value = std::variant<int, float, std::string>;
    bool Write() const;

    std::filesystem::path file_;
    std::map<std::string, Value, std::less<>> values_;
};

}  // namespace chess
