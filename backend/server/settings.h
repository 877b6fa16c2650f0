#pragma once

#include <string>
#include <vector>

namespace halvex::backend {

// The gateway's settings, read from a JSON file that only its owner can read. No secret has a built-in
// value: the scripts generate them.
struct Settings {
    std::string database;        // libpq connection string (password from a passfile)
    std::string jwtSecret;       // HS256 key of access tokens, at least 32 characters
    std::string publishableKey;  // apikey of the app
    std::string serviceKey;      // apikey and bearer of the backend's own callers (tests, scripts)
    std::string publicUrl;       // base address in mail links; default http://127.0.0.1:<port>
    std::vector<std::string> redirectUrls{"de.halvex.praxis://login-callback"};
    int jwtExpirySeconds = 3600;
    int mailRateLimitSeconds = 30;
    int linkExpirySeconds = 3600;
    int bcryptCost = 10;
    int workers = 8;                          // request threads, one database connection each
    int anonStatementTimeoutMs = 3000;        // per statement of a REST request, by role
    int authenticatedStatementTimeoutMs = 8000;
    bool autoConfirm = false;
    std::string localTimeZone = "Europe/Berlin";
    std::string fieldCipherKey;  // root key of the field cipher, for functions that must read plain values
    std::string storageDir;      // folder of the storage buckets; default "storage" beside the settings file
    std::string crashPublicKey;  // public key of the crash-report sink's DSN; empty: the sink is off
    std::string crashDir;        // folder of received crash events; default "crash-events" beside the settings file

    // Throws std::runtime_error with a readable message.
    static Settings load(const std::string& path);
};

}  // namespace halvex::backend
