/*
 * Reads a room from its backend row and writes it back: the id may be absent, a missing deleted
 * flag reads as false, and copyWith can change nothing but the name.
 */
#include "data/entities/db/room.h"

#include "data/entities/row/json_row.h"

namespace halvex {

Room Room::fromJson(const Json& row) {
    const JsonRow r(row, u"room");
    return Room{
        .id = r.strictInt("id"),
        .name = r.requiredText("name"),
        .officeId = r.requiredInt("office_id"),
        .deleted = r.strictBool("deleted", false),
    };
}

Json Room::toJson() const {
    JsonRowWriter w;
    w.set("id", id).set("name", name).set("office_id", officeId).set("deleted", deleted);
    return w.take();
}

Room Room::copyWith(const std::optional<QString>& newName) const {
    Room r = *this;
    if (newName) r.name = *newName;
    return r;
}

}  // namespace halvex
