#pragma once

#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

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

}  // namespace halvex
