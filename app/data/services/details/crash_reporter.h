#pragma once

#include <QMap>
#include <QString>

namespace halvex {

// Sends errors to the error-reporting service. The crash-report client implements it; tests record.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    // One error with its stack trace (empty when none is known) and hints (extra key-value pairs of the
    // report). May throw; callers that must not fail catch.
    virtual void reportError(const QString& error, const QString& stackTrace, const QMap<QString, QString>& hints) = 0;
};

}  // namespace halvex
