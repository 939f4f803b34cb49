/*
 * Turns a filter such as `string_key1 eq 'a' and string_key2 eq 'b'` into a list of conditions,
 * reading left to right with one cursor. A word that does not match leaves the cursor before it,
 * so the parser can try another word at the same place. The first misfit ends the parse with a
 * message in `error` and no conditions, and an empty filter is a misfit too.
 */
#include "backend/lobbies/lobby_filter.h"

#include <cctype>

namespace chess::backend {

namespace {

// A cursor over the filter text; each step answers false when the text does not fit.
class Reader {
  public:
    explicit Reader(std::string_view text) : text_(text) {}

    bool AtEnd() {
        SkipSpaces();
        return at_ == text_.size();
    }

    // A whole word: the letters, digits and "_" up to the next other character.
    bool Word(std::string_view word) {
        // Comparing the whole run of characters keeps "string_key12" from passing as
        // "string_key1". A quote ends the run, so "eq'a'" needs no space.
        SkipSpaces();
        size_t end = at_;
        // The cast matters: std::isalnum is undefined for negative char values, which bytes above
        // 127 can be.
        while (end < text_.size() &&
               (std::isalnum(static_cast<unsigned char>(text_[end])) || text_[end] == '_')) {
            ++end;
        }
        if (text_.substr(at_, end - at_) != word)
            return false;
        at_ = end;
        return true;
    }

    // Reads a quoted text into `out`. On a missing closing quote the cursor has moved and `out`
    // holds a part, so the caller has to stop.
    bool Text(std::string& out) {
        SkipSpaces();
        if (at_ >= text_.size() || text_[at_] != '\'')
            return false;
        ++at_;
        out.clear();
        while (at_ < text_.size()) {
            const char c = text_[at_++];
            if (c != '\'') {
                out += c;
                continue;
            }
            // Two quotes in a row stand for one: 'it''s' gives it's, while a single quote ends the
            // text.
            if (at_ < text_.size() && text_[at_] == '\'') {
                out += '\'';
                ++at_;
                continue;
            }
            return true;
        }
        return false;  // no closing quote
    }

  private:
    // Line breaks are not skipped, so one between words fails the parse.
    void SkipSpaces() {
        while (at_ < text_.size() && (text_[at_] == ' ' || text_[at_] == '\t'))
            ++at_;
    }

    std::string_view text_;
    size_t at_ = 0;
};

}  // namespace

std::optional<std::vector<LobbyCondition>> ParseLobbyFilter(std::string_view text,
                                                            std::string& error) {
    if (text.size() > kLobbyFilterMax) {
        error = "the filter is too long";
        return std::nullopt;
    }
    Reader reader(text);
    std::vector<LobbyCondition> conditions;
    do {
        LobbyCondition condition{LobbyKey::StringKey1, {}};
        if (reader.Word("string_key1")) {
            condition.key = LobbyKey::StringKey1;
        } else if (reader.Word("string_key2")) {
            condition.key = LobbyKey::StringKey2;
        } else {
            error = "expected string_key1 or string_key2";
            return std::nullopt;
        }
        if (!reader.Word("eq")) {
            error = "expected eq";
            return std::nullopt;
        }
        if (!reader.Text(condition.value)) {
            error = "expected a quoted text";
            return std::nullopt;
        }
        conditions.push_back(std::move(condition));
        // Checked after the push, so exactly kLobbyConditionsMax comparisons still pass.
        if (conditions.size() > kLobbyConditionsMax) {
            error = "too many comparisons";
            return std::nullopt;
        }
    } while (reader.Word("and"));
    // Catches leftovers after a complete comparison, such as "or" in place of "and".
    if (!reader.AtEnd()) {
        error = "expected and or the end of the filter";
        return std::nullopt;
    }
    return conditions;
}

}  // namespace chess::backend
