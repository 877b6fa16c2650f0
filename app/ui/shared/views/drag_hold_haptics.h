#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointF>
#include <QTimer>

#include <optional>

namespace halvex {

// The platform's haptic patterns; on devices without haptics they do nothing.
class Haptics {
public:
    virtual ~Haptics() = default;
    virtual void mediumImpact() = 0;
    virtual void selectionClick() = 0;

    // The process-wide haptics (none on this desktop platform unless one is set).
    static Haptics& shared();
    static void setShared(Haptics* haptics);
};

// Haptic feedback for an element that is held or dragged on a touch screen: a touch held still for
// the hold delay gives one medium impact; a touch drag that starts (moved more than 18 logical
// pixels and the drag begun) before the hold fires gives one selection click. Mouse and pen give
// nothing. DragHoldHaptics.qml feeds it the pointer events without consuming them.
class DragHoldHapticsTracker : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int holdDelayMs READ holdDelayMs WRITE setHoldDelayMs NOTIFY holdDelayMsChanged)
public:
    explicit DragHoldHapticsTracker(QObject* parent = nullptr);
    explicit DragHoldHapticsTracker(Haptics* haptics, QObject* parent = nullptr);

    int holdDelayMs() const { return m_timer.interval(); }
    void setHoldDelayMs(int ms);

    Q_INVOKABLE void pointerDown(bool touch, QPointF position);
    Q_INVOKABLE void pointerMove(QPointF position);
    Q_INVOKABLE void dragStarted();
    Q_INVOKABLE void pointerUp();

Q_SIGNALS:
    void holdDelayMsChanged();

private:
    void tryDragImpulse();
    Haptics& haptics() { return m_haptics ? *m_haptics : Haptics::shared(); }

    Haptics* m_haptics = nullptr;
    QTimer m_timer;
    std::optional<QPointF> m_origin;
    bool m_touch = false;
    bool m_holdFired = false;
    bool m_dragStarted = false;
    bool m_moved = false;
    bool m_impulseSent = false;
};

}  // namespace halvex
