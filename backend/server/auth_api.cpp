/*
 * Answers the account endpoints: sign-up, mailed links and codes, the three token grants, user
 * data and logout. handle picks the handler, which does its database work in one transaction that
 * starts with asAuthService. A mailed link or code is stored as a hash in one_time_tokens;
 * redeeming it removes the row and leads to issueSession, either directly or through a PKCE code
 * that pkceGrant exchanges. Sessions live in the database, and the signed access token refers to
 * one by its id. Most refusals are thrown as AuthError and turned into JSON by handle; those that
 * come with a write are returned instead.
 */
#include "auth_api.h"

#include "crypto.h"
#include "jwt.h"

#include <QByteArray>
#include <QUrl>

#include <chrono>
#include <cstdio>
#include <regex>

namespace halvex::backend {

namespace {

// Thrown from handlers and helpers at any depth and caught in handle. It does not derive from
// std::exception, so a handler for that type would not catch it.
struct AuthError {
    int status;
    std::string code;
    std::string message;
};

// The numeric status goes into the body as "code" as well as into the HTTP status; the word that
// clients can test is "error_code".
Response errorResponse(const AuthError& e) {
    Json j = Json::object();
    j["code"] = e.status;
    j["error_code"] = e.code;
    j["msg"] = e.message;
    return Response::json(e.status, j);
}

long long nowSeconds() {
    return std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

std::string lower(std::string s) {
    // The cast is needed because tolower is undefined for negative values, and the bytes of
    // non-ASCII UTF-8 letters are negative where char is signed.
    for (auto& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

std::string trimmed(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// An empty body counts as an empty object, so the handler's own field checks decide what is
// missing. Valid JSON that is not an object, such as a list, is refused. The size error is tested
// first so that it keeps its own status 413 instead of being reported as bad JSON.
Json parseObject(const Request& r) {
    if (trimmed(r.body).empty()) return Json::object();
    JsonTextError error = JsonTextError::none;
    Json j = parseRequestJson(r.body, &error);
    if (error == JsonTextError::tooLarge) throw AuthError{413, "request_too_large", "Request body too large"};
    if (!j.is_object()) throw AuthError{400, "bad_json", "Could not parse request body as JSON"};
    return j;
}

// A missing field and one of another type both give an empty string. A password sent as the number
// 123456 therefore fails the length check like a missing one.
std::string stringField(const Json& j, const char* key) {
    if (!j.contains(key) || !j[key].is_string()) return {};
    return j[key].get<std::string>();
}

std::string validEmail(const Json& body) {
    const std::string email = lower(trimmed(stringField(body, "email")));
    static const std::regex pattern(R"(^[^@\s]+@[^@\s]+\.[^@\s]+$)");
    if (email.empty() || email.size() > 255 || !std::regex_match(email, pattern))
        throw AuthError{400, "validation_failed", "Unable to validate email address: invalid format"};
    return email;
}

void checkPassword(const std::string& password) {
    if (password.size() < 6) throw AuthError{422, "weak_password", "Password should be at least 6 characters."};
}

// Keeps the ? and & of a redirect address inside the one redirect_to parameter of the mailed link.
std::string encode(const std::string& s) { return QUrl::toPercentEncoding(QString::fromStdString(s)).toStdString(); }

// With '#' the parameters go into the fragment. Otherwise the address decides: "app" with "code=5"
// becomes "app?code=5", while "app?x=1" becomes "app?x=1&code=5".
std::string withParams(const std::string& url, const std::string& params, char sep) {
    if (sep == '#') return url + "#" + params;
    return url + (url.find('?') == std::string::npos ? "?" : "&") + params;
}

// Which methods a link type signs in with (the token's amr).
std::string methodForLink(const std::string& type) {
    if (type == "recovery") return "recovery";
    if (type == "invite") return "invite";
    // Sign-up and magic links both end here.
    return "otp";
}

// The third argument makes the role local to the current transaction. The call therefore belongs
// inside the transaction, before its other statements, and has to be repeated in the next one.
void asAuthService(Pg& pg) { pg.exec("SELECT set_config('role', 'auth_admin', true)"); }

}  // namespace

// Path and method are matched together, so a known path with another method also ends in the 404.
// The path comes without a leading slash. Exceptions from the handlers are turned into responses
// here, after they have left the transaction.
Response AuthApi::handle(const Request& request, const std::string& path, bool serviceCaller) {
    try {
        const std::string& m = request.method;
        if (path == "signup" && m == "POST") return signup(request);
        if (path == "token" && m == "POST") return token(request);
        if (path == "otp" && m == "POST") return otp(request);
        if (path == "verify" && m == "GET") return verifyLink(request);
        if (path == "verify" && m == "POST") return verifyCode(request);
        if (path == "recover" && m == "POST") return recover(request);
        if (path == "resend" && m == "POST") return resend(request);
        if (path == "user" && m == "GET") return user(request);
        if (path == "user" && m == "PUT") return updateUser(request);
        if (path == "logout" && m == "POST") return logout(request);
        if (path == "health" && m == "GET") return Response::json(200, Json{{"name", "auth"}, {"description", "stand-in"}});
        if (path == "admin/users" && m == "POST") {
            // Whether the caller is the service is decided before handle is called;
            // adminCreateUser itself does not check it again.
            if (!serviceCaller) throw AuthError{403, "not_admin", "User not allowed"};
            return adminCreateUser(request);
        }
        throw AuthError{404, "not_found", "Not found"};
    } catch (const AuthError& e) {
        return errorResponse(e);
    } catch (const PgError& e) {
        // Values the database cannot hold (a NUL character, an invalid number) are the request's fault.
        if (e.sqlstate.rfind("22", 0) == 0) return errorResponse({400, "validation_failed", "Invalid value in the request"});
        // The database's own words go to the log only; the client gets a general message.
        std::fprintf(stderr, "auth: database error %s: %s\n", e.sqlstate.c_str(), e.message.c_str());
        return errorResponse({500, "unexpected_failure", "Database error"});
    }
}

// The requested address must equal an entry of the list exactly, so another path or an extra slash
// does not match. An empty or unlisted one falls back to the public URL. verifyLink appends codes
// and tokens to the result, so this list decides where they can go.
std::string AuthApi::redirectTarget(const std::string& requested) const {
    for (const auto& allowed : m_settings.redirectUrls)
        if (requested == allowed) return requested;
    return m_publicUrl;
}

// Gives a finished 429 response while the address has to wait, and nothing when a mail may be
// sent. A limit of zero or less turns the check off. It reads the mails that sendLinkMail has
// written, so it must run before that call.
std::optional<Response> AuthApi::rateLimited(const std::string& email) {
    if (m_settings.mailRateLimitSeconds <= 0) return std::nullopt;
    // Without GROUP BY the query gives at most one row. For an address without mails max() is
    // NULL, the HAVING condition fails and no row comes back. With a limit of 60 and a last mail
    // 12.4 seconds ago, the rest of 47.6 is rounded up to 48.
    const auto res = m_pg.exec(
        "SELECT ceil($2::int - extract(epoch FROM now() - max(created_at)))::int FROM stand_in.outbox_mail "
        "WHERE lower(recipient) = $1 AND produced_by = 'auth' HAVING max(created_at) > now() - make_interval(secs => $2::int)",
        {email, std::to_string(m_settings.mailRateLimitSeconds)});
    if (res.rows() == 0) return std::nullopt;
    const int wait = std::max(1, std::stoi(res.text()));
    return errorResponse({429, "over_email_send_rate_limit",
                          "For security purposes, you can only request this after " + std::to_string(wait) + " seconds."});
}

// Writes the token, the optional PKCE flow and the mail row together, so it must run inside the
// caller's transaction. The rate limit is not checked here; that is up to the caller.
void AuthApi::sendLinkMail(const std::string& userId, const std::string& email, const std::string& type, const Json& body,
                           const std::string& redirectTo) {
    // Stays empty without a code challenge and is then stored as NULL. verifyLink reads this
    // column to choose between handing out a PKCE code and issuing the session at once.
    std::optional<std::string> flowId;
    const std::string challenge = stringField(body, "code_challenge");
    if (!challenge.empty()) {
        std::string method = lower(stringField(body, "code_challenge_method"));
        if (method.empty()) method = "s256";
        if (method != "s256" && method != "plain")
            throw AuthError{400, "validation_failed", "code challenge method not supported"};
        // The link type is kept with the flow because the token row is gone by the time pkceGrant
        // needs it to name the sign-in method.
        flowId = m_pg.exec("INSERT INTO auth.flow_state (user_id, code_challenge, code_challenge_method, authentication_method) "
                           "VALUES ($1, $2, $3, $4) RETURNING id",
                           {userId, challenge, method, type})
                     .text();
    }
    const std::string token = randomHex(24);
    const std::string code = randomDigits(6);
    // The id is made here and not by the database because it goes into the hash of the code. Two
    // users with the same six digits thus get different hashes, and verifyCode has to read the
    // row's id before it can compare.
    const std::string tokenId = randomUuid();
    // A user has one open token per type: a new mail ends the link and code of the previous one,
    // while tokens of other types stay.
    m_pg.exec("DELETE FROM auth.one_time_tokens WHERE user_id = $1 AND token_type = $2", {userId, type});
    m_pg.exec("INSERT INTO auth.one_time_tokens (id, user_id, token_type, token_hash, code_hash, flow_state_id, expires_at) "
              "VALUES ($1, $2, $3, $4, $5, $6, now() + make_interval(secs => $7::int))",
              {tokenId, userId, type, sha256Hex(token), sha256Hex(tokenId + ":" + code), flowId,
               std::to_string(m_settings.linkExpirySeconds)});
    if (type == "signup") m_pg.exec("UPDATE auth.users SET confirmation_sent_at = now() WHERE id = $1", {userId});
    if (type == "recovery") m_pg.exec("UPDATE auth.users SET recovery_sent_at = now() WHERE id = $1", {userId});

    // Token and type need no encoding, being hex digits and a fixed word. The redirect address is
    // replaced by the public URL here if it is not on the list.
    const std::string link = m_publicUrl + "/auth/v1/verify?token=" + token + "&type=" + type +
                             "&redirect_to=" + encode(redirectTarget(redirectTo));
    std::string subject, intro;
    if (type == "signup") {
        subject = "Bestätige deine Registrierung";
        intro = "Bitte bestätige deine E-Mail-Adresse über diesen Link:";
    } else if (type == "recovery") {
        subject = "Passwort zurücksetzen";
        intro = "Über diesen Link kannst du ein neues Passwort festlegen:";
    } else if (type == "invite") {
        subject = "Einladung in deine Praxis";
        intro = "Du wurdest eingeladen. Melde dich über diesen Link an:";
    } else {
        subject = "Dein Anmeldelink";
        intro = "Melde dich über diesen Link an:";
    }
    const std::string text = intro + "\n" + link + "\n\nOder gib diesen Code ein: " + code + "\n";
    // The mark 'auth' and the recipient are what rateLimited looks for. A mail written without
    // them would not count towards the limit.
    m_pg.exec("INSERT INTO stand_in.outbox_mail (kind, recipient, subject, body, links, code, related, produced_by) "
              "VALUES ($1, $2, $3, $4, $5::jsonb, $6, $7::jsonb, 'auth')",
              {type, email, subject, text, Json::array({link}).dump(), code, Json{{"user_id", userId}}.dump()});
    std::printf("✉️ %s an %s: %s (Code %s)\n", type.c_str(), email.c_str(), link.c_str(), code.c_str());
    std::fflush(stdout);
}

// Creates the user and its e-mail identity and returns the new id. Both inserts belong to the
// caller's transaction. The address must already be in the form that validEmail gives, and whether
// it is free is for the caller to find out.
std::string AuthApi::createUser(const std::string& email, const std::optional<std::string>& password, bool confirmed,
                                const Json& appMetadata, const Json& userMetadata) {
    Json app = Json{{"provider", "email"}, {"providers", Json::array({"email"})}};
    // Given entries win over the defaults, so a caller can replace "provider". Anything but an
    // object is ignored.
    if (appMetadata.is_object())
        for (const auto& [k, v] : appMetadata.items()) app[k] = v;
    // Without a password the column stays NULL, and passwordGrant then finds no match for this
    // user. The CASE for the confirmation has no ELSE, so an unconfirmed user gets NULL there too.
    const std::string id = m_pg.exec(
        "INSERT INTO auth.users (email, encrypted_password, email_confirmed_at, raw_app_meta_data, raw_user_meta_data) "
        "VALUES ($1, CASE WHEN $2::text IS NULL THEN NULL ELSE extensions.crypt($2, extensions.gen_salt('bf', $3::int)) END, "
        "CASE WHEN $4::bool THEN now() END, $5::jsonb, $6::jsonb) RETURNING id",
        {email, password, std::to_string(m_settings.bcryptCost), confirmed ? "true" : "false", app.dump(),
         (userMetadata.is_object() ? userMetadata : Json::object()).dump()}).text();
    // The user's id also serves as the provider's id, so one parameter is used once as uuid and
    // once as text.
    m_pg.exec("INSERT INTO auth.identities (user_id, provider, provider_id, identity_data) VALUES ($1::uuid, 'email', $1::text, $2::jsonb)",
              {id, Json{{"sub", id}, {"email", email}, {"email_verified", confirmed}, {"phone_verified", false}}.dump()});
    return id;
}

// Lets the database build the whole document in one query. json_agg over no rows gives NULL, which
// coalesce turns into an empty list. A user that no longer exists, for example behind a token that
// is still valid, ends in the 404.
Json AuthApi::userJson(const std::string& userId) {
    const auto res = m_pg.exec(
        "SELECT json_build_object('id', u.id, 'aud', u.aud, 'role', u.role, 'email', u.email, "
        "'email_confirmed_at', u.email_confirmed_at, 'phone', '', 'confirmation_sent_at', u.confirmation_sent_at, "
        "'recovery_sent_at', u.recovery_sent_at, 'confirmed_at', u.email_confirmed_at, 'last_sign_in_at', u.last_sign_in_at, "
        "'app_metadata', u.raw_app_meta_data, 'user_metadata', u.raw_user_meta_data, "
        "'identities', (SELECT coalesce(json_agg(json_build_object('identity_id', i.id, 'id', i.provider_id, "
        "   'user_id', i.user_id, 'identity_data', i.identity_data, 'provider', i.provider, 'last_sign_in_at', i.last_sign_in_at, "
        "   'created_at', i.created_at, 'updated_at', i.updated_at, 'email', i.identity_data ->> 'email') ORDER BY i.created_at), '[]') "
        "   FROM auth.identities i WHERE i.user_id = u.id), "
        "'created_at', u.created_at, 'updated_at', u.updated_at, 'is_anonymous', u.is_anonymous)::text "
        "FROM auth.users u WHERE u.id = $1",
        {userId});
    if (res.rows() == 0) throw AuthError{404, "user_not_found", "User not found"};
    return Json::parse(res.text());
}

// Builds the answer for new and for refreshed sessions alike. The refresh token has to be passed
// in because the table holds just its hash.
Json AuthApi::sessionFor(const std::string& userId, const std::string& sessionId, const std::string& refreshToken) {
    const Json u = userJson(userId);
    // The sign-in method comes from the session row, so a refreshed token still tells how the user
    // first signed in.
    const auto amr = Json::parse(m_pg.exec("SELECT amr::text FROM auth.sessions WHERE id = $1", {sessionId}).text());
    const long long iat = nowSeconds();
    // One value serves the claim and the answer, so both agree: issued at 1000 with a lifetime of
    // 3600, the token ends at 4600 and expires_at says the same.
    const long long exp = iat + m_settings.jwtExpirySeconds;
    Json claims = Json::object();
    claims["aud"] = "authenticated";
    claims["exp"] = exp;
    claims["iat"] = iat;
    claims["iss"] = m_publicUrl + "/auth/v1";
    claims["sub"] = userId;
    // These claims are copies from the moment of issue. Later changes to the user's data show up
    // in the next token, not in this one.
    claims["email"] = u["email"];
    claims["phone"] = "";
    claims["app_metadata"] = u["app_metadata"];
    claims["user_metadata"] = u["user_metadata"];
    claims["role"] = "authenticated";
    claims["aal"] = "aal1";
    claims["amr"] = amr;
    claims["session_id"] = sessionId;
    claims["is_anonymous"] = false;
    Json s = Json::object();
    s["access_token"] = signJwt(claims, m_settings.jwtSecret);
    s["token_type"] = "bearer";
    s["expires_in"] = m_settings.jwtExpirySeconds;
    s["expires_at"] = exp;
    s["refresh_token"] = refreshToken;
    s["user"] = u;
    return s;
}

// The session row comes first because the refresh token refers to its id. The sign-in times are
// written before sessionFor reads the user, so the returned user already shows this sign-in.
Json AuthApi::issueSession(const std::string& userId, const std::string& method) {
    const Json amr = Json::array({Json{{"method", method}, {"timestamp", nowSeconds()}}});
    const std::string sessionId =
        m_pg.exec("INSERT INTO auth.sessions (user_id, amr) VALUES ($1, $2::jsonb) RETURNING id", {userId, amr.dump()}).text();
    const std::string refresh = randomHex(24);
    m_pg.exec("INSERT INTO auth.refresh_tokens (token_hash, user_id, session_id) VALUES ($1, $2, $3)",
              {sha256Hex(refresh), userId, sessionId});
    m_pg.exec("UPDATE auth.users SET last_sign_in_at = now() WHERE id = $1", {userId});
    m_pg.exec("UPDATE auth.identities SET last_sign_in_at = now() WHERE user_id = $1", {userId});
    return sessionFor(userId, sessionId, refresh);
}

// Has three outcomes by the state of the address: a confirmed one gets a made-up answer without
// any write or mail, an unconfirmed one gets the new password and another mail, and an unknown one
// gets a new user. With autoConfirm the last two receive a session instead of a mail.
Response AuthApi::signup(const Request& r) {
    const Json body = parseObject(r);
    const std::string email = validEmail(body);
    const std::string password = stringField(body, "password");
    checkPassword(password);
    const std::string redirect = r.queryValue("redirect_to");
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        // FOR UPDATE makes parallel requests for the same existing user wait for each other. The
        // second column is a boolean and arrives as the text "t" or "f".
        const auto existing = m_pg.exec("SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE lower(email) = $1 FOR UPDATE", {email});
        if (existing.rows() > 0 && existing.text(0, 1) == "t") {
            // A registered address gets an answer that looks like a sign-up but has no identities.
            Json fake = Json::object();
            fake["id"] = randomUuid();
            fake["aud"] = "authenticated";
            fake["role"] = "authenticated";
            fake["email"] = email;
            fake["phone"] = "";
            fake["app_metadata"] = Json{{"provider", "email"}, {"providers", Json::array({"email"})}};
            fake["user_metadata"] = Json::object();
            fake["identities"] = Json::array();
            fake["is_anonymous"] = false;
            return Response::json(200, fake);
        }
        std::string id;
        if (existing.rows() > 0) {
            id = existing.text(0, 0);
            // Checked before the password is replaced, so a request that has to wait changes
            // nothing.
            if (!m_settings.autoConfirm)
                if (auto limited = rateLimited(email)) return *limited;
            m_pg.exec("UPDATE auth.users SET encrypted_password = extensions.crypt($2, extensions.gen_salt('bf', $3::int)), "
                      "updated_at = now() WHERE id = $1",
                      {id, password, std::to_string(m_settings.bcryptCost)});
        } else {
            id = createUser(email, password, m_settings.autoConfirm, Json::object(), body.value("data", Json::object()));
        }
        if (m_settings.autoConfirm) {
            // Matters for a user who registered earlier and was not confirmed yet; createUser has
            // already confirmed a new one. coalesce keeps an existing time.
            m_pg.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()) WHERE id = $1", {id});
            return Response::json(200, issueSession(id, "password"));
        }
        sendLinkMail(id, email, "signup", body, redirect);
        return Response::json(200, userJson(id));
    });
}

// Mails a sign-in link and code, creating the user on the way if the address is unknown and the
// request allows it. The answer is an empty object; the session comes later through verifyLink,
// verifyCode or pkceGrant.
Response AuthApi::otp(const Request& r) {
    const Json body = parseObject(r);
    const std::string email = validEmail(body);
    // A missing flag means yes. If it is present, only the JSON value true counts; the text "true"
    // does not.
    const bool createUserFlag = !body.contains("create_user") || body["create_user"] == true;
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        const auto existing = m_pg.exec("SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE lower(email) = $1 FOR UPDATE", {email});
        std::string id;
        bool confirmed = false;
        if (existing.rows() == 0) {
            if (!createUserFlag) throw AuthError{422, "otp_disabled", "Signups not allowed for otp"};
            // An address without a user can still have earlier mails. Testing before createUser
            // means that a refused request leaves no new user behind.
            if (auto limited = rateLimited(email)) return *limited;
            id = createUser(email, std::nullopt, false, Json::object(), body.value("data", Json::object()));
        } else {
            id = existing.text(0, 0);
            confirmed = existing.text(0, 1) == "t";
            if (auto limited = rateLimited(email)) return *limited;
        }
        // A user who has not confirmed the address gets a sign-up token even here. That is why the
        // verify handlers also accept such a token for a magic link.
        sendLinkMail(id, email, confirmed ? "magiclink" : "signup", body, r.queryValue("redirect_to"));
        return Response::json(200, Json::object());
    });
}

