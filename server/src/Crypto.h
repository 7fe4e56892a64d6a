#pragma once
#include <string>
#include <string_view>

namespace ovreta::server {

// Lower-case hex MD5 of the text: how the desk stores operator passwords.
std::string md5Hex(std::string_view text);
std::string sha256Hex(std::string_view text);
std::string hmacSha256Hex(std::string_view key, std::string_view message);
// PBKDF2-HMAC-SHA256, hex; for the endpoint's own credentials file.
std::string pbkdf2Hex(std::string_view password, std::string_view salt, int iterations);
// Random bytes from the OS CSPRNG, as lower-case hex (2 characters per byte).
std::string randomHex(size_t bytes);
// A password that survives URLs and shells unquoted: letters and digits only.
std::string randomPassword(size_t length = 20);
// Compares without an early exit, so timing tells nothing about where the texts differ.
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace ovreta::server
