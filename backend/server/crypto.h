#pragma once

#include <string>
#include <string_view>

namespace halvex::backend {

std::string base64UrlEncode(std::string_view bytes);
// Decodes with or without padding; false on characters outside the alphabet.
bool base64UrlDecode(std::string_view text, std::string& out);
std::string sha256(std::string_view bytes);       // raw digest
std::string sha256Hex(std::string_view bytes);    // lower-case hex
std::string hmacSha256(std::string_view key, std::string_view bytes);
std::string randomBytes(std::size_t n);
std::string randomHex(std::size_t bytes);
std::string randomDigits(int count);
std::string randomUuid();
bool constantTimeEquals(std::string_view a, std::string_view b);

}  // namespace halvex::backend
