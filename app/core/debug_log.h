#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace halvex {

// One debug line. Lines begin with the emoji that classifies them
// ("❌" failure, "⚠️" retry, "✅" success, "ℹ️" info, "⏭️" skipped, "📡" realtime,
// "🧹" wiped, "🩹" repaired, "🔐" encrypted/session, "🔒" no session, "➕" adding, "🚫" blocked).
void debugLog(const QString& line);

// Collects the debug lines written while it lives (tests). Nested captures each see every line.
class DebugLogCapture {
public:
    DebugLogCapture();
    ~DebugLogCapture();
    DebugLogCapture(const DebugLogCapture&) = delete;
    DebugLogCapture& operator=(const DebugLogCapture&) = delete;

    QStringList lines() const;
    bool contains(const QString& line) const { return lines().contains(line); }
    void clear();

    struct Impl;

private:
    Impl* d;
};

}  // namespace halvex