Response AuthApi::recover(const Request& r) {
    const Json body = parseObject(r);
    const std::string email = validEmail(body);
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        if (auto limited = rateLimited(email)) return *limited;
        const auto existing = m_pg.exec("SELECT id FROM auth.users WHERE lower(email) = $1 FOR UPDATE", {email});
        // An unknown address also ends in the empty 200, with no mail written.
        if (existing.rows() > 0) sendLinkMail(existing.text(), email, "recovery", body, r.queryValue("redirect_to"));
        return Response::json(200, Json::object());
    });
}

Response AuthApi::resend(const Request& r) {
    const Json body = parseObject(r);
    const std::string email = validEmail(body);
    if (stringField(body, "type") != "signup") throw AuthError{400, "validation_failed", "Missing one of these types: signup"};
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        const auto existing = m_pg.exec(
            "SELECT id FROM auth.users WHERE lower(email) = $1 AND email_confirmed_at IS NULL FOR UPDATE", {email});
        // Unknown and already confirmed addresses both land here and get the same answer as a sent
        // mail.
        if (existing.rows() == 0) return Response::json(200, Json::object());
        if (auto limited = rateLimited(email)) return *limited;
        sendLinkMail(existing.text(), email, "signup", body, r.queryValue("redirect_to"));
        return Response::json(200, Json::object());
    });
}

