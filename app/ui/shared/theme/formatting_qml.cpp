/*
 * Passes each QML call on to a C++ formatter, so QML and C++ code share one set of texts and
 * rules. Most calls go to the static functions of DateTimeFormatting, the others to free functions
 * of the namespace or to TimeOfDayFormatting. No method reads or changes state of the object, so
 * calls can come in any order.
 */
#include "ui/shared/theme/formatting_qml.h"

#include "utils/date_time_formatting.h"
#include "utils/possessive_name.h"

namespace halvex {

using F = DateTimeFormatting;

QString DateTimeFormattingQml::formattedDate(const QDateTime& dt) const { return F::formattedDate(dt); }
QString DateTimeFormattingQml::formattedTime(const QDateTime& dt) const { return F::formattedTime(dt); }
QString DateTimeFormattingQml::formattedDateTime(const QDateTime& dt) const { return F::formattedDateTime(dt); }
QString DateTimeFormattingQml::formattedShortDate(const QDateTime& dt) const { return F::formattedShortDate(dt); }
QString DateTimeFormattingQml::formattedTimeShort(const QDateTime& dt) const { return F::formattedTimeShort(dt); }
QString DateTimeFormattingQml::formattedTimeCompact(const QDateTime& dt) const { return F::formattedTimeCompact(dt); }
QString DateTimeFormattingQml::formattedDayOfMonth(const QDateTime& dt) const { return F::formattedDayOfMonth(dt); }
QString DateTimeFormattingQml::formattedFullWeekday(const QDateTime& dt) const { return F::formattedFullWeekday(dt); }
QString DateTimeFormattingQml::formattedShortWeekday(const QDateTime& dt) const { return F::formattedShortWeekday(dt); }
QString DateTimeFormattingQml::formattedDateLong(const QDateTime& dt) const { return F::formattedDateLong(dt); }
QString DateTimeFormattingQml::formattedMonthAndYear(const QDateTime& dt) const { return F::formattedMonthAndYear(dt); }
QString DateTimeFormattingQml::formattedMonthShort(const QDateTime& dt) const { return F::formattedMonthShort(dt); }
QString DateTimeFormattingQml::formattedWeekdayWithDateTime(const QDateTime& dt) const {
    return F::formattedWeekdayWithDateTime(dt);
}
QString DateTimeFormattingQml::formattedShortWeekdayWithDateTime(const QDateTime& dt) const {
    return F::formattedShortWeekdayWithDateTime(dt);
}
QString DateTimeFormattingQml::formattedTimeOfDay(int hour, int minute) const {
    return TimeOfDayFormatting::formattedTime(hour, minute);
}
QString DateTimeFormattingQml::formattedWeekDayLong(int weekdayIndex) const {
    // The halvex:: prefix is required: inside this class the plain name finds the method itself,
    // which would then call itself without end. The same holds for the other prefixed calls whose
    // name matches their method.
    return halvex::formattedWeekDayLong(weekdayIndex);
}
QString DateTimeFormattingQml::weekdayShortName(int weekdayIndex) const {
    // Fixes the locale to germanLocale(), so QML passes only the index.
    return halvex::weekdayShortName(germanLocale(), weekdayIndex);
}
QString DateTimeFormattingQml::formatDuration(const QDateTime& start, const QDateTime& end) const {
    return halvex::formatDuration(start, end);
}
// Picks the overload that takes minutes. Without halvex:: the name lookup would stop at the
// two-argument method above, and the call would not compile.
QString DateTimeFormattingQml::formatDurationMinutes(int minutes) const { return halvex::formatDuration(minutes); }
QString DateTimeFormattingQml::possessiveName(const QString& name) const { return halvex::possessiveName(name); }
// The free function has another name than the method, so it needs no prefix.
int DateTimeFormattingQml::isoWeekNumber(const QDateTime& dt) const { return getIsoWeekNumber(dt); }
bool DateTimeFormattingQml::isToday(const QDateTime& dt) const { return halvex::isToday(dt); }

}  // namespace halvex
