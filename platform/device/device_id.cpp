/*
 * Reads the installation's id from its file and accepts it only if it passes the same form check
 * that callers can use. Otherwise it draws 16 random bytes, formats them as a UUID and writes them
 * back. Problems with the file are logged and never reach the caller, who gets a usable id either
 * way.
 */
#include "platform/device/device_id.h"

#include <array>
#include <cstdint>
#include <fstream>
#include <random>

#include "platform/log/log.h"
#include "platform/prefs/atomic_file.h"

namespace chess {

namespace {

// The operating system's random source (not a seeded generator): the id works as a sign-in
// credential, so it must not be guessable.
std::string NewDeviceId() {
    std::random_device source;
    std::array<uint8_t, 16> bytes{};
    for (size_t i = 0; i < bytes.size(); i += 4) {
        const uint32_t word = source();
        for (size_t k = 0; k < 4; ++k)
            bytes[i + k] = static_cast<uint8_t>(word >> (8 * k));
    }
    bytes[6] = static_cast<uint8_t>((bytes[6] & 0x0F) | 0x40);  // version 4
    bytes[8] = static_cast<uint8_t>((bytes[8] & 0x3F) | 0x80);  // RFC 4122 variant
    constexpr char kHex[] = "0123456789abcdef";
    std::string id;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // Two digits per byte, so dashes before bytes 4, 6, 8 and 10 give the groups 8-4-4-4-12.
        if (i == 4 || i == 6 || i == 8 || i == 10)
            id += '-';
        id += kHex[bytes[i] >> 4];
        id += kHex[bytes[i] & 0x0F];
    }
    return id;
}

}  // namespace

bool IsDeviceId(std::string_view text) {
    if (text.size() != 36)
        return false;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? c != '-' : !((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')))
            return false;
    }
    return true;
}

std::string LoadOrCreateDeviceId(const std::filesystem::path& folder) {
    const std::filesystem::path file = folder / kDeviceIdFileName;
    std::error_code error;
    if (std::filesystem::exists(file, error)) {
        std::ifstream in(file, std::ios::binary);
        // A good file has 37 bytes, the id and a newline. The larger buffer lets overlong content
        // show up and fail the length check.
        std::string text(64, '\0');
        in.read(text.data(), static_cast<std::streamsize>(text.size()));
        text.resize(static_cast<size_t>(in.gcount()));
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (IsDeviceId(text))
            return text;
        log::Debug("Device id file damaged, making a new id");
    }
    std::string id = NewDeviceId();
    if (!WriteFileAtomically(file, id + "\n"))
        log::Debug("Device id not saved");
    return id;
}

}  // namespace chess
