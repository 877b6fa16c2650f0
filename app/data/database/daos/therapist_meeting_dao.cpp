/*
 * Maps therapist meetings between database rows and TherapistMeeting values and hands that mapping
 * to the generic one-to-many DAO, which supplies the table operations. A write runs through toRow
 * and a read through fromRow, so a new column has to be added to both under the same name.
 */
#include "data/database/daos/therapist_meeting_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<TherapistMeeting> TherapistMeetingDao::tableMapping() {
    // The filter keeps rows whose deleted is 0 or NULL and drops those with 1, since NULL IS NOT
    // TRUE holds in SQL.
    return {
        .table = u"therapist_meetings"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .parentColumn = u"therapist_id"_qs,
        .toRow =
            [](const TherapistMeeting& m, LocalRowWriter& w) {
                w.set(u"id", m.id)
                    .set(u"created_at", m.createdAt)
                    .set(u"therapist_id", m.therapistId)
                    .set(u"office_id", m.officeId)
                    .set(u"title", m.title)
                    .set(u"weekday", m.weekday)
                    .set(u"start_time", TimeOfDayConverter::encode(m.startTime))
                    .set(u"end_time", TimeOfDayConverter::encode(m.endTime))
                    .set(u"deleted", m.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"therapist_meetings");
                // therapist_id is read as optional, so a meeting without a therapist stays apart
                // from one with id 0.
                return TherapistMeeting{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .therapistId = r.optInteger(u"therapist_id"),
                    .officeId = r.integer(u"office_id"),
                    .title = r.text(u"title"),
                    .weekday = int(r.integer(u"weekday")),
                    .startTime = TimeOfDayConverter::decode(r.text(u"start_time")),
                    .endTime = TimeOfDayConverter::decode(r.text(u"end_time")),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

// tableMapping() is static, so it can be called here before the base class is constructed.
TherapistMeetingDao::TherapistMeetingDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<TherapistMeeting>;
}  // namespace halvex::db
