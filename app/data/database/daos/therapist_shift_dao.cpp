/*
 * Describes the therapist_shifts table to the generic one-to-many DAO: how a shift becomes a row,
 * how a row becomes a shift, and in what order a therapist's shifts are listed. No live-row filter
 * is set, and neither lambda handles a deleted column.
 */
#include "data/database/daos/therapist_shift_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<TherapistShift> TherapistShiftDao::tableMapping() {
    // Rows sort by date first, with start_time deciding between shifts of equal date. The sort
    // sees the encoded form of start_time, so a change to the encoding in TimeOfDayConverter can
    // change the order of the list.
    return {
        .table = u"therapist_shifts"_qs,
        .parentOrder = u"ORDER BY date, start_time ASC"_qs,
        .parentColumn = u"therapist_id"_qs,
        .toRow =
            [](const TherapistShift& s, LocalRowWriter& w) {
                w.set(u"id", s.id)
                    .set(u"created_at", s.createdAt)
                    .set(u"therapist_id", s.therapistId)
                    .set(u"date", s.date)
                    .set(u"start_time", TimeOfDayConverter::encode(s.startTime))
                    .set(u"end_time", TimeOfDayConverter::encode(s.endTime))
                    .set(u"office_id", s.officeId);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"therapist_shifts");
                // Designated initializers must follow the declaration order of TherapistShift, or
                // this stops compiling.
                return TherapistShift{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .therapistId = r.integer(u"therapist_id"),
                    .date = r.dateTime(u"date"),
                    .startTime = TimeOfDayConverter::decode(r.text(u"start_time")),
                    .endTime = TimeOfDayConverter::decode(r.text(u"end_time")),
                    .officeId = r.integer(u"office_id"),
                };
            },
    };
}

TherapistShiftDao::TherapistShiftDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<TherapistShift>;
}  // namespace halvex::db
