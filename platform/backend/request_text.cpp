/*
 * Builds the text parts of a request: percent-encoded URL values, comma-joined lists of them and
 * JSON bodies.
 */
#include "platform/backend/request_text.h"

namespace chess::request_text {

std::string UrlEncode(const std::string& text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            // The two hex digits are the byte's high and low four bits, so a space (0x20) becomes
            // "%20".
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

std::string JoinEncoded(const std::vector<std::string>& names) {
    std::string out;
    for (const auto& name : names) {
        if (!out.empty())
            out += ',';
        // A comma inside a name becomes "%2C", so it cannot pass for a separator.
        out += UrlEncode(name);
    }
    return out;
}

std::string Body(const nlohmann::json& body) {
    // Invalid UTF-8 is replaced with U+FFFD; by default dump would throw.
    return body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace chess::request_text