// Handles the click on a mailed link. The caller is a browser, so success and an invalid link are
// both answered with a redirect that carries the result in its address.
Response AuthApi::verifyLink(const Request& r) {
    const std::string type = r.queryValue("type");
    const std::string token = r.queryValue("token");
    // The address comes from the query, so it is checked against the list again although
    // sendLinkMail did so when writing the link.
    const std::string target = redirectTarget(r.queryValue("redirect_to"));
    Response redirect = Response::empty(303);
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        // Deleting and reading in one statement makes the link work once: of two clicks at the
        // same time, one gets the row and the other finds none. Expiry is returned as a column
        // instead of a condition, so an expired row is removed as well.
        const auto found = m_pg.exec(
            "DELETE FROM auth.one_time_tokens WHERE token_hash = $1 AND ($2 = token_type OR ($2 = 'magiclink' AND token_type = 'signup')) "
            "RETURNING user_id, flow_state_id, expires_at > now(), token_type",
            {sha256Hex(token), type});
        if (found.rows() == 0 || found.text(0, 2) != "t") {
            redirect.headers.push_back({"Location", withParams(target,
                "error=access_denied&error_code=otp_expired&error_description=Email+link+is+invalid+or+has+expired", '?')});
            return redirect;
        }
        const std::string userId = found.text(0, 0);
        // Opening the link shows that the mailbox is the user's, whatever the link type. coalesce
        // keeps the time of the first confirmation.
        m_pg.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now() WHERE id = $1", {userId});
        m_pg.exec("UPDATE auth.identities SET identity_data = identity_data || '{\"email_verified\": true}' WHERE user_id = $1", {userId});
        // A flow means that the client sent a challenge. It gets just a short-lived code, stored
        // as a hash, and no session exists until pkceGrant has seen the matching verifier.
        if (const auto flow = found.value(0, 1)) {
            const std::string code = randomUuid();
            m_pg.exec("UPDATE auth.flow_state SET auth_code_hash = $2, auth_code_issued_at = now() WHERE id = $1",
                      {*flow, sha256Hex(code)});
            redirect.headers.push_back({"Location", withParams(target, "code=" + code, '?')});
            return redirect;
        }
        const Json s = issueSession(userId, methodForLink(found.text(0, 3)));
        // The tokens go into the fragment, which browsers do not send to the server; the PKCE code
        // and errors go into the query.
        redirect.headers.push_back({"Location", withParams(target,
            "access_token=" + s["access_token"].get<std::string>() + "&expires_at=" + std::to_string(s["expires_at"].get<long long>()) +
            "&expires_in=" + std::to_string(m_settings.jwtExpirySeconds) + "&refresh_token=" + s["refresh_token"].get<std::string>() +
            "&token_type=bearer&type=" + type, '#')});
        return redirect;
    });
}

