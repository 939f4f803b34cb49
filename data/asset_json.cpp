/*
 * Reads a JSON file into an ordered document and gives type-checked access to its values.
 * ReadJsonFile parses the text and refuses repeated member names; a JsonNode over the result then
 * leads to child nodes, each carrying the file name and a longer field path. A refusal throws an
 * AssetError that names the file, the place and the problem. Nodes point into the document and do
 * not own it, so the document must outlive them and stay unchanged while they are used.
 */
#include "data/asset_json.h"

#include <algorithm>
#include <fstream>
#include <limits>
#include <set>
#include <sstream>

namespace chess {

namespace {

// Words the actual type so that it fits after "must be ..., not". The default branch covers the
// signed, unsigned and floating number types alike.
std::string Describe(const nlohmann::ordered_json& json) {
    switch (json.type()) {
        case nlohmann::ordered_json::value_t::null:
            return "null";
        case nlohmann::ordered_json::value_t::object:
            return "an object";
        case nlohmann::ordered_json::value_t::array:
            return "a list";
        case nlohmann::ordered_json::value_t::string:
            return "a text";
        case nlohmann::ordered_json::value_t::boolean:
            return "true or false";
        default:
            return "a number";
    }
}

// An empty parent is the document itself, so its members get no leading point: "" and "a" give
// "a", then "a" and "b" give "a.b".
std::string ChildPath(const std::string& parent, std::string_view name) {
    if (parent.empty())
        return std::string(name);
    return parent + "." + std::string(name);
}

// Line and column (both from 1) of a byte offset, for parse errors.
std::pair<size_t, size_t> LineAndColumn(const std::string& text, size_t offset) {
    // An error at the end of the text can point past the last byte, so the offset is clamped
    // before the loop indexes with it.
    offset = std::min(offset, text.size());
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset; ++i) {
        if (text[i] == '\n') {
            ++line;
            column = 1;
        } else {
            ++column;
        }
    }
    return {line, column};
}

}  // namespace

// Keeps the address of the value, so passing a temporary would leave the node dangling.
JsonNode::JsonNode(const nlohmann::ordered_json& json, std::string file, std::string path)
    : json_(&json), file_(std::move(file)), path_(std::move(path)) {}

// Always throws, and callers rely on that: the checks below go straight on to the conversion, and
// Member has no return after its last call.
void JsonNode::Fail(std::string_view what) const {
    throw AssetError(file_ + ": " + (path_.empty() ? "(document)" : path_) + ": " +
                     std::string(what));
}

JsonNode JsonNode::Member(std::string_view name) const {
    if (auto member = OptionalMember(name))
        return *member;
    // Reported at the path of this object, since the absent member has no node of its own.
    Fail("the member \"" + std::string(name) + "\" is missing");
}

// An empty result means just that the name is absent. A member that is present but null comes back
// as a node, and the typed readers then refuse it.
std::optional<JsonNode> JsonNode::OptionalMember(std::string_view name) const {
    if (!json_->is_object())
        Fail("must be an object, not " + Describe(*json_));
    auto it = json_->find(std::string(name));
    if (it == json_->end())
        return std::nullopt;
    return JsonNode(*it, file_, ChildPath(path_, name));
}

// Stops at the first unknown member in file order and names that member's own path. It doesn't
// notice missing names; Member does that.
void JsonNode::ExpectOnly(std::initializer_list<std::string_view> names) const {
    if (!json_->is_object())
        Fail("must be an object, not " + Describe(*json_));
    for (const auto& [key, value] : json_->items()) {
        if (std::find(names.begin(), names.end(), key) == names.end())
            JsonNode(value, file_, ChildPath(path_, key)).Fail("is not a known member");
    }
}

// The ordered document keeps the members in the order of the file, and so does this list.
std::vector<std::pair<std::string, JsonNode>> JsonNode::Entries() const {
    if (!json_->is_object())
        Fail("must be an object, not " + Describe(*json_));
    std::vector<std::pair<std::string, JsonNode>> entries;
    for (const auto& [key, value] : json_->items())
        entries.emplace_back(key, JsonNode(value, file_, ChildPath(path_, key)));
    return entries;
}

std::vector<JsonNode> JsonNode::Elements() const {
    if (!json_->is_array())
        Fail("must be a list, not " + Describe(*json_));
    std::vector<JsonNode> elements;
    // Indexes count from 0 and follow the path without a point, as in "a[0]".
    for (size_t i = 0; i < json_->size(); ++i)
        elements.emplace_back((*json_)[i], file_, path_ + "[" + std::to_string(i) + "]");
    return elements;
}

std::string JsonNode::Text() const {
    if (!json_->is_string())
        Fail("must be a text, not " + Describe(*json_));
    return json_->get<std::string>();
}

std::string JsonNode::NonEmptyText() const {
    std::string text = Text();
    // Just a text of length zero is refused; one of spaces passes.
    if (text.empty())
        Fail("must not be empty");
    return text;
}

