#pragma once

#include "ui/shared/lock/screen_awake_platform.h"

#include <QDBusConnection>

#include <memory>

namespace halvex {

// The freedesktop screen-saver inhibit (org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver,
// else at /ScreenSaver) on a bus connection: Inhibit(application, reason) → cookie, UnInhibit(cookie).
// The calls are asynchronous. The desktop drops the request by itself when the program leaves the bus.
// An object destroyed while a call waits (with the wake lock that owns it) asks no further path, and a
// cookie granted after it is gone is released at once.
class ScreenSaverInhibit : public ScreenAwakePlatform {
public:
    explicit ScreenSaverInhibit(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QCoro::Task<std::optional<quint32>> inhibit(QString application, QString reason) override;
    QCoro::Task<void> release(quint32 cookie) override;

private:
    QDBusConnection m_bus;
    QString m_path;  // the object path that answered Inhibit
    // Expires with the object: a call resumed after it ends instead of using it.
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
