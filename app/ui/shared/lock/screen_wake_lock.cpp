#include "ui/shared/lock/screen_wake_lock.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"

#include <QPointer>

namespace halvex {

ScreenWakeLock::ScreenWakeLock(QObject* parent) : QObject(parent) {}

ScreenWakeLock::ScreenWakeLock(std::unique_ptr<ScreenAwakePlatform> platform, QObject* parent)
    : QObject(parent), m_platform(std::move(platform)) {}

// A request still held goes with the program's bus connection.
ScreenWakeLock::~ScreenWakeLock() = default;

QString ScreenWakeLock::unavailableText() const {
    return m_available ? QString() : u"Bildschirm wach halten ist auf diesem System nicht verfügbar."_qs;
}

void ScreenWakeLock::setKeepAwake(bool on) {
    m_keepAwake = on;
    ++m_switches;
    Q_EMIT keepAwakeChanged();
    auto t = apply();
}

// One run at a time; after each answer it compares the request with the switch again, so quick
// switching ends in the state of the last switch.
QCoro::Task<void> ScreenWakeLock::apply() {
    if (m_applying) co_return;
    m_applying = true;
    OwnerGuard<ScreenWakeLock> self(this);
    while (true) {
        if (m_keepAwake && !m_cookie) {
            if (!m_platform) m_platform = createScreenAwakePlatform();
            const std::optional<quint32> cookie =
                co_await m_platform->inhibit(u"halvex"_qs, u"Die Praxis-App hält den Bildschirm wach."_qs);
            if (!self) co_return;
            m_available = cookie.has_value();
            m_cookie = cookie;
            Q_EMIT stateChanged();
            if (!cookie) {
                debugLog(u"⚠️ Bildschirm wach halten nicht verfügbar."_qs);
                break;
            }
        } else if (!m_keepAwake && m_cookie) {
            const quint32 cookie = *std::exchange(m_cookie, std::nullopt);
            Q_EMIT stateChanged();
            co_await m_platform->release(cookie);
            if (!self) co_return;
        } else {
            break;
        }
    }
    m_applying = false;
}

}  // namespace halvex
