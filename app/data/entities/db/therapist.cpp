/*
 * Converts therapists between backend rows and plain fields and derives display values from what
 * is stored. Reading deciphers the row before the strict field readers see it, and writing
 * enciphers it last. Roles and service blocks are kept as comma-joined text and parsed anew on
 * each query, so no parsed copy can go stale. The colour is a stored index, which is mapped into
 * the palettes only when a colour is asked for.
 */
#include "data/entities/db/therapist.h"

#include "data/crypto/field_crypto.h"
#include "data/entities/db/working_time_rows.h"
#include "data/entities/row/json_row.h"

#include <algorithm>

namespace halvex {

namespace {

// Parsed as written: UTC for a text with zone designator or offset, local otherwise.
std::optional<Timestamp> dateAsWritten(const JsonRow& r, std::string_view key) {
    // An absent date stays unset. Otherwise the value's text form is parsed, a separate route from
    // r.dateTime, which reads the other two dates of the row.
    const Json* v = r.find(key);
    if (!v) return std::nullopt;
    return Timestamp::parseIso(textForm(*v));
}

bool hasRole(const Therapist& t, TherapistRole role) {
    const auto list = t.roleList();
    return std::find(list.begin(), list.end(), role) != list.end();
}

}  // namespace

Therapist Therapist::fromJson(const Json& json) {
    // Must come before the field reads: the strict readers would otherwise take cipher text for
    // the actual name, e-mail or phone number.
    const DecryptedRow plain(u"therapist", json);
    const JsonRow r(plain, u"therapist");
    return Therapist{
        .id = r.strictInt("id"),
        .firstName = r.strictText("first_name", QString()),
        .lastName = r.strictText("last_name", QString()),
        .color = r.strictInt("color", 0),
        .imageUrl = r.strictText("image_url"),
        .phoneNumber = r.strictText("phone_number"),
        .email = r.strictText("email"),
        .vacationDays = r.strictNumber("vacation_days"),
        .unlockPinHash = r.strictText("unlock_pin_hash"),
        .unlockPinSalt = r.strictText("unlock_pin_salt"),
        .unlockPinUpdatedAt = r.dateTime("unlock_pin_updated_at"),
        .officeId = r.strictInt("office_id", 0),
        .createdAt = r.dateTime("created_at"),
        .roles = r.strictText("roles"),
        .serviceBlockIds = r.strictText("service_block_ids"),
        .schedulingMode = r.strictText("scheduling_mode"),
        .gender = r.strictText("gender"),
        .calendarFeedToken = r.strictText("calendar_feed_token"),
        .rotationWeeks = r.strictNumber("rotation_weeks"),
        .rotationAnchorDate = dateAsWritten(r, "rotation_anchor_date"),
        .active = r.strictBool("active", true),
        .deleted = r.strictBool("deleted", false),
    };
}

Json Therapist::toJson() const {
    JsonRowWriter w;
    // The PIN fields and created_at are left out, so a therapist rebuilt from this row has lost
    // them. Absent rotation weeks are written as 1, so such a value comes back as 1 and no longer
    // as none.
    w.set("id", id)
        .set("first_name", firstName)
        .set("last_name", lastName)
        .set("color", color)
        .set("office_id", officeId)
        .set("image_url", imageUrl)
        .set("phone_number", phoneNumber)
        .set("email", email)
        .set("vacation_days", vacationDays)
        .set("roles", roles)
        .set("service_block_ids", serviceBlockIds)
        .set("scheduling_mode", schedulingMode)
        .set("gender", gender)
        .set("calendar_feed_token", calendarFeedToken)
        .set("rotation_weeks", rotationWeeks.value_or(1))
        .set("rotation_anchor_date",
             rotationAnchorDate ? std::optional<QString>(paddedDateText(*rotationAnchorDate)) : std::nullopt)
        .set("active", active)
        .set("deleted", deleted);
    return FieldCrypto::instance().encryptEntityJson(u"therapist", w.take());
}

Therapist Therapist::copyWith(const Changes& c) const {
    // Starting from a full copy carries over whatever Changes has no entry for, such as id,
    // colour, office and rotation.
    Therapist t = *this;
    // Names cannot be cleared, so none means keep; the fields below go through CopyArg, which
    // tells "left out" from "set to none".
    t.firstName = keepOr(c.firstName, firstName);
    t.lastName = keepOr(c.lastName, lastName);
    t.phoneNumber = c.phoneNumber.apply(phoneNumber);
    t.email = c.email.apply(email);
    t.vacationDays = c.vacationDays.apply(vacationDays);
    t.unlockPinHash = c.unlockPinHash.apply(unlockPinHash);
    t.unlockPinSalt = c.unlockPinSalt.apply(unlockPinSalt);
    t.unlockPinUpdatedAt = c.unlockPinUpdatedAt.apply(unlockPinUpdatedAt);
    t.roles = c.roles.apply(roles);
    t.serviceBlockIds = c.serviceBlockIds.apply(serviceBlockIds);
    t.gender = c.gender.apply(gender);
    return t;
}

namespace {

std::size_t paletteIndex(qint64 index) {
    // The size is made signed first; with an unsigned size a negative index would be converted to
    // a huge number before the division.
    const auto n = qint64(kTherapistPalette.size());
    // The % operator keeps the sign of the index, so one remainder is not enough. For -7 of 10 it
    // gives -7, adding 10 gives 3, and the second % leaves 3. For 13 it gives 3, then 13, then 3
    // again.
    return std::size_t(((index % n) + n) % n);
}

}  // namespace

// Both palettes share an index computed from the size of the first, so they must keep the same
// length.
QColor therapistPaletteColor(qint64 index) { return QColor::fromRgba(kTherapistPalette[paletteIndex(index)]); }
QColor therapistDarkColor(qint64 index) { return QColor::fromRgba(kTherapistAccentPalette[paletteIndex(index)]); }

quint32 Therapist::getColor() const { return therapistPaletteColor(color).rgba(); }
quint32 Therapist::accentColor() const { return therapistDarkColor(color).rgba(); }

std::vector<TherapistRole> Therapist::roleList() const {
    // Roles that are not set are passed on as none.
    return parseTherapistRoleList(roles ? OptText(QStringView(*roles)) : std::nullopt);
}
bool Therapist::isPhysiotherapist() const { return hasRole(*this, TherapistRole::physiotherapist); }
bool Therapist::isHeilpraktiker() const { return hasRole(*this, TherapistRole::heilpraktiker); }
bool Therapist::isSportTherapist() const { return hasRole(*this, TherapistRole::sportTherapist); }

std::vector<qint64> Therapist::serviceBlockIdSet() const {
    std::vector<qint64> out;
    if (!serviceBlockIds || serviceBlockIds->trimmed().isEmpty()) return out;
    for (const QStringView piece : QStringView(*serviceBlockIds).split(u',')) {
        bool ok = false;
        const qint64 v = piece.trimmed().toLongLong(&ok, 10);
        // Empty pieces, words and numbers too large for 64 bits fail to parse and are skipped. The
        // search through out drops repeats but keeps the order of first appearance: "7, x,3,7"
        // gives 7, 3.
        if (ok && std::find(out.begin(), out.end(), v) == out.end()) out.push_back(v);
    }
    return out;
}

std::optional<QString> Therapist::encodeServiceBlockIds(const std::vector<qint64>& ids) {
    // No ids are stored as none rather than as an empty text.
    if (ids.empty()) return std::nullopt;
    std::vector<qint64> sorted = ids;
    // std::unique removes only equal neighbours, so sorting has to come first: 7, 3, 7 becomes 3,
    // 7, 7 and is stored as "3,7".
    std::sort(sorted.begin(), sorted.end());
    sorted.erase(std::unique(sorted.begin(), sorted.end()), sorted.end());
    QStringList parts;
    parts.reserve(qsizetype(sorted.size()));
    for (qint64 v : sorted) parts << QString::number(v);
    return parts.join(u',');
}

// Trimming also removes the joining space when either name is empty.
QString Therapist::formattedName() const { return (firstName + u' ' + lastName).trimmed(); }

}  // namespace halvex
