/*
 * Describes how a Room is stored and loaded: the table, the condition for live rows, and a pair of
 * functions that turn a record into column values and back. The base class runs the queries and
 * calls these.
 */
#include "data/database/daos/room_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<Room> RoomDao::tableMapping() {
    return {
        .table = u"room"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const Room& r, LocalRowWriter& w) {
                // Column names must match those read below; officeId is camel case in the table as
                // well.
                w.set(u"id", r.id).set(u"name", r.name).set(u"officeId", r.officeId).set(u"deleted", r.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"room");
                return Room{.id = r.optInteger(u"id"),
                            .name = r.text(u"name"),
                            .officeId = r.integer(u"officeId"),
                            .deleted = r.boolean(u"deleted")};
            },
    };
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Room>;
}  // namespace halvex::db
