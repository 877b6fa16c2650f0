/*
 * Signs claims as three base64url parts joined by dots and checks such tokens again, using
 * HMAC-SHA256 over the first two parts.
 */
#include "jwt.h"

#include "crypto.h"

namespace halvex::backend {

std::string signJwt(const Json& claims, const std::string& secret) {
    const std::string header = base64UrlEncode(R"({"alg":"HS256","typ":"JWT"})");
    const std::string payload = base64UrlEncode(claims.dump());
    const std::string input = header + '.' + payload;
    return input + '.' + base64UrlEncode(hmacSha256(secret, input));
}

JwtResult verifyJwt(const std::string& token, const std::string& secret, long long now) {
    // The result starts as Malformed, so each plain return below reports that.
    JwtResult r;
    const auto first = token.find('.');
    const auto second = first == std::string::npos ? std::string::npos : token.find('.', first + 1);
    if (second == std::string::npos || token.find('.', second + 1) != std::string::npos) return r;
    std::string headerText, payloadText, signature;
    if (!base64UrlDecode(std::string_view(token).substr(0, first), headerText)) return r;
    // For "ab.cde.f" first is 2 and second is 6, so the payload is the 3 characters from index 3.
    if (!base64UrlDecode(std::string_view(token).substr(first + 1, second - first - 1), payloadText)) return r;
    if (!base64UrlDecode(std::string_view(token).substr(second + 1), signature)) return r;
    const Json header = parseJsonLimited<Json>(headerText, 4096);
    if (!header.is_object() || header.value("alg", "") != "HS256") return r;
    // The HMAC covers the encoded text as received; re-encoding the parsed JSON could change its
    // bytes. Claims are parsed only after it matches.
    const std::string expected = hmacSha256(secret, std::string_view(token).substr(0, second));
    if (!constantTimeEquals(expected, signature)) {
        r.error = JwtError::BadSignature;
        return r;
    }
    Json claims = parseJsonLimited<Json>(payloadText, 64 * 1024);
    if (!claims.is_object()) return r;
    // A token ends at its exp second: with now 100, exp 100 is Expired and 101 passes. No exp
    // means no expiry.
    if (claims.contains("exp") && (!claims["exp"].is_number() || claims["exp"].get<double>() <= double(now))) {
        r.error = JwtError::Expired;
        return r;
    }
    r.error = JwtError::None;
    r.claims = std::move(claims);
    return r;
}

}  // namespace halvex::backend
