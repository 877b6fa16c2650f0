#include "data/entities/db/office_invitation.h"

#include "data/entities/row/json_row.h"

namespace halvex {

OfficeInvitation OfficeInvitation::fromJson(const Json& row) {
    const JsonRow r(row, u"office_invitation");
    return OfficeInvitation{
        .id = r.strictInt("id"),
        .officeId = r.requiredInt("office_id"),
        .email = r.requiredText("email"),
        .createdAt = r.requiredDateTime("created_at"),
        .acceptedAt = r.strictDateTime("accepted_at"),
    };
}

Json OfficeInvitation::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("office_id", officeId)
        .set("email", email)
        .utc("created_at", createdAt)
        .utc("accepted_at", acceptedAt);
    return w.take();
}

}  // namespace halvex