// Redeems a mailed token without a redirect, either by its hash alone or by address and six-digit
// code. Both ways remove the row, confirm the address and return a session as JSON.
Response AuthApi::verifyCode(const Request& r) {
    const Json body = parseObject(r);
    const std::string type = stringField(body, "type");
    const std::string code = trimmed(stringField(body, "token"));
    const std::string tokenHash = stringField(body, "token_hash");
    std::vector<std::string> types;
    // otp mails a magic link or a sign-up token depending on whether the address is confirmed. The
    // client cannot know which, so both types are accepted.
    if (type == "email" || type == "magiclink") types = {"magiclink", "signup"};
    else if (type == "signup" || type == "recovery" || type == "invite") types = {type};
    else throw AuthError{400, "validation_failed", "Verify requires a verification type"};
    // Builds a PostgreSQL array literal such as {magiclink,signup}. The values are the fixed words
    // from above, so they need no quoting.
    const std::string typeList = "{" + [&] {
        std::string s;
        for (const auto& t : types) s += (s.empty() ? "" : ",") + t;
        return s;
    }() + "}";
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        PgResult found(nullptr);
        // The client sends the hash itself, so it is compared with the stored one as it is. No
        // address is needed on this way.
        if (!tokenHash.empty()) {
            found = m_pg.exec("DELETE FROM auth.one_time_tokens WHERE token_hash = $1 AND token_type = ANY ($2::text[]) "
                              "AND expires_at > now() RETURNING user_id, token_type",
                              {tokenHash, typeList});
        } else {
            const std::string email = validEmail(body);
            // A user can have two open tokens here, one per type. The row lock makes parallel
            // attempts wait for each other, so that each failure is counted.
            const auto candidates = m_pg.exec(
                "SELECT t.id, t.user_id, t.token_type, t.code_hash FROM auth.one_time_tokens t JOIN auth.users u ON u.id = t.user_id "
                "WHERE lower(u.email) = $1 AND t.token_type = ANY ($2::text[]) AND t.expires_at > now() "
                "AND t.failed_attempts < 5 FOR UPDATE OF t",
                {email, typeList});
            std::string matched;
            // The hash must be formed anew for each row, because sendLinkMail mixes the row's id
            // into it.
            for (int i = 0; i < candidates.rows(); ++i)
                if (constantTimeEquals(candidates.text(i, 3), sha256Hex(candidates.text(i, 0) + ":" + code))) matched = candidates.text(i, 0);
            if (matched.empty()) {
                // Five wrong codes end the code. (One statement cannot both count and delete a row: the delete
                // would not see the counted version.)
                for (int i = 0; i < candidates.rows(); ++i) {
                    const auto counted = m_pg.exec("UPDATE auth.one_time_tokens SET failed_attempts = failed_attempts + 1 WHERE id = $1 "
                                                   "RETURNING failed_attempts",
                                                   {candidates.text(i, 0)});
                    // A row with four failures is counted to five and deleted, so even the right
                    // code finds nothing afterwards. A wrong code counts against each candidate
                    // row.
                    if (counted.rows() == 1 && std::stoi(counted.text()) >= 5)
                        m_pg.exec("DELETE FROM auth.one_time_tokens WHERE id = $1", {candidates.text(i, 0)});
                }
                // Returned and not thrown: an exception would leave the transaction, and the
                // counts just written could be lost with it.
                return errorResponse({403, "otp_expired", "Token has expired or is invalid"});
            }
            found = m_pg.exec("DELETE FROM auth.one_time_tokens WHERE id = $1 RETURNING user_id, token_type", {matched});
        }
        if (found.rows() == 0) return errorResponse({403, "otp_expired", "Token has expired or is invalid"});
        const std::string userId = found.text(0, 0);
        m_pg.exec("UPDATE auth.users SET email_confirmed_at = coalesce(email_confirmed_at, now()), updated_at = now() WHERE id = $1", {userId});
        return Response::json(200, issueSession(userId, methodForLink(found.text(0, 1))));
    });
}

