#pragma once
// Strict reading of the game's asset files. A JsonNode is one value of a parsed file together
// with the file's name and the value's field path, so that every complaint names both:
// "data/pieces.json: pieces[3].pieceNameKey: must be a non-empty text". The loader throws
// AssetError inside itself and turns it into its one message at its edge.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "data/enums.h"

namespace chess {

class AssetError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

class JsonNode {
  public:
    JsonNode(const nlohmann::ordered_json& json, std::string file, std::string path);

    const std::string& file() const { return file_; }
    const std::string& path() const { return path_; }

    [[noreturn]] void Fail(std::string_view what) const;

    // Objects. Member() requires the member; ExpectOnly() refuses members not in the list.
    JsonNode Member(std::string_view name) const;
    std::optional<JsonNode> OptionalMember(std::string_view name) const;
    void ExpectOnly(std::initializer_list<std::string_view> names) const;
    std::vector<std::pair<std::string, JsonNode>> Entries() const;  // in file order

    std::vector<JsonNode> Elements() const;  // arrays
    bool IsNull() const { return json_->is_null(); }

    std::string Text() const;
    std::string NonEmptyText() const;
    int Int() const;
    int IntAtLeast(int lowest) const;
    double Number() const;
    bool Bool() const;

    // An enumeration value written as its name.
    template <typename E>
    E Enum() const {
        std::string name = Text();
        if (auto value = FromName<E>(name))
            return *value;
        Fail("\"" + name + "\" is not a known name");
    }

  private:
    const nlohmann::ordered_json* json_;
    std::string file_;
    std::string path_;
};

// Reads and parses assetsDir/relativeName; a missing file, invalid JSON or a member name that
// occurs twice in one object is an AssetError.
nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& assetsDir,
                                    const std::string& relativeName);

}  // namespace chess
