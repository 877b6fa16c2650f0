#pragma once

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QTimer>

namespace halvex {

// The time left until an end time, refreshed every second while a wait runs (local clock).
// CooldownBuilder.qml shows its content with it.
class CooldownTimer : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // The moment the wait ends; an invalid date-time means no wait.
    Q_PROPERTY(QDateTime endTime READ endTime WRITE setEndTime NOTIFY endTimeChanged)
    // Whole milliseconds left, zero when no wait runs.
    Q_PROPERTY(qint64 remainingMs READ remainingMs NOTIFY remainingChanged)
    // Seconds left, rounded up (what a countdown shows).
    Q_PROPERTY(int remainingSeconds READ remainingSeconds NOTIFY remainingChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)
public:
    explicit CooldownTimer(QObject* parent = nullptr);

    QDateTime endTime() const { return m_end; }
    void setEndTime(const QDateTime& end);
    qint64 remainingMs() const { return m_remainingMs; }
    int remainingSeconds() const { return int((m_remainingMs + 999) / 1000); }
    bool running() const { return m_timer.isActive(); }

    // One tick of the periodic timer (tests call it directly).
    void tick();

Q_SIGNALS:
    void endTimeChanged();
    void remainingChanged();
    void runningChanged();

private:
    qint64 computeRemaining() const;
    void setRemaining(qint64 ms);

    QDateTime m_end;
    qint64 m_remainingMs = 0;
    QTimer m_timer;
};

}  // namespace halvex
