#include "data/database/daos/calendar_day_note_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<CalendarDayNote> CalendarDayNoteDao::tableMapping() {
    return {
        .table = u"calendar_day_note"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .order = u"ORDER BY date ASC"_qs,
        .toRow =
            [](const CalendarDayNote& n, LocalRowWriter& w) {
                w.set(u"id", n.id)
                    .set(u"office_id", n.officeId)
                    .set(u"date", n.date)
                    .set(u"note", n.note)
                    .set(u"created_at", n.createdAt)
                    .set(u"updated_at", n.updatedAt)
                    .set(u"deleted", n.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"calendar_day_note");
                return CalendarDayNote{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .date = r.dateTime(u"date"),
                    .note = r.text(u"note"),
                    .createdAt = r.dateTime(u"created_at"),
                    .updatedAt = r.dateTime(u"updated_at"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

CalendarDayNoteDao::CalendarDayNoteDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<CalendarDayNote>;
}  // namespace halvex::db
