/*
 * Gives the generic one-to-many DAO its mapping for weekly working hours, with therapist_id as the
 * parent. Times pass through TimeOfDayConverter on the way in and out, while weekday and
 * week_index are stored as plain integers.
 */
#include "data/database/daos/therapist_working_hours_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<TherapistWorkingHour> TherapistWorkingHoursDao::tableMapping() {
    // week_index is not part of the order, so slots of different weeks are mixed within a weekday:
    // weekday 1 of week 0 and weekday 1 of week 1 are sorted together by start_time, and both come
    // before weekday 2 of week 0.
    return {
        .table = u"therapist_working_hours"_qs,
        .parentOrder = u"ORDER BY weekday, start_time ASC"_qs,
        .parentColumn = u"therapist_id"_qs,
        .toRow =
            [](const TherapistWorkingHour& h, LocalRowWriter& w) {
                w.set(u"id", h.id)
                    .set(u"created_at", h.createdAt)
                    .set(u"therapist_id", h.therapistId)
                    .set(u"weekday", h.weekday)
                    .set(u"start_time", TimeOfDayConverter::encode(h.startTime))
                    .set(u"end_time", TimeOfDayConverter::encode(h.endTime))
                    .set(u"office_id", h.officeId)
                    .set(u"week_index", h.weekIndex);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"therapist_working_hours");
                // The int(...) conversions are explicit because braces reject an implicit
                // narrowing conversion.
                return TherapistWorkingHour{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .therapistId = r.integer(u"therapist_id"),
                    .weekday = int(r.integer(u"weekday")),
                    .startTime = TimeOfDayConverter::decode(r.text(u"start_time")),
                    .endTime = TimeOfDayConverter::decode(r.text(u"end_time")),
                    .officeId = r.integer(u"office_id"),
                    .weekIndex = int(r.integer(u"week_index")),
                };
            },
    };
}

TherapistWorkingHoursDao::TherapistWorkingHoursDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<TherapistWorkingHour>;
}  // namespace halvex::db
