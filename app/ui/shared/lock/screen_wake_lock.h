#pragma once

#include "ui/shared/lock/screen_awake_platform.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <memory>
#include <optional>

namespace halvex {

// The platform's keep-the-screen-awake switch: while it is on, the system is asked to keep the screen
// on (on Linux the desktop's screen-saver inhibit); switched off, the request is released. When the
// system offers no such service, `available` turns false and `unavailableText` tells so.
class ScreenWakeLock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keepAwake READ keepAwake NOTIFY keepAwakeChanged)
    Q_PROPERTY(int switchCount READ switchCount NOTIFY keepAwakeChanged)
    Q_PROPERTY(bool inhibited READ inhibited NOTIFY stateChanged)
    Q_PROPERTY(bool available READ available NOTIFY stateChanged)
    Q_PROPERTY(QString unavailableText READ unavailableText NOTIFY stateChanged)
public:
    // The platform's own request, made when the switch is first turned on.
    explicit ScreenWakeLock(QObject* parent = nullptr);
    ScreenWakeLock(std::unique_ptr<ScreenAwakePlatform> platform, QObject* parent = nullptr);
    ~ScreenWakeLock() override;

    bool keepAwake() const { return m_keepAwake; }
    // How often the switch was set (tests).
    int switchCount() const { return m_switches; }
    // The system holds a request of ours now.
    bool inhibited() const { return m_cookie.has_value(); }
    bool available() const { return m_available; }
    QString unavailableText() const;

    Q_INVOKABLE void setKeepAwake(bool on);

Q_SIGNALS:
    void keepAwakeChanged();
    void stateChanged();

private:
    QCoro::Task<void> apply();

    std::unique_ptr<ScreenAwakePlatform> m_platform;
    bool m_keepAwake = false;
    int m_switches = 0;
    bool m_available = true;
    bool m_applying = false;
    std::optional<quint32> m_cookie;
};

}  // namespace halvex