Response AuthApi::token(const Request& r) {
    const Json body = parseObject(r);
    const std::string grant = r.queryValue("grant_type");
    if (grant == "password") return passwordGrant(body);
    if (grant == "pkce") return pkceGrant(body);
    if (grant == "refresh_token") return refreshGrant(body);
    throw AuthError{400, "unsupported_grant_type", "unsupported_grant_type"};
}

Response AuthApi::passwordGrant(const Json& body) {
    // The form of the address is not checked here. A malformed one finds no user and gets the same
    // answer as a wrong password.
    const std::string email = lower(trimmed(stringField(body, "email")));
    const std::string password = stringField(body, "password");
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        // crypt with the stored hash as its salt argument repeats the original computation, so
        // equal results mean the right password. An unknown address, a user without a password and
        // a wrong password all give no row and share one error.
        const auto found = m_pg.exec(
            "SELECT id, email_confirmed_at IS NOT NULL FROM auth.users WHERE lower(email) = $1 AND encrypted_password IS NOT NULL "
            "AND encrypted_password = extensions.crypt($2, encrypted_password)",
            {email, password});
        if (found.rows() == 0) throw AuthError{400, "invalid_credentials", "Invalid login credentials"};
        // Reached only with the right password, so others do not learn that the address is
        // unconfirmed.
        if (found.text(0, 1) != "t") throw AuthError{400, "email_not_confirmed", "Email not confirmed"};
        return Response::json(200, issueSession(found.text(0, 0), "password"));
    });
}

