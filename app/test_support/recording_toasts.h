#pragma once

// A toast service that records what it was asked to show (kind and message); while it lives it is the
// process-wide one.
#include "data/services/toast/toast_service.h"

#include <algorithm>
#include <ostream>
#include <vector>

namespace halvex::test {

struct RecordedToast {
    QString kind;
    QString message;
    friend bool operator==(const RecordedToast&, const RecordedToast&) = default;
    friend void PrintTo(const RecordedToast& t, std::ostream* os) {
        *os << t.kind.toStdString() << ": \"" << t.message.toStdString() << '"';
    }
};

struct RecordingToasts : ToastService {
    std::vector<RecordedToast> shown;
    // What went to crash reporting with an error toast: faults only, no refused input.
    QStringList reported;
    RecordingToasts() { ToastService::setShared(this); }
    ~RecordingToasts() override { ToastService::setShared(nullptr); }
    void logInfo(QObject*, const QString& m, std::optional<QColor>) override { shown.push_back({u"info"_qs, m}); }
    void logInfoWithAction(QObject*, const QString& m, const QString&, std::function<void()>, std::optional<QString>,
                           std::function<void()>) override {
        shown.push_back({u"info"_qs, m});
    }
    void logWarning(QObject*, const QString& m) override { shown.push_back({u"warning"_qs, m}); }
    void logError(QObject*, const QString& m) override {
        shown.push_back({u"error"_qs, m});
        reported << m;
    }
    void logErrorUnreported(QObject*, const QString& m) override { shown.push_back({u"error"_qs, m}); }
    void logErrorWithLogText(QObject*, const QString& m, const QString& logText) override {
        shown.push_back({u"error"_qs, m});
        reported << logText;
    }
    void logErrorNotShown(const QString& m) override { reported << m; }
    void logBlocked(QObject*, const QString& m) override { shown.push_back({u"blocked"_qs, m}); }
    bool has(const QString& kind, const QString& message) const {
        return std::find(shown.begin(), shown.end(), RecordedToast{kind, message}) != shown.end();
    }
    // The messages of one kind, in order.
    QStringList of(const QString& kind) const {
        QStringList out;
        for (const RecordedToast& t : shown)
            if (t.kind == kind) out << t.message;
        return out;
    }
};

}  // namespace halvex::test
