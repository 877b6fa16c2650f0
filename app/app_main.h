#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <future>
#include <memory>

class QQuickView;

namespace halvex {

// The answer of a native channel call: success with a value (null for none), an error with a lower-case
// code, a German message (umlauts as "ae", "oe", "ue") and no details, or not implemented (also for a
// channel the host does not serve).
struct MethodAnswer {
    enum class Kind { Success, Error, NotImplemented };
    Kind kind = Kind::NotImplemented;
    QVariant value;
    QString code;
    QString message;

    static MethodAnswer success(QVariant v = {}) { return {Kind::Success, std::move(v), {}, {}}; }
    static MethodAnswer error(QString c, QString m) { return {Kind::Error, {}, std::move(c), std::move(m)}; }
    static MethodAnswer notImplemented() { return {}; }
};

// What the host offers the application: its native channels (card reader, scanner, text recognition),
// called by channel name ("de.halvex.praxis/…"), method name and one argument value.
class HostMessenger {
public:
    virtual ~HostMessenger() = default;
    virtual QCoro::Task<MethodAnswer> invokeMethod(QString channel, QString method, QVariant arguments) = 0;
};

// The running application as the host sees it.
class Application : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // An app link handed over by a second start of the program.
    virtual void openLink(const QString& link) = 0;
};

// Opens the plugins of the Qt Quick modules the start imports, and the libraries behind them, on a thread
// of its own, so that the engine's type loader finds them open instead of opening them one after
// another while it loads the root component. To be called once the application object exists.
std::future<void> openStartPlugins();

// The application's entry point: the command-line arguments after the program name (UTF-8), the host's
// messenger and the top-level window with its engine. The window stays the host's; the application puts its
// views into it and runs its start-up. None when the root component cannot be loaded.
std::unique_ptr<Application> appMain(const QStringList& arguments, HostMessenger* messenger, QQuickView& window);

}  // namespace halvex
