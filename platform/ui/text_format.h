#pragma once
// Small text helpers of the labels and text fields: argument filling and UTF-8 editing.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace chess::ui {

// Replaces "{0}", "{1}", ... with the arguments; a placeholder without an argument stays.
std::string FillArguments(std::string_view text, const std::vector<std::string>& args);

// The number of characters (code points) of UTF-8 text.
size_t Utf8Length(std::string_view text);
// Removes the last character (code point); nothing when empty.
void Utf8PopBack(std::string& text);
// The first `count` characters.
std::string Utf8Prefix(std::string_view text, size_t count);
// Decodes UTF-8 into code points; a malformed byte becomes U+FFFD.
std::vector<char32_t> DecodeUtf8(std::string_view text);
std::string EncodeUtf8(char32_t codePoint);

}  // namespace chess::ui
