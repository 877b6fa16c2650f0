#pragma once

#include <QString>

namespace halvex {

// Where the backend is: its base address and the publishable API key. The application takes both from
// the build settings; tests pass their own.
struct BackendConfig {
    QString url;             // without a trailing slash, e.g. "http://127.0.0.1:54321"
    QString publishableKey;

    static BackendConfig fromBuildSettings();
    bool isConfigured() const { return !url.isEmpty() && !publishableKey.isEmpty(); }
};

}  // namespace halvex
