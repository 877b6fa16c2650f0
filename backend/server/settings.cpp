/*
 * Loads the gateway's settings from a JSON file in one pass: check the file's permissions, parse
 * it, copy each key into a Settings value, then validate. The checks come last and work on the
 * copied values, so a missing required key and an empty one give the same error. A caller gets
 * either a complete Settings or an exception.
 */
#include "settings.h"

#include <nlohmann/json.hpp>

#include <sys/stat.h>

#include <fstream>
#include <stdexcept>

namespace halvex::backend {

Settings Settings::load(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) throw std::runtime_error("settings file not found: " + path);
    // A single group or other permission bit is enough to refuse the file: mode 0600 passes, 0640
    // and 0644 do not.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) throw std::runtime_error("settings file must be readable by its owner only: " + path);
    std::ifstream in(path);
    // With exceptions switched off, broken JSON gives a discarded value, which is_object() rejects
    // just like an array or a number.
    const auto j = nlohmann::json::parse(in, nullptr, false);
    if (!j.is_object()) throw std::runtime_error("settings file is not a JSON object: " + path);
    Settings s;
    s.database = j.value("database", "");
    s.jwtSecret = j.value("jwt_secret", "");
    s.publishableKey = j.value("publishable_key", "");
    s.serviceKey = j.value("service_key", "");
    s.publicUrl = j.value("public_url", "");
    if (j.contains("redirect_urls")) s.redirectUrls = j["redirect_urls"].get<std::vector<std::string>>();
    // The fallback is the member's own initialiser, so the defaults stand in settings.h alone.
    s.jwtExpirySeconds = j.value("jwt_expiry_seconds", s.jwtExpirySeconds);
    s.mailRateLimitSeconds = j.value("mail_rate_limit_seconds", s.mailRateLimitSeconds);
    s.linkExpirySeconds = j.value("link_expiry_seconds", s.linkExpirySeconds);
    s.bcryptCost = j.value("bcrypt_cost", s.bcryptCost);
    s.autoConfirm = j.value("auto_confirm", s.autoConfirm);
    s.workers = j.value("workers", s.workers);
    s.anonStatementTimeoutMs = j.value("anon_statement_timeout_ms", s.anonStatementTimeoutMs);
    s.authenticatedStatementTimeoutMs = j.value("authenticated_statement_timeout_ms", s.authenticatedStatementTimeoutMs);
    s.localTimeZone = j.value("local_time_zone", s.localTimeZone);
    s.fieldCipherKey = j.value("field_cipher_key", "");
    s.crashPublicKey = j.value("crash_public_key", "");
    {
        const auto slash = path.rfind('/');
        // The default follows the settings file, not the working directory: "/srv/app/s.json"
        // gives "/srv/app/storage", and a bare "s.json" gives "./storage".
        s.storageDir = j.value("storage_dir", (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/storage");
        s.crashDir = j.value("crash_dir", (slash == std::string::npos ? std::string(".") : path.substr(0, slash)) + "/crash-events");
    }
    if (s.database.empty()) throw std::runtime_error("setting \"database\" is missing");
    if (s.jwtSecret.size() < 32) throw std::runtime_error("setting \"jwt_secret\" must have at least 32 characters");
    if (s.publishableKey.size() < 16 || s.serviceKey.size() < 16 || s.publishableKey == s.serviceKey)
        throw std::runtime_error("settings \"publishable_key\" and \"service_key\" must be distinct, at least 16 characters");
    if (s.workers < 1 || s.workers > 32) throw std::runtime_error("setting \"workers\" must be 1..32");
    if (s.bcryptCost < 4 || s.bcryptCost > 15) throw std::runtime_error("setting \"bcrypt_cost\" must be 4..15");
    return s;
}

}  // namespace halvex::backend
