/*
 * Reads and writes the times and dates of working-time rows as text. The two readers turn
 * unparsable text into a FormatError that names the column and quotes the value.
 */
#include "data/entities/db/working_time_rows.h"

#include <stdexcept>

namespace halvex {

QString backendTimeText(const TimeOfDay& t) { return db::TimeOfDayConverter::encode(t) + u":00"_qs; }

TimeOfDay requiredTimeOfDay(const JsonRow& row, std::string_view key) {
    const QString text = row.requiredText(key);
    try {
        // The converter reports bad text as std::invalid_argument, which is translated so that
        // callers deal with row errors only.
        return db::TimeOfDayConverter::decode(text);
    } catch (const std::invalid_argument&) {
        throw FormatError(QString::fromUtf8(key.data(), qsizetype(key.size())) + u": invalid time of day \""_qs + text +
                          u'"');
    }
}

QString paddedDateText(const Timestamp& t) {
    // Takes the date in the value's own zone and pads each part: 5 March 2024 gives "2024-03-05".
    const QDate d = t.date();
    return QString::number(d.year()).rightJustified(4, u'0') + u'-' +
           QString::number(d.month()).rightJustified(2, u'0') + u'-' + QString::number(d.day()).rightJustified(2, u'0');
}

Timestamp requiredDateTimeAsWritten(const JsonRow& row, std::string_view key) {
    const QString text = row.requiredText(key);
    const auto t = Timestamp::parseIso(text);
    if (!t)
        throw FormatError(QString::fromUtf8(key.data(), qsizetype(key.size())) + u": invalid date-time \""_qs + text +
                          u'"');
    return *t;
}

}  // namespace halvex
