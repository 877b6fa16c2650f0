#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "ui/shared/views/event/appointment_indicators.h"

#include <QColor>
#include <QDateTime>
#include <QString>

#include <optional>

namespace halvex {

enum class AppointmentViewSize { l, m, s, xs };
enum class AppointmentNameVariant { full, short_, initials, initialsStacked };

QString toName(AppointmentViewSize size);  // "l", "m", "s", "xs"

// The content variant by the tile's width: below 30 xs, below 50 s, below 70 m, else l.
AppointmentViewSize appointmentViewSizeFor(qreal width);
// Two name lines from a height of 52 px on.
int appointmentNameLinesFor(qreal height);

// Whether the tile shows the status circle.
bool showsStatusCircle(const AppointmentWithDetails& a, bool hasStatusCycleAction);

// The colour drawn over white, opaque.
QColor compositeOverWhite(const QColor& c);
// The tile fill: the palette colour at alpha 70 for blockers, 125 once ended, else opaque, over white.
QColor appointmentTileFill(const AppointmentWithDetails& a, const Timestamp& now);

QString appointmentNameText(const Patient& patient, AppointmentNameVariant variant);
// "HH:mm – HH:mm" and the compact "9–9:45".
QString timeRangeText(const QDateTime& start, const QDateTime& end);
QString compactTimeRangeText(const QDateTime& start, const QDateTime& end);
// The blocker's label: its trimmed note, else "Freier Termin".
QString blockerLabel(const Appointment& a);

// The status circle's look: the first matching rule wins. An invalid background means none.
struct StatusIndicatorLook {
    int icon = 0;
    QColor iconColor;
    QString tooltip;
    QColor background;
};
StatusIndicatorLook statusIndicatorLook(const AppointmentWithDetails& a, bool clickable, bool billed,
                                        const QColor& onPrimary, const QColor& error, const Timestamp& now);

// The coloured status pill: label, colour and tooltip.
struct StatusPillLook {
    QString label;
    QColor color;
    QString tooltip;
};
StatusPillLook appointmentStatusPillLook(const Appointment& a, const Timestamp& now);

// The minutes that an edge resize moves its edge: the pointer's accumulated movement snapped to the
// grid (halves away from zero) and kept inside the bounds; 0 when the bounds cross or without scale.
struct ResizeBounds {
    int lower = 0;
    int upper = 0;
};
int snappedResizeDelta(qreal accumulatedPx, qreal pixelsPerMinute, int gridMinutes, const ResizeBounds& bounds);
// Whole minutes from a to b, truncated toward zero.
int wholeMinutesBetween(const Timestamp& a, const Timestamp& b);
// The calendar tile: the bottom edge between one grid step of length and the next appointment (a day
// without one), the top edge between the previous appointment and one grid step of length.
ResizeBounds tileResizeBounds(bool topEdge, const Timestamp& start, const Timestamp& end, int gridMinutes,
                              const std::optional<Timestamp>& earliestStart, const std::optional<Timestamp>& latestEnd);
// The planner's accepted slot: inside the opening and closing hour of the start's day.
ResizeBounds previewResizeBounds(bool topEdge, const Timestamp& start, const Timestamp& end, int slotMinutes,
                                 int openingHour, int closingHour);

}  // namespace halvex
