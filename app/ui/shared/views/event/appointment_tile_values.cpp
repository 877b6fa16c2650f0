/*
 * Lets QML read and write values that the whole calendar shares. The state sits in function-local
 * statics, not in the QML object, which subscribes to them on construction and turns each
 * notification into its own signal; a change made from C++ therefore reaches bindings too. The
 * grab offset has no listeners, so the two methods here that write it emit the signal themselves.
 */
#include "ui/shared/views/event/appointment_tile_values.h"

#include "ui/shared/views/event/appointment_tile_rules.h"

namespace halvex {

ValueNotifier<std::optional<qreal>>& lastAppointmentTapX() {
    // Without AlwaysNotify a second tap at the same x notifies nobody.
    static ValueNotifier<std::optional<qreal>, false> value;
    return value;
}

ValueNotifier<bool>& plannerSlotDragging() {
    static ValueNotifier<bool> value(false);
    return value;
}

AppointmentTileValues::AppointmentTileValues(QObject* parent) : QObject(parent) {
    m_tap = lastAppointmentTapX().addListener(this, [this] { Q_EMIT lastTapXChanged(); });
    m_drag = isDraggingAppointment().addListener(this, [this] { Q_EMIT draggingChanged(); });
    m_slot = plannerSlotDragging().addListener(this, [this] { Q_EMIT slotDraggingChanged(); });
}

QVariant AppointmentTileValues::lastTapX() const {
    const auto& v = lastAppointmentTapX().value();
    // An invalid QVariant arrives in QML as undefined, which keeps "no tap yet" apart from a tap
    // at 0.
    return v ? QVariant(*v) : QVariant();
}

QPointF AppointmentTileValues::recordGrabOffset(const QPointF& tileTopLeft, const QPointF& pointer) {
    const QPointF offset = recordAppointmentGrabOffset(tileTopLeft, pointer);
    Q_EMIT grabOffsetChanged();
    return offset;
}

void AppointmentTileValues::resetGrabOffset() {
    appointmentDragGrabOffset() = QPointF();
    Q_EMIT grabOffsetChanged();
}

QColor AppointmentTileValues::paletteColor(int index) const { return therapistPaletteColor(index); }
QColor AppointmentTileValues::darkColor(int index) const { return therapistDarkColor(index); }

int AppointmentTileValues::previewResizeDelta(bool topEdge, qreal accumulatedPx, qreal pixelsPerMinute, int slotMinutes,
                                              const QDateTime& start, const QDateTime& end, int openingHour,
                                              int closingHour) const {
    // The bounds count from the given start and end, so accumulatedPx has to be the movement since
    // those times held.
    const ResizeBounds bounds = previewResizeBounds(topEdge, Timestamp::fromQDateTime(start), Timestamp::fromQDateTime(end),
                                                    slotMinutes, openingHour, closingHour);
    return snappedResizeDelta(accumulatedPx, pixelsPerMinute, slotMinutes, bounds);
}

}  // namespace halvex