int JsonNode::Int() const {
    // A value written as 2.0 is stored as a floating number and is refused here, even though it is
    // whole.
    if (!json_->is_number_integer())
        Fail("must be a whole number, not " + Describe(*json_));
    // The parser stores whole numbers without a minus sign as unsigned. They are compared as
    // uint64_t, because converting a huge one to a signed type first could turn it negative and
    // let it slip past the upper limit. 3000000000 exceeds 2147483647 and fails here.
    if (json_->is_number_unsigned()) {
        if (json_->get<uint64_t>() > static_cast<uint64_t>(std::numeric_limits<int>::max()))
            Fail("is too large");
        return static_cast<int>(json_->get<uint64_t>());
    }
    int64_t value = json_->get<int64_t>();
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        Fail("is out of range");
    return static_cast<int>(value);
}

int JsonNode::IntAtLeast(int lowest) const {
    int value = Int();
    if (value < lowest)
        Fail("must be at least " + std::to_string(lowest));
    return value;
}

// Accepts whole numbers too; beyond 2^53 a double can no longer hold each of them exactly.
double JsonNode::Number() const {
    if (!json_->is_number())
        Fail("must be a number, not " + Describe(*json_));
    return json_->get<double>();
}

bool JsonNode::Bool() const {
    if (!json_->is_boolean())
        Fail("must be true or false, not " + Describe(*json_));
    return json_->get<bool>();
}

nlohmann::ordered_json ReadJsonFile(const std::filesystem::path& assetsDir,
                                    const std::string& relativeName) {
    // Binary mode keeps the line ends as they are in the file, so the parser's byte offsets match
    // its bytes.
    std::ifstream in(assetsDir / relativeName, std::ios::binary);
    if (!in)
        throw AssetError(relativeName + ": (file): cannot be read");
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();

    // The parser keeps the last of two equal member names silently; the callback follows the
    // open objects and lists (with their field paths) so that a repeated name is refused.
    struct Open {
        bool isList = false;
        std::string path;
        std::set<std::string> names;
        std::string currentName;
        size_t nextIndex = 0;
    };
    std::vector<Open> open;
    // Holds the first repeated name until parsing is over, so a syntax error anywhere in the text
    // is reported in preference to it.
    std::optional<std::string> repeated;
    // Inside a list each call also moves on to the next index, so it must run exactly once for
    // each value.
    auto pathOfNextValue = [&open]() -> std::string {
        if (open.empty())
            return "";
        Open& parent = open.back();
        if (parent.isList)
            return parent.path + "[" + std::to_string(parent.nextIndex++) + "]";
        return ChildPath(parent.path, parent.currentName);
    };
    auto callback = [&](int, nlohmann::ordered_json::parse_event_t event,
                        nlohmann::ordered_json& parsed) {
        using Event = nlohmann::ordered_json::parse_event_t;
        switch (event) {
            case Event::object_start:
            case Event::array_start: {
                // Worked out before the push, while the last entry is still the parent and not the
                // new object or list itself.
                std::string path = pathOfNextValue();
                open.push_back(Open{event == Event::array_start, std::move(path), {}, {}, 0});
                break;
            }
            case Event::object_end:
            case Event::array_end:
                if (!open.empty())
                    open.pop_back();
                break;
            case Event::key:
                if (!open.empty()) {
                    Open& object = open.back();
                    // The key arrives before its value, so the name is kept here for the path of
                    // an object or list that may follow.
                    object.currentName = parsed.get<std::string>();
                    // The insertion comes first in the condition, so names are recorded even after
                    // a repeat was found, and a later repeat doesn't replace the first.
                    if (!object.names.insert(object.currentName).second && !repeated)
                        repeated = ChildPath(object.path, object.currentName);
                }
                break;
            case Event::value:
                // Called for its counting alone; the path is dropped. In [5, {"a": 1, "a": 2}] the
                // 5 moves the index to 1, so the repeat is reported as [1].a and not [0].a.
                pathOfNextValue();
                break;
        }
        // True keeps the value; false would make the parser drop it from the document.
        return true;
    };
    try {
        nlohmann::ordered_json json = nlohmann::ordered_json::parse(text, callback);
        if (repeated)
            throw AssetError(relativeName + ": " + *repeated + ": the member name occurs twice");
        return json;
    } catch (const nlohmann::ordered_json::parse_error& error) {
        // The parser counts bytes from 1 while LineAndColumn takes an offset from 0. The test for
        // 0 keeps the unsigned subtraction from wrapping round to a huge offset.
        auto [line, column] = LineAndColumn(text, error.byte == 0 ? 0 : error.byte - 1);
        throw AssetError(relativeName + ": (line " + std::to_string(line) + ", column " +
                         std::to_string(column) + "): not valid JSON");
    }
}

}  // namespace chess
