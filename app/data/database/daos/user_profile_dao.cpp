#include "data/database/daos/user_profile_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

namespace {
// An account has one profile at the backend. A profile removed there and created anew (a member who
// leaves and is invited again) can leave its old row here until the next full load: the newest wins.
const QString kByUuid = u"SELECT * FROM user_profile WHERE uuid = ?1 ORDER BY id DESC LIMIT 1"_qs;

std::optional<bool> optBoolean(const LocalRowReader& r, QStringView column) {
    const auto v = r.optInteger(column);
    if (!v) return std::nullopt;
    return *v != 0;
}
}  // namespace

TableMapping<UserProfile> UserProfileDao::tableMapping() {
    return {
        .table = u"user_profile"_qs,
        .toRow =
            [](const UserProfile& p, LocalRowWriter& w) {
                w.set(u"id", p.id)
                    .set(u"uuid", p.uuid)
                    .set(u"officeId", p.officeId)
                    .set(u"email", p.email)
                    .set(u"firstName", p.firstName)
                    .set(u"lastName", p.lastName)
                    .set(u"imageUrl", p.imageUrl)
                    .set(u"role", p.role)
                    .set(u"unlockPinHash", p.unlockPinHash)
                    .set(u"unlockPinSalt", p.unlockPinSalt)
                    .set(u"unlockPinUpdatedAt", p.unlockPinUpdatedAt)
                    .set(u"createdAt", p.createdAt)
                    .set(u"confirm_active_prescription", p.confirmActivePrescription);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"user_profile");
                return UserProfile{
                    .id = r.integer(u"id"),
                    .uuid = r.text(u"uuid"),
                    .officeId = r.integer(u"officeId"),
                    .email = r.text(u"email"),
                    .firstName = r.optText(u"firstName"),
                    .lastName = r.optText(u"lastName"),
                    .imageUrl = r.optText(u"imageUrl"),
                    .role = r.text(u"role"),
                    .unlockPinHash = r.optText(u"unlockPinHash"),
                    .unlockPinSalt = r.optText(u"unlockPinSalt"),
                    .unlockPinUpdatedAt = r.optDateTime(u"unlockPinUpdatedAt"),
                    .createdAt = r.dateTime(u"createdAt"),
                    .confirmActivePrescription = optBoolean(r, u"confirm_active_prescription"),
                };
            },
    };
}

QCoro::Task<std::optional<UserProfile>> UserProfileDao::findByUuid(const QString& uuid) const {
    return querySingle(kByUuid, sqlArgs(uuid));
}

Stream<std::optional<UserProfile>> UserProfileDao::observeByUuid(const QString& uuid) const {
    return observeSingle(kByUuid, sqlArgs(uuid));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<UserProfile>;
}  // namespace halvex::db