// Second half of the PKCE sign-in: exchanges the code from verifyLink's redirect for a session,
// provided the client also holds the verifier behind the challenge it sent when asking for the
// mail.
Response AuthApi::pkceGrant(const Json& body) {
    const std::string code = stringField(body, "auth_code");
    const std::string verifier = stringField(body, "code_verifier");
    if (code.empty() || verifier.empty()) throw AuthError{400, "validation_failed", "invalid request: both auth code and code verifier should be non-empty"};
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        // A flow whose link has not been opened has no code hash yet and cannot match. The five
        // minutes run from the opening of the link, not from the mail.
        const auto flow = m_pg.exec(
            "DELETE FROM auth.flow_state WHERE auth_code_hash = $1 "
            "RETURNING user_id, code_challenge, code_challenge_method, authentication_method, auth_code_issued_at > now() - interval '5 minutes'",
            {sha256Hex(code)});
        if (flow.rows() == 0) throw AuthError{404, "flow_state_not_found", "invalid flow state, no valid flow state found"};
        if (flow.text(0, 4) != "t") throw AuthError{400, "flow_state_expired", "invalid flow state, flow state has expired"};
        const std::string challenge = flow.text(0, 1);
        // For s256 the challenge is the base64url form of the verifier's SHA-256, so the same is
        // computed here; for plain the verifier must equal the challenge itself.
        const std::string expected = flow.text(0, 2) == "plain" ? verifier : base64UrlEncode(sha256(verifier));
        if (!constantTimeEquals(expected, challenge))
            throw AuthError{400, "bad_code_verifier", "code challenge does not match previously saved code verifier"};
        return Response::json(200, issueSession(flow.text(0, 0), methodForLink(flow.text(0, 3))));
    });
}

