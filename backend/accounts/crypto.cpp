/*
 * Makes and checks the backend's secrets as text, leaving the cryptography to libsodium. Each
 * public function calls EnsureSodium first, so callers need no start-up step. Passwords get the
 * slow, memory-hungry hash and hold a HashSlot while it runs; random tokens are too long to guess,
 * so one fast SHA-256 is enough for them. Failures to start the library or to hash are thrown,
 * while a wrong password or secret is just false.
 */
#include "backend/accounts/crypto.h"

#include <sodium.h>

#include <algorithm>
#include <array>
#include <semaphore>
#include <stdexcept>
#include <thread>

namespace chess::backend {

namespace {

void EnsureSodium() {
    // The static runs sodium_init once, even with several threads arriving together. It returns 1
    // when the library was already started, hence >= 0.
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw std::runtime_error("libsodium cannot start");
}

std::string Hex(const unsigned char* bytes, size_t size, bool upper) {
    static constexpr char kLower[] = "0123456789abcdef";
    static constexpr char kUpper[] = "0123456789ABCDEF";
    const char* digits = upper ? kUpper : kLower;
    std::string out(size * 2, '0');
    for (size_t i = 0; i < size; ++i) {
        // High half first: the byte 0xAF becomes "af", or "AF" in upper case.
        out[2 * i] = digits[bytes[i] >> 4];
        out[2 * i + 1] = digits[bytes[i] & 15];
    }
    return out;
}

// Each argon2id run takes 64 MiB; this many at once at most, so a burst of sign-ins waits
// instead of taking the machine's memory.
std::counting_semaphore<>& HashSlots() {
    // hardware_concurrency may return 0 when it cannot tell, so there are at least two slots.
    static std::counting_semaphore<> slots(std::max<std::ptrdiff_t>(
        2, static_cast<std::ptrdiff_t>(std::thread::hardware_concurrency())));
    return slots;
}

// Tied to scope so the slot is given back even when hashing throws; a lost slot would shrink the
// limit for the life of the process.
struct HashSlot {
    HashSlot() { HashSlots().acquire(); }
    ~HashSlot() { HashSlots().release(); }
};

}  // namespace

std::string HashPassword(std::string_view password) {
    EnsureSodium();
    std::array<char, crypto_pwhash_STRBYTES> out{};
    const HashSlot slot;
    if (crypto_pwhash_str(out.data(), password.data(), password.size(),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0) {
        throw std::runtime_error("Password hashing ran out of memory");
    }
    // The buffer is padded with zeros, so the string is built up to the first one.
    return std::string(out.data());
}

bool VerifyPassword(const std::string& hash, std::string_view password) {
    EnsureSodium();
    const HashSlot slot;
    // Salt and cost are read from the hash itself, so hashes made at another cost still verify.
    return crypto_pwhash_str_verify(hash.c_str(), password.data(), password.size()) == 0;
}

std::string NewToken() {
    EnsureSodium();
    std::array<unsigned char, 32> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size(), false);
}

// Unsalted, so that the same token gives the same hash each time and can be looked up by it.
std::string TokenHash(std::string_view token) {
    EnsureSodium();
    std::array<unsigned char, crypto_hash_sha256_BYTES> digest{};
    crypto_hash_sha256(digest.data(), reinterpret_cast<const unsigned char*>(token.data()),
                       token.size());
    return Hex(digest.data(), digest.size(), false);
}

std::string NewId() {
    EnsureSodium();
    std::array<unsigned char, 8> bytes{};
    randombytes_buf(bytes.data(), bytes.size());
    return Hex(bytes.data(), bytes.size(), true);
}

bool SecretEquals(std::string_view a, std::string_view b) {
    EnsureSodium();
    // Hashing first gives two equal-length digests, so not even the length leaks.
    std::array<unsigned char, crypto_generichash_BYTES> da{}, db{};
    crypto_generichash(da.data(), da.size(), reinterpret_cast<const unsigned char*>(a.data()),
                       a.size(), nullptr, 0);
    crypto_generichash(db.data(), db.size(), reinterpret_cast<const unsigned char*>(b.data()),
                       b.size(), nullptr, 0);
    return sodium_memcmp(da.data(), db.data(), da.size()) == 0;
}

}  // namespace chess::backend
