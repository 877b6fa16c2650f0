#include "data/di/startup_support.h"

#include "core/debug_log.h"
#include "core/exception_text.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QPointer>
#include <QTimer>

#include <qcoro/qcorosignal.h>

namespace halvex {

namespace {

class Race : public QObject {
    Q_OBJECT
public:
    bool finished = false;
    TimedOutcome outcome;
    void finish(bool timedOut, std::exception_ptr error) {
        if (finished) return;
        finished = true;
        outcome = {timedOut, std::move(error)};
        Q_EMIT done();
    }
Q_SIGNALS:
    void done();
};

QCoro::Task<void> runDetached(std::shared_ptr<Race> race, std::function<QCoro::Task<void>()> task) {
    try {
        co_await task();
        race->finish(false, nullptr);
    } catch (...) {
        race->finish(false, std::current_exception());
    }
}

}  // namespace

QCoro::Task<TimedOutcome> runWithTimeout(std::function<QCoro::Task<void>()> task, int timeoutMs) {
    auto race = std::make_shared<Race>();
    QTimer::singleShot(timeoutMs, race.get(), [r = race.get()] { r->finish(true, nullptr); });
    runDetached(race, std::move(task));
    if (!race->finished) co_await qCoro(race.get(), &Race::done);
    co_return TimedOutcome(race->outcome);
}

FrameworkErrorHandler& frameworkErrorHandler() {
    static FrameworkErrorHandler handler;
    return handler;
}

void reportFrameworkError(const FrameworkError& error) {
    if (const auto& h = frameworkErrorHandler()) h(error);
}

bool isKnownToolkitNoise(const QString& description) {
    // Platform plug-ins announce features they lack (offscreen, minimal); they are notices, not errors.
    return description.contains(u"This plugin does not support"_qs);
}

void installFrameworkErrorFilter() {
    FrameworkErrorHandler previous = frameworkErrorHandler();
    frameworkErrorHandler() = [previous](const FrameworkError& error) {
        if (isKnownToolkitNoise(error.description)) return;
        if (previous) previous(error);
    };
}

bool ViewFailureReporter::report(const QString& typeName, const QString& library, const QString& stack) {
    if (m_reported.contains(typeName)) return false;
    m_reported.insert(typeName);
    CrashReporter* reporter = m_reporter ? m_reporter() : nullptr;
    if (!reporter) return true;
    CrashScope scope;
    scope.tags.insert(u"source"_qs, u"error_surface"_qs);
    const QString firstLines = stack.split(u'\n').mid(0, 60).join(u'\n');
    scope.contexts["view_error"] = {{"exception_type", typeName.toStdString()},
                                    {"library", library.toStdString()},
                                    {"stack", stack.isEmpty() ? std::string() : firstLines.toStdString()}};
    auto t = [](CrashReporter* r, QString message, CrashScope s) -> QCoro::Task<void> {
        try {
            co_await r->captureMessage(message, CrashLevel::Error, s);
        } catch (...) {
        }
    }(reporter, u"Fehlerfläche angezeigt: "_qs + typeName, scope);
    return true;
}

bool isLoginCallbackLink(const QUrl& url) {
    return url.isValid() && url.scheme() == u"de.halvex.praxis"_qs && url.host() == u"login-callback"_qs &&
           (url.path().isEmpty() || url.path() == u"/"_qs) && url.userInfo().isEmpty() && url.port() == -1;
}

bool isOfflineFor(const QUrl& backend) {
    const QHostAddress host(backend.host());
    if (backend.host() == u"localhost"_qs || (!host.isNull() && host.isLoopback())) return false;
    const auto interfaces = QNetworkInterface::allInterfaces();
    for (const QNetworkInterface& i : interfaces) {
        const auto flags = i.flags();
        if (flags.testFlag(QNetworkInterface::IsUp) && flags.testFlag(QNetworkInterface::IsRunning) &&
            !flags.testFlag(QNetworkInterface::IsLoopBack))
            return false;
    }
    return true;
}

QCoro::Task<std::optional<QString>> fillWithOneRetry(std::function<QCoro::Task<void>()> fill,
                                                     std::function<QCoro::Task<bool>(std::exception_ptr)> resetAndRetry) {
    std::exception_ptr first;
    try {
        co_await fill();
        co_return std::nullopt;
    } catch (...) {
        first = std::current_exception();
    }
    const QString firstText = exceptionText(first, u"unbekannter Fehler"_qs);
    debugLog(u"❌ initServiceLocator fehlgeschlagen: "_qs + firstText);
    if (co_await resetAndRetry(first)) co_return std::nullopt;
    co_return firstText;
}

}  // namespace halvex

#include "startup_support.moc"
