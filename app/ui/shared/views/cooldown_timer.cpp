#include "ui/shared/views/cooldown_timer.h"

#include "core/clock.h"

namespace halvex {

CooldownTimer::CooldownTimer(QObject* parent) : QObject(parent) {
    m_timer.setInterval(1000);
    connect(&m_timer, &QTimer::timeout, this, &CooldownTimer::tick);
}

qint64 CooldownTimer::computeRemaining() const {
    if (!m_end.isValid()) return 0;
    const qint64 left = Clock::now().toQDateTime().msecsTo(m_end);
    return left > 0 ? left : 0;
}

void CooldownTimer::setRemaining(qint64 ms) {
    if (ms == m_remainingMs) return;
    m_remainingMs = ms;
    Q_EMIT remainingChanged();
}

void CooldownTimer::setEndTime(const QDateTime& end) {
    if (end == m_end && (end.isValid() == m_end.isValid())) return;
    m_end = end;
    const bool wasRunning = m_timer.isActive();
    m_timer.stop();
    setRemaining(computeRemaining());
    if (m_remainingMs > 0) m_timer.start();
    if (wasRunning != m_timer.isActive()) Q_EMIT runningChanged();
    Q_EMIT endTimeChanged();
}

void CooldownTimer::tick() {
    const qint64 left = computeRemaining();
    if (left <= 0 && m_timer.isActive()) {
        m_timer.stop();
        Q_EMIT runningChanged();
    }
    setRemaining(left);
}

}  // namespace halvex
