/*
 * Turns the pointer events of one touch into at most one haptic pulse. A press arms a single-shot
 * timer; either it fires first and gives the impact, or a move beyond 18 pixels stops it, after
 * which a begun drag gives the click. The flags set along the way live until the next press clears
 * them.
 */
#include "ui/shared/views/drag_hold_haptics.h"

#include <QLineF>

namespace halvex {

namespace {

class NoHaptics : public Haptics {
public:
    void mediumImpact() override {}
    void selectionClick() override {}
};

// Not owned: whoever sets it must keep the object alive while it is set.
Haptics* g_haptics = nullptr;

}  // namespace

Haptics& Haptics::shared() {
    static NoHaptics none;
    return g_haptics ? *g_haptics : none;
}

void Haptics::setShared(Haptics* haptics) { g_haptics = haptics; }

DragHoldHapticsTracker::DragHoldHapticsTracker(QObject* parent) : DragHoldHapticsTracker(nullptr, parent) {}

DragHoldHapticsTracker::DragHoldHapticsTracker(Haptics* haptics, QObject* parent)
    : QObject(parent), m_haptics(haptics) {
    m_timer.setSingleShot(true);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        m_holdFired = true;
        this->haptics().mediumImpact();
    });
}

void DragHoldHapticsTracker::setHoldDelayMs(int ms) {
    if (ms == m_timer.interval()) return;
    m_timer.setInterval(ms);
    Q_EMIT holdDelayMsChanged();
}

void DragHoldHapticsTracker::pointerDown(bool touch, QPointF position) {
    m_timer.stop();
    m_touch = touch;
    // Cleared here and not in pointerUp, so every press starts without the last one's pulses.
    m_holdFired = m_dragStarted = m_moved = m_impulseSent = false;
    if (touch) {
        m_origin = position;
        m_timer.start();
    } else {
        m_origin.reset();
    }
}

void DragHoldHapticsTracker::pointerMove(QPointF position) {
    // No origin means mouse, pen or no press, so such moves end here.
    if (!m_origin || m_moved) return;
    if (QLineF(*m_origin, position).length() > 18) {
        m_moved = true;
        m_timer.stop();
        tryDragImpulse();
    }
}

void DragHoldHapticsTracker::dragStarted() {
    m_dragStarted = true;
    tryDragImpulse();
}

void DragHoldHapticsTracker::pointerUp() {
    m_timer.stop();
    m_origin.reset();
}

void DragHoldHapticsTracker::tryDragImpulse() {
    // The move and the drag signal may come in either order; whichever completes the pair sends
    // the click.
    if (!m_touch || !m_dragStarted || !m_moved || m_holdFired || m_impulseSent) return;
    m_impulseSent = true;
    haptics().selectionClick();
}

}  // namespace halvex
