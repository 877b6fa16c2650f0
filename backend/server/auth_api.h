#pragma once

#include "http_types.h"
#include "pg.h"
#include "settings.h"

#include <optional>
#include <string>

namespace halvex::backend {

// /auth/v1: e-mail and password accounts, mail links and one-time codes (written to the outbox, never
// delivered), the PKCE code exchange, rotating refresh tokens and HS256 access tokens. Passwords are
// bcrypt hashes (pgcrypto); link tokens, codes, auth codes and refresh tokens are stored as SHA-256
// hashes. Errors are {"code": <status>, "error_code", "msg"}.
class AuthApi {
public:
    AuthApi(Pg& pg, const Settings& settings, std::string publicUrl)
        : m_pg(pg), m_settings(settings), m_publicUrl(std::move(publicUrl)) {}

    // path: the part after /auth/v1/ ("token", "verify", "admin/users"). serviceCaller: the request
    // carries the service key.
    Response handle(const Request& request, const std::string& path, bool serviceCaller);

private:
    Response signup(const Request& r);
    Response token(const Request& r);
    Response otp(const Request& r);
    Response verifyLink(const Request& r);
    Response verifyCode(const Request& r);
    Response recover(const Request& r);
    Response resend(const Request& r);
    Response user(const Request& r);
    Response updateUser(const Request& r);
    Response logout(const Request& r);
    Response adminCreateUser(const Request& r);

    Response passwordGrant(const Json& body);
    Response pkceGrant(const Json& body);
    Response refreshGrant(const Json& body);

    Json issueSession(const std::string& userId, const std::string& method);
    Json sessionFor(const std::string& userId, const std::string& sessionId, const std::string& refreshToken);
    Json userJson(const std::string& userId);
    std::string createUser(const std::string& email, const std::optional<std::string>& password, bool confirmed,
                           const Json& appMetadata, const Json& userMetadata);
    // Writes a link mail with its one-time code to the outbox and the log; with a code challenge in the
    // body the link ends in a PKCE flow.
    void sendLinkMail(const std::string& userId, const std::string& email, const std::string& type,
                      const Json& body, const std::string& redirectTo);
    std::optional<Response> rateLimited(const std::string& email);
    std::string redirectTarget(const std::string& requested) const;
    std::optional<Json> bearerClaims(const Request& r, Response* refusal);

    Pg& m_pg;
    const Settings& m_settings;
    std::string m_publicUrl;
};

}  // namespace halvex::backend
