#pragma once

#include "ui/shared/lock/screen_awake_platform.h"

#include <QDBusConnection>

namespace halvex {

// The freedesktop screen-saver inhibit (org.freedesktop.ScreenSaver at /org/freedesktop/ScreenSaver,
// else at /ScreenSaver) on a bus connection: Inhibit(application, reason) → cookie, UnInhibit(cookie).
// The calls are asynchronous. The desktop drops the request by itself when the program leaves the bus.
class ScreenSaverInhibit : public ScreenAwakePlatform {
public:
    explicit ScreenSaverInhibit(QDBusConnection bus) : m_bus(std::move(bus)) {}

    QCoro::Task<std::optional<quint32>> inhibit(QString application, QString reason) override;
    QCoro::Task<void> release(quint32 cookie) override;

private:
    QDBusConnection m_bus;
    QString m_path;  // the object path that answered Inhibit
};

}  // namespace halvex
