#pragma once

#include "core/safe_json.h"

#include <nlohmann/json.hpp>

#include <optional>
#include <string>

namespace halvex::backend {

using Json = nlohmann::ordered_json;

// HS256 JSON web tokens.
std::string signJwt(const Json& claims, const std::string& secret);

enum class JwtError { None, Malformed, BadSignature, Expired };
struct JwtResult {
    JwtError error = JwtError::Malformed;
    Json claims;
};
// Verifies signature and expiry (now in seconds since the epoch).
JwtResult verifyJwt(const std::string& token, const std::string& secret, long long now);

}  // namespace halvex::backend
