/*
 * Holds the display and resize rules for appointment tiles as free functions without state of
 * their own; the current time, where a rule needs it, is passed in by the caller. The look
 * functions map an appointment's status, its times and the patient's deleted flag to icons,
 * colours and German texts. For an edge resize, one of the two bounds functions first yields the
 * permitted minutes relative to the dragged edge, and snappedResizeDelta() then turns the pointer
 * movement into a grid step within them.
 */
#include "ui/shared/views/event/appointment_tile_rules.h"

#include "data/entities/db/therapist.h"
#include "utils/date_time_formatting.h"

#include <cmath>

namespace halvex {

QString toName(AppointmentViewSize size) {
    switch (size) {
    case AppointmentViewSize::l: return u"l"_qs;
    case AppointmentViewSize::m: return u"m"_qs;
    case AppointmentViewSize::s: return u"s"_qs;
    case AppointmentViewSize::xs: return u"xs"_qs;
    }
    // Reached only by a value outside the enumerators; the switch has no default, so compilers can
    // warn when a new size is not handled.
    return u"l"_qs;
}

AppointmentViewSize appointmentViewSizeFor(qreal width) {
    // The limits are exclusive and tested in ascending order: a width of 30 is already s, and 70
    // is already l.
    if (width < 30) return AppointmentViewSize::xs;
    if (width < 50) return AppointmentViewSize::s;
    if (width < 70) return AppointmentViewSize::m;
    return AppointmentViewSize::l;
}

int appointmentNameLinesFor(qreal height) { return height >= 52 ? 2 : 1; }

bool showsStatusCircle(const AppointmentWithDetails& a, bool hasStatusCycleAction) {
    // Comes first because a blocker shows no circle, even when a status action is available.
    // Without such an action, the circle appears just for a deleted patient or a recorded outcome.
    if (a.appointment.blocker) return false;
    if (hasStatusCycleAction) return true;
    if (a.patient.deleted) return true;
    return a.appointment.hasRecordedOutcome();
}

QColor compositeOverWhite(const QColor& c) {
    const double a = c.alphaF();
    // Standard blend per channel, rounded to the nearest integer. At alpha 125, a channel of 100
    // gives 100 * 0.49 + 255 * 0.51, so about 179. The result is opaque, so nothing behind the
    // tile shines through.
    const auto mix = [a](int channel) { return int(std::lround(channel * a + 255 * (1 - a))); };
    return QColor(mix(c.red()), mix(c.green()), mix(c.blue()));
}

QColor appointmentTileFill(const AppointmentWithDetails& a, const Timestamp& now) {
    QColor c = therapistPaletteColor(a.therapist.color);
    // Blocker is tested before the end time, so a past blocker keeps alpha 70 instead of switching
    // to 125. An appointment ending exactly at now is not faded yet.
    if (a.appointment.blocker)
        c.setAlpha(70);
    else if (a.appointment.end < now)
        c.setAlpha(125);
    return compositeOverWhite(c);
}

QString appointmentNameText(const Patient& p, AppointmentNameVariant variant) {
    const QString first = p.firstName.isEmpty() ? QString() : p.firstName.left(1);
    const QString last = p.lastName.isEmpty() ? QString() : p.lastName.left(1);
    switch (variant) {
    case AppointmentNameVariant::full:
        return p.firstName + u' ' + p.lastName + (p.deleted ? u" (gelöscht)"_qs : QString());
    // Without a first name the initial and its dot are left out, so the text is the last name
    // alone.
    case AppointmentNameVariant::short_: return first.isEmpty() ? p.lastName : first + u". "_qs + p.lastName;
    case AppointmentNameVariant::initials: return first + last;
    // The line break stays even if one initial is missing, so the other keeps its line.
    case AppointmentNameVariant::initialsStacked: return first + u'\n' + last;
    }
    return {};
}

QString timeRangeText(const QDateTime& start, const QDateTime& end) {
    return start.toString(u"HH:mm"_qs) + u" – "_qs + end.toString(u"HH:mm"_qs);
}

QString compactTimeRangeText(const QDateTime& start, const QDateTime& end) {
    return DateTimeFormatting::formattedTimeCompact(start) + u'–' + DateTimeFormatting::formattedTimeCompact(end);
}

QString blockerLabel(const Appointment& a) {
    // Trimming before the emptiness test makes a note of blanks count as no note.
    const QString note = a.note ? a.note->trimmed() : QString();
    return note.isEmpty() ? u"Freier Termin"_qs : note;
}

StatusIndicatorLook statusIndicatorLook(const AppointmentWithDetails& d, bool clickable, bool billed,
                                        const QColor& onPrimary, const QColor& error, const Timestamp& now) {
    const Appointment& a = d.appointment;
    const AppointmentStatus status = a.appointmentStatus();
    const bool noShow = status == AppointmentStatus::didNotShowUp || status == AppointmentStatus::canceledLate;
    StatusIndicatorLook look;
    // The order sets the priority: a deleted patient hides the billed mark, and billed hides the
    // outcome. Those first two looks carry no click hint, even when clickable is true.
    if (d.patient.deleted) {
        look = {0xE92E, QColor(Qt::white), u"Patient gelöscht"_qs, {}};
    } else if (billed) {
        look = {0xEF6E, onPrimary, u"Abgerechnet — das Rezept dieses Termins ist abgerechnet"_qs, {}};
    } else if (status == AppointmentStatus::completed) {
        look = {0xE668, onPrimary,
                clickable ? u"Stattgefunden · Klicken für nicht stattgefunden"_qs : u"Stattgefunden"_qs, {}};
    } else if (noShow) {
        look = {0xF566, QColor(Qt::white), label(status) + (clickable ? u" · Klicken für geplant"_qs : QString()), {}};
    } else {
        const bool pastPlanned = status == AppointmentStatus::planned && a.end < now;
        // Icon 0 with a transparent colour leaves the circle empty; the tooltip then tells a
        // missing status from an appointment still ahead.
        look = {0, QColor(Qt::transparent), pastPlanned ? u"Status fehlt"_qs : u"Geplant"_qs, {}};
        if (clickable) look.tooltip += u" · Klicken für stattgefunden"_qs;
    }
    // The background is chosen apart from the icon, so the two can come from different rules: a
    // billed no-show has the billed icon on the error colour. A completed appointment of an
    // existing patient gets no background.
    if (d.patient.deleted || noShow)
        look.background = error;
    else if (status == AppointmentStatus::planned)
        look.background = QColor(255, 255, 255, 75);
    return look;
}

StatusPillLook appointmentStatusPillLook(const Appointment& a, const Timestamp& now) {
    const AppointmentStatus status = a.appointmentStatus();
    const bool planned = status == AppointmentStatus::planned;
    // The time-based states apply to planned appointments alone; once another status is set, the
    // clock no longer matters. The start counts as running but the end does not, and at the exact
    // end instant neither state holds, so the plain planned look is used.
    const bool pastPlanned = planned && a.end < now;
    const bool running = planned && a.start <= now && a.end > now;
    StatusPillLook look;
    look.label = pastPlanned ? u"Status fehlt"_qs : running ? u"Findet gerade statt"_qs : label(status);
    const QColor green = QColor::fromRgba(kStatusGreen), teal = QColor::fromRgba(kStatusTeal),
                 red = QColor::fromRgba(kStatusRed);
    // Both time-based states return early, because the switch below would give a planned
    // appointment the green look.
    if (pastPlanned) {
        look.color = red;
        look.tooltip = u"Der Termin liegt in der Vergangenheit, hat aber noch keinen Status — bitte als "
                       u"„Stattgefunden“ oder „Abgesagt“ markieren."_qs;
        return look;
    }
    if (running) {
        look.color = red;
        look.tooltip = u"Der Termin läuft gerade."_qs;
        return look;
    }
    // No default case, so compilers can warn when a new status lacks a colour and tooltip.
    switch (status) {
    case AppointmentStatus::planned: look.color = green, look.tooltip = u"Der Termin ist geplant."_qs; break;
    case AppointmentStatus::completed: look.color = green, look.tooltip = u"Der Termin hat stattgefunden."_qs; break;
    case AppointmentStatus::canceledByOffice:
        look.color = teal, look.tooltip = u"Der Termin wurde durch die Praxis abgesagt."_qs;
        break;
    case AppointmentStatus::canceledByPatient:
        look.color = teal, look.tooltip = u"Der Termin wurde durch den Patienten abgesagt."_qs;
        break;
    case AppointmentStatus::canceledLate: look.color = teal, look.tooltip = u"Der Termin wurde zu spät abgesagt."_qs; break;
    case AppointmentStatus::didNotShowUp:
        look.color = teal, look.tooltip = u"Der Patient ist nicht zum Termin erschienen."_qs;
        break;
    case AppointmentStatus::requested:
        look.color = red, look.tooltip = u"Online-Terminanfrage – bitte bestätigen oder ablehnen."_qs;
        break;
    }
    return look;
}

int snappedResizeDelta(qreal accumulatedPx, qreal pixelsPerMinute, int gridMinutes, const ResizeBounds& bounds) {
    // Guards the two divisions below: before the tile has a scale or a grid, a drag moves nothing.
    if (pixelsPerMinute <= 0 || gridMinutes <= 0) return 0;
    // std::round rounds halves away from zero.
    const int raw = gridMinutes * int(std::round(accumulatedPx / pixelsPerMinute / gridMinutes));
    // std::clamp is undefined when the lower bound exceeds the upper. This happens when a
    // 10-minute tile on a 15-minute grid has a neighbour right at its end: the bottom edge would
    // need at least 5 but may move 0.
    if (bounds.lower > bounds.upper) return 0;
    // The limit wins over the grid: a raw 30 with an upper bound of 20 gives 20, so the edge meets
    // the neighbour exactly.
    return std::clamp(raw, bounds.lower, bounds.upper);
}

// Negative when b lies before a, which the bounds rely on for limits above an edge.
int wholeMinutesBetween(const Timestamp& a, const Timestamp& b) { return int((b.micros() - a.micros()) / 60'000'000); }

ResizeBounds tileResizeBounds(bool topEdge, const Timestamp& start, const Timestamp& end, int grid,
                              const std::optional<Timestamp>& earliestStart, const std::optional<Timestamp>& latestEnd) {
    const int duration = wholeMinutesBetween(start, end);
    // Deltas are relative to the moved edge, negative meaning earlier. For 9:00 to 9:45 on a grid
    // of 15 with the previous appointment ending at 8:30, the top edge may move from -30 to 30,
    // and the bottom edge no further up than -30.
    if (topEdge) return {earliestStart ? wholeMinutesBetween(start, *earliestStart) : -1440, duration - grid};
    return {grid - duration, latestEnd ? wholeMinutesBetween(end, *latestEnd) : 1440};
}

ResizeBounds previewResizeBounds(bool topEdge, const Timestamp& start, const Timestamp& end, int slot, int openingHour,
                                 int closingHour) {
    const int duration = wholeMinutesBetween(start, end);
    // The day is taken in local time, since opening and closing hours are wall-clock hours.
    const QDate day = start.toLocal().date();
    if (topEdge) return {wholeMinutesBetween(start, Timestamp::localFromParts(day, QTime(openingHour, 0))), duration - slot};
    // The closing hour may be 24: midnight at the end of the day.
    const Timestamp closing = closingHour >= 24 ? Timestamp::localMidnight(day.addDays(1))
                                                : Timestamp::localFromParts(day, QTime(closingHour, 0));
    // For 9:00 to 9:45 with a slot of 15 and closing at 18, the bottom edge may move from -30 to
    // 495 minutes on a day without a clock change.
    return {slot - duration, wholeMinutesBetween(end, closing)};
}

}  // namespace halvex
