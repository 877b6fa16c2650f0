#pragma once

#include "ui/shared/views/event/calendar_globals.h"

#include <QColor>
#include <QDateTime>
#include <QObject>
#include <QPointF>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

namespace halvex {

// The horizontal global position of the last primary or secondary tap-down on any appointment tile;
// none until the first. The quick view places its side panel by it.
ValueNotifier<std::optional<qreal>>& lastAppointmentTapX();
// The planner's flag: an accepted slot is being dragged.
ValueNotifier<bool>& plannerSlotDragging();

// The calendar-wide values that the appointment tiles read and write, for QML (AppointmentTileValues).
class AppointmentTileValues : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QVariant lastAppointmentTapX READ lastTapX NOTIFY lastTapXChanged)
    Q_PROPERTY(bool isDraggingAppointment READ isDragging WRITE setDragging NOTIFY draggingChanged)
    Q_PROPERTY(bool plannerSlotDragging READ slotDragging WRITE setSlotDragging NOTIFY slotDraggingChanged)
    Q_PROPERTY(QPointF appointmentDragGrabOffset READ grabOffset NOTIFY grabOffsetChanged)
public:
    explicit AppointmentTileValues(QObject* parent = nullptr);

    QVariant lastTapX() const;
    Q_INVOKABLE void setLastTapX(qreal x) { lastAppointmentTapX().set(x); }
    bool isDragging() const { return isDraggingAppointment().value(); }
    void setDragging(bool v) { isDraggingAppointment().set(v); }
    bool slotDragging() const { return plannerSlotDragging().value(); }
    void setSlotDragging(bool v) { plannerSlotDragging().set(v); }
    QPointF grabOffset() const { return appointmentDragGrabOffset(); }
    Q_INVOKABLE QPointF recordGrabOffset(const QPointF& tileTopLeft, const QPointF& pointer);
    Q_INVOKABLE void resetGrabOffset();
    // The therapist palette and dark colour of a colour index (therapistPaletteColor, therapistDarkColor).
    Q_INVOKABLE QColor paletteColor(int index) const;
    Q_INVOKABLE QColor darkColor(int index) const;
    // The snapped and bounded minutes of an edge resize of the planner's accepted slot.
    Q_INVOKABLE int previewResizeDelta(bool topEdge, qreal accumulatedPx, qreal pixelsPerMinute, int slotMinutes,
                                       const QDateTime& start, const QDateTime& end, int openingHour,
                                       int closingHour) const;
    // Closes every open tile tooltip.
    Q_INVOKABLE void dismissTooltips() { Q_EMIT tooltipsDismissed(); }

Q_SIGNALS:
    void lastTapXChanged();
    void draggingChanged();
    void slotDraggingChanged();
    void grabOffsetChanged();
    void tooltipsDismissed();

private:
    Subscription m_tap, m_drag, m_slot;
};

}  // namespace halvex
