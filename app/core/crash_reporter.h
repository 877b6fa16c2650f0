#pragma once

#include <QString>

#include <map>

namespace halvex {

enum class CrashLevel { debug, info, warning, error, fatal };

// One message event for crash reporting: text, level and scope tags; no exception, no stack trace.
struct CrashMessage {
    QString message;
    CrashLevel level = CrashLevel::error;
    std::map<QString, QString> tags;

    friend bool operator==(const CrashMessage&, const CrashMessage&) = default;
};

// The crash-report client as the application code sees it. Implementations apply their own
// filters and never throw out of captureMessage.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual void captureMessage(const CrashMessage& message) = 0;
};

}  // namespace halvex
