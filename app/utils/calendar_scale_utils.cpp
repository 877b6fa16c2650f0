/*
 * Computes the time grid's pixel scale as a base times a zoom: the base fits the opening hours
 * into the free height, the zoom enlarges it for default appointments shorter than an hour. The
 * scroll offset takes the scale and the zoom as arguments, so both have to come from the same
 * settings.
 */
#include "utils/calendar_scale_utils.h"

#include <algorithm>
#include <cmath>

namespace halvex {

double calendarBaseHeightPerMinute(double availableHeight, double reserved, int openingHour, int closingHour) {
    constexpr double minimum = 1.5;
    // An infinite height would otherwise give an infinite scale.
    if (!std::isfinite(availableHeight) || availableHeight <= 0) return minimum;
    const int span = closingHour - openingHour;
    const int minutes = span < 1 ? 60 : span * 60;
    // The minimum also catches a reserved height above the available one, where the quotient is
    // negative.
    return std::max(minimum, (availableHeight - reserved) / minutes);
}

double calendarZoom(int appointmentDurationMinutes) {
    // A default appointment gets the height of an unzoomed hour: 20 minutes × 3 = 60.
    if (appointmentDurationMinutes >= 1 && appointmentDurationMinutes <= 59) return 60.0 / appointmentDurationMinutes;
    return 1.0;
}

double calendarHeightPerMinute(double availableHeight, double reserved, int openingHour, int closingHour,
                               int appointmentDurationMinutes) {
    return calendarBaseHeightPerMinute(availableHeight, reserved, openingHour, closingHour) *
           calendarZoom(appointmentDurationMinutes);
}

int calendarLinesPerHour(int slotLength) {
    // A slot of 30 may fall through, as the fallback equals 60 / 30.
    if (slotLength >= 1 && slotLength <= 29 && 60 % slotLength == 0) return 60 / slotLength;
    return 2;
}

double calendarInitialScrollOffset(int endHour, const QTime& now, int startHour, double heightPerMinute, double zoom) {
    if (zoom <= 1) return 0;
    const int minute = now.hour() * 60 + now.minute();
    if (minute < startHour * 60) return 0;
    // At 20:00 with opening hours 8 to 18: min(1080, 1200) - 480 - 60 = 540 minutes.
    const int m = std::min(endHour * 60, minute) - startHour * 60 - 60;
    return m > 0 ? m * heightPerMinute : 0;
}

QString calendarWeekBlockTitle(const QDate& monday, bool includeWeekends) {
    const QDate last = monday.addDays(includeWeekends ? 6 : 4);
    const auto dm = [](const QDate& d) { return QString::number(d.day()) + u'.' + QString::number(d.month()) + u'.'; };
    return dm(monday) + u" – "_qs + dm(last);
}

}  // namespace halvex
