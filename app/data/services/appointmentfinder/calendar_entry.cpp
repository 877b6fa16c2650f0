/*
 * Builds the text forms of calendar entries, with the entry's form composed from those of its type
 * and range.
 */
#include "data/services/appointmentfinder/calendar_entry.h"

namespace halvex {

QString toString(CalendarEntryType type) {
    switch (type) {
        case CalendarEntryType::therapistBlocked:
            return u"CalendarEntryType.therapistBlocked"_qs;
        case CalendarEntryType::patientOld:
            return u"CalendarEntryType.patientOld"_qs;
        case CalendarEntryType::patientAvailable:
            return u"CalendarEntryType.patientAvailable"_qs;
        case CalendarEntryType::patientNew:
            return u"CalendarEntryType.patientNew"_qs;
        case CalendarEntryType::appointmentSuggestion:
            return u"CalendarEntryType.appointmentSuggestion"_qs;
    }
    // Reached only by a value outside the named members; the switch has no default, so a new
    // member needs its own case.
    return QString();
}

QString toString(const DateTimeRange& range) {
    return u"DateTimeRange("_qs + range.start.toIsoString() + u" – "_qs + range.end.toIsoString() + u")"_qs;
}

// The halvex:: prefix is required, because inside the class the member toString hides the free
// functions of that name.
QString CalendarEntry::toString() const {
    return u"CalendarEntry(type: "_qs + halvex::toString(type) + u", range: "_qs + halvex::toString(range) +
           u", therapist: "_qs + (therapist ? QString::number(*therapist) : u"null"_qs) + u")"_qs;
}

}  // namespace halvex
