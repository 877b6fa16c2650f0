#pragma once

#include <QDate>
#include <QString>
#include <QTime>

namespace halvex {

// The vertical scale of the calendar's time grid. `reserved` is the height the view keeps for its
// header (90 in the day view, 105 in the week view); an available height that is not finite (or not
// positive) gives the minimum of 1.5 pixels per minute.
double calendarBaseHeightPerMinute(double availableHeight, double reserved, int openingHour, int closingHour);
// 60 ÷ the default duration for durations of 1 to 59 minutes, else 1.
double calendarZoom(int appointmentDurationMinutes);
double calendarHeightPerMinute(double availableHeight, double reserved, int openingHour, int closingHour,
                               int appointmentDurationMinutes);
// Grid lines per hour: 60 ÷ the slot length when it lies between 1 and 29 and divides 60, else 2.
int calendarLinesPerHour(int slotLength);
// Where a zoomed grid opens: one hour before `now` (or before the end hour after it), 0 without zoom
// or before the start hour.
double calendarInitialScrollOffset(int endHour, const QTime& now, int startHour, double heightPerMinute, double zoom);
// The title of a nine-week block: "3.3. – 9.3." (to Friday without weekends).
QString calendarWeekBlockTitle(const QDate& monday, bool includeWeekends);

}  // namespace halvex
