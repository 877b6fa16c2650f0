/*
 * Maps OfficeInvitation objects to rows of the office_invitation table and back. There is no
 * deleted flag; whether an invitation is still open follows from accepted_at alone.
 */
#include "data/database/daos/office_invitation_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<OfficeInvitation> OfficeInvitationDao::tableMapping() {
    // Writing a time to accepted_at is what takes an invitation out of the live rows, and setting
    // it back to NULL would reopen it.
    return {
        .table = u"office_invitation"_qs,
        .liveFilter = u"accepted_at IS NULL"_qs,
        .order = u"ORDER BY created_at DESC"_qs,
        .toRow =
            [](const OfficeInvitation& i, LocalRowWriter& w) {
                w.set(u"id", i.id)
                    .set(u"office_id", i.officeId)
                    .set(u"email", i.email)
                    .set(u"created_at", i.createdAt)
                    .set(u"accepted_at", i.acceptedAt);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"office_invitation");
                // acceptedAt needs the optional reader because NULL is the normal state of an open
                // invitation, while created_at is required and also drives the sort order.
                return OfficeInvitation{
                    .id = r.optInteger(u"id"),
                    .officeId = r.integer(u"office_id"),
                    .email = r.text(u"email"),
                    .createdAt = r.dateTime(u"created_at"),
                    .acceptedAt = r.optDateTime(u"accepted_at"),
                };
            },
    };
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<OfficeInvitation>;
}  // namespace halvex::db
