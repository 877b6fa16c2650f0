#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// The platform's keep-the-screen-awake switch. Desktops keep their own power settings, so on this
// platform the switch is only remembered; a tablet build sets the system's flag here.
class ScreenWakeLock : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool keepAwake READ keepAwake NOTIFY keepAwakeChanged)
    Q_PROPERTY(int switchCount READ switchCount NOTIFY keepAwakeChanged)
public:
    using QObject::QObject;
    bool keepAwake() const { return m_keepAwake; }
    // How often the switch was set (tests).
    int switchCount() const { return m_switches; }
    Q_INVOKABLE void setKeepAwake(bool on) {
        m_keepAwake = on;
        ++m_switches;
        Q_EMIT keepAwakeChanged();
    }

Q_SIGNALS:
    void keepAwakeChanged();

private:
    bool m_keepAwake = false;
    int m_switches = 0;
};

}  // namespace halvex