// Exchanges a refresh token for a new one in the same session. The row is locked, so two refreshes
// with one token run one after the other, and the second sees it as revoked.
Response AuthApi::refreshGrant(const Json& body) {
    const std::string token = stringField(body, "refresh_token");
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        const auto found = m_pg.exec(
            "SELECT t.id, t.user_id, t.session_id, t.revoked, t.updated_at > now() - interval '10 seconds', t.parent_hash "
            "FROM auth.refresh_tokens t WHERE t.token_hash = $1 FOR UPDATE",
            {sha256Hex(token)});
        if (found.rows() == 0) throw AuthError{400, "refresh_token_not_found", "Invalid Refresh Token: Refresh Token Not Found"};
        const std::string userId = found.text(0, 1);
        const std::string sessionId = found.text(0, 2);
        // A token rotated at 12:00:00 and sent again at 12:00:05 still gets a successor, which
        // helps a client that lost the first answer. At 12:00:20 it ends the session.
        if (found.text(0, 3) == "t" && found.text(0, 4) != "t") {
            // A rotated token used again after the grace period: the session may be stolen; end it.
            m_pg.exec("DELETE FROM auth.sessions WHERE id = $1", {sessionId});
            // Returned and not thrown, so that the deletion does not leave the transaction with an
            // exception.
            return errorResponse({400, "refresh_token_already_used", "Invalid Refresh Token: Already Used"});
        }
        // The condition NOT revoked keeps the time of the first rotation. Without it each repeated
        // use would renew updated_at and extend the ten seconds.
        m_pg.exec("UPDATE auth.refresh_tokens SET revoked = true, updated_at = now() WHERE id = $1 AND NOT revoked", {found.text(0, 0)});
        const std::string next = randomHex(24);
        m_pg.exec("INSERT INTO auth.refresh_tokens (token_hash, parent_hash, user_id, session_id) VALUES ($1, $2, $3, $4)",
                  {sha256Hex(next), sha256Hex(token), userId, sessionId});
        m_pg.exec("UPDATE auth.sessions SET refreshed_at = now(), updated_at = now() WHERE id = $1", {sessionId});
        return Response::json(200, sessionFor(userId, sessionId, next));
    });
}

// Returns the claims of a valid token. Otherwise it fills refusal with a 401 and returns nothing,
// so callers must test the result before going on.
std::optional<Json> AuthApi::bearerClaims(const Request& r, Response* refusal) {
    const std::string h = r.header("authorization");
    // Seven characters for the scheme and its space, plus at least one of the token. The scheme is
    // accepted in any case.
    if (h.size() < 8 || lower(h.substr(0, 7)) != "bearer ") {
        *refusal = errorResponse({401, "no_authorization", "This endpoint requires a Bearer token"});
        return std::nullopt;
    }
    const auto v = verifyJwt(h.substr(7), m_settings.jwtSecret, nowSeconds());
    // A token without "sub" is refused here because the handlers read that claim without testing
    // for it.
    if (v.error != JwtError::None || !v.claims.contains("sub")) {
        *refusal = errorResponse({401, "bad_jwt", v.error == JwtError::Expired ? "invalid JWT: unable to parse or verify signature, token has invalid claims: token is expired"
                                                                                : "invalid JWT: unable to parse or verify signature"});
        return std::nullopt;
    }
    return v.claims;
}

