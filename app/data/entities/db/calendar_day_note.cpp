#include "data/entities/db/calendar_day_note.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"
#include "data/entities/row/json_row.h"

namespace halvex {

namespace {
constexpr QStringView kCalendarDayNoteTable = u"calendar_day_note";
}

CalendarDayNote CalendarDayNote::fromJson(const Json& row) {
    const DecryptedRow plain(kCalendarDayNoteTable, row);
    const JsonRow r(plain, kCalendarDayNoteTable);
    return {
        .id = r.strictInt("id"),
        .officeId = r.requiredInt("office_id"),
        .date = r.calendarDate("date").value_or(Clock::now()),
        .note = r.text("note", QString()),
        .createdAt = r.dateTime("created_at").value_or(Clock::now()),
        .updatedAt = r.dateTime("updated_at").value_or(Clock::now()),
        .deleted = r.strictBool("deleted", false),
    };
}

Json CalendarDayNote::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("date", dateOnlyText(date.toLocal()))
        .set("note", note)
        .utc("created_at", createdAt)
        .utc("updated_at", updatedAt)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(kCalendarDayNoteTable, w.take());
}

}  // namespace halvex
