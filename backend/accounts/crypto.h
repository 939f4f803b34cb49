#pragma once
// The secrets of the backend: password hashes (argon2id), session and reset tokens (256 random
// bits, stored only as their hash), account ids, and the constant-time comparison of the
// developer secret key.

#include <string>
#include <string_view>

namespace chess::backend {

// argon2id at libsodium's interactive cost, in its self-describing text form.
std::string HashPassword(std::string_view password);
bool VerifyPassword(const std::string& hash, std::string_view password);

// 32 random bytes as 64 lower-case hexadecimal digits.
std::string NewToken();
// The SHA-256 of a token, as hexadecimal: what the store keeps instead of the token.
std::string TokenHash(std::string_view token);

// 16 upper-case hexadecimal digits from 64 random bits: account and entity ids.
std::string NewId();

// Compares in time that depends on neither text's content, nor on where they first differ.
bool SecretEquals(std::string_view a, std::string_view b);

}  // namespace chess::backend