Response AuthApi::user(const Request& r) {
    Response refusal;
    const auto claims = bearerClaims(r, &refusal);
    if (!claims) return refusal;
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        // A valid signature is not enough: logout deletes the session, and a token that has not
        // expired yet must stop working here. A token without session_id fails at the cast to
        // uuid, which handle reports as a 400.
        if (m_pg.exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid", {claims->value("session_id", "")}).rows() == 0)
            throw AuthError{403, "session_not_found", "Session from session_id claim in JWT does not exist"};
        return Response::json(200, userJson((*claims)["sub"].get<std::string>()));
    });
}

Response AuthApi::updateUser(const Request& r) {
    Response refusal;
    const auto claims = bearerClaims(r, &refusal);
    if (!claims) return refusal;
    const Json body = parseObject(r);
    const std::string userId = (*claims)["sub"].get<std::string>();
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        if (m_pg.exec("SELECT 1 FROM auth.sessions WHERE id = $1::uuid", {claims->value("session_id", "")}).rows() == 0)
            throw AuthError{403, "session_not_found", "Session from session_id claim in JWT does not exist"};
        const Json current = userJson(userId);
        // Sending the current address unchanged is accepted, in any case and with outer spaces.
        // The test runs before the updates, so a refused request changes nothing.
        if (body.contains("email") && lower(trimmed(stringField(body, "email"))) != current.value("email", ""))
            throw AuthError{422, "email_change_not_supported", "Changing the e-mail address is not supported"};
        // A password that is present but not a string reads as empty and is refused by the length
        // check instead of being skipped.
        if (body.contains("password")) {
            const std::string password = stringField(body, "password");
            checkPassword(password);
            m_pg.exec("UPDATE auth.users SET encrypted_password = extensions.crypt($2, extensions.gen_salt('bf', $3::int)), "
                      "updated_at = now() WHERE id = $1",
                      {userId, password, std::to_string(m_settings.bcryptCost)});
        }
        // The || operator merges at the top level only: {"a":1,"b":2} with {"b":3} gives
        // {"a":1,"b":3}, and a nested object is replaced as a whole.
        if (body.contains("data") && body["data"].is_object())
            m_pg.exec("UPDATE auth.users SET raw_user_meta_data = raw_user_meta_data || $2::jsonb, updated_at = now() WHERE id = $1",
                      {userId, body["data"].dump()});
        // Read again so that the answer contains the changes just made; current was read before
        // them.
        return Response::json(200, userJson(userId));
    });
}

Response AuthApi::logout(const Request& r) {
    Response refusal;
    const auto claims = bearerClaims(r, &refusal);
    if (!claims) return refusal;
    // Without a scope all sessions of the user end, not just the calling one.
    const std::string scope = r.queryValue("scope").empty() ? "global" : r.queryValue("scope");
    if (scope != "global" && scope != "local" && scope != "others")
        throw AuthError{400, "validation_failed", "Unsupported logout scope"};
    const std::string userId = (*claims)["sub"].get<std::string>();
    const std::string sessionId = claims->value("session_id", "");
    // Whether the session still exists is not asked, so a repeated logout with the same token also
    // gets the 204. Access tokens already issued keep a valid signature until they expire; the
    // session lookup in user and updateUser is what refuses them.
    m_pg.transaction([&] {
        asAuthService(m_pg);
        if (scope == "global") m_pg.exec("DELETE FROM auth.sessions WHERE user_id = $1", {userId});
        else if (scope == "local") m_pg.exec("DELETE FROM auth.sessions WHERE id = $1::uuid", {sessionId});
        else m_pg.exec("DELETE FROM auth.sessions WHERE user_id = $1 AND id <> $2::uuid", {userId, sessionId});
    });
    return Response::empty(204);
}

Response AuthApi::adminCreateUser(const Request& r) {
    const Json body = parseObject(r);
    const std::string email = validEmail(body);
    std::optional<std::string> password;
    // The password may be left out, which gives a user who can sign in only through a mailed link
    // or code. If the field is present, it has to pass the usual length check.
    if (body.contains("password")) {
        password = stringField(body, "password");
        checkPassword(*password);
    }
    const bool confirmed = body.value("email_confirm", false);
    return m_pg.transaction([&]() -> Response {
        asAuthService(m_pg);
        // Unlike signup, this tells the caller openly that the address is taken, whether confirmed
        // or not. No mail is sent to the new user either.
        if (m_pg.exec("SELECT 1 FROM auth.users WHERE lower(email) = $1", {email}).rows() > 0)
            throw AuthError{422, "email_exists", "A user with this email address has already been registered"};
        const std::string id = createUser(email, password, confirmed, body.value("app_metadata", Json::object()),
                                          body.value("user_metadata", Json::object()));
        return Response::json(200, userJson(id));
    });
}

}  // namespace halvex::backend
