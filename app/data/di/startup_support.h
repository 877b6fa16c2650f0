#pragma once

#include "data/services/crash_report/crash_reporter.h"

#include <QObject>
#include <QSet>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace halvex {

// Runs a task and waits for it at most `timeoutMs`; the task may go on after the time-out (it must keep
// what it touches alive itself). `error` holds its failure when it ended in time.
struct TimedOutcome {
    bool timedOut = false;
    std::exception_ptr error;
};
QCoro::Task<TimedOutcome> runWithTimeout(std::function<QCoro::Task<void>()> task, int timeoutMs);

// An error the toolkit reports (a QML error, a failed binding, a component that did not load).
struct FrameworkError {
    QString description;
    QString library;  // the part of the program it comes from ("qml", "quick" …)
};
// The toolkit's hook for framework errors: crash reporting installs its handler at its start; the start-up
// filter wraps whatever handler is installed at that moment.
using FrameworkErrorHandler = std::function<void(const FrameworkError&)>;
FrameworkErrorHandler& frameworkErrorHandler();
void reportFrameworkError(const FrameworkError& error);
// Known toolkit notices that are no errors of the program.
bool isKnownToolkitNoise(const QString& description);
// Installs the filter in front of the handler installed now; it drops known noise and passes all else on.
void installFrameworkErrorFilter();

// Reports views that failed to build: one crash report per failure type per process.
class ViewFailureReporter {
public:
    explicit ViewFailureReporter(std::function<CrashReporter*()> reporter) : m_reporter(std::move(reporter)) {}
    // True when this type was new and a report went out.
    bool report(const QString& typeName, const QString& library, const QString& stack);

private:
    std::function<CrashReporter*()> m_reporter;
    QSet<QString> m_reported;
};

// "de.halvex.praxis://login-callback" (with its query or fragment), nothing else.
bool isLoginCallbackLink(const QUrl& url);

// No network connection of any kind, as far as reaching `backend` goes: a backend on this machine is always
// reachable; otherwise the machine needs an interface that is up and running besides the loopback.
bool isOfflineFor(const QUrl& backend);

// Fills the registry; on failure runs the reset (which fills it once more). The error text of the first
// attempt when both failed, none on success.
QCoro::Task<std::optional<QString>> fillWithOneRetry(std::function<QCoro::Task<void>()> fill,
                                                     std::function<QCoro::Task<bool>(std::exception_ptr)> resetAndRetry);


}  // namespace halvex
