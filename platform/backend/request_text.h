#pragma once
// The texts the backend client puts into its requests: percent-encoded path and query parts,
// and JSON bodies.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

namespace chess::request_text {

// Every byte outside the unreserved set of a URL percent-encoded.
std::string UrlEncode(const std::string& text);
// The names percent-encoded and joined by commas.
std::string JoinEncoded(const std::vector<std::string>& names);
// A JSON body; text that is not UTF-8 is replaced rather than thrown on.
std::string Body(const nlohmann::json& body);

}  // namespace chess::request_text
