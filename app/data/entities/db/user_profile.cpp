/*
 * Converts user profiles from and to backend rows and derives the name and initials shown for a
 * person. fromJson and toJson must use the same column names, or a profile no longer survives the
 * round trip. copyWith touches only the unlock PIN fields of a copy. initials works on the result
 * of formattedName, so the fallbacks to the e-mail address and to "Benutzer" reach the initials
 * too.
 */
#include "data/entities/db/user_profile.h"

#include "core/clock.h"
#include "data/entities/row/json_row.h"

#include <QRegularExpression>
#include <QStringList>

namespace halvex {

namespace {

constexpr QStringView kUserProfileTable = u"user_profile";

// The first character (a whole code point) of a non-empty text.
QString firstCharacter(const QString& s) { return s.left(s.at(0).isHighSurrogate() && s.size() > 1 ? 2 : 1); }

}  // namespace

UserProfile UserProfile::fromJson(const Json& row) {
    const JsonRow r(row, kUserProfileTable);
    // The initializers run from top to bottom, so the first bad column decides which exception
    // leaves. An unparsable "created_at" throws and only a missing one becomes the current time,
    // while an unparsable PIN time just reads as absent.
    return UserProfile{
        .id = r.requiredInt("id"),
        .uuid = r.requiredText("uuid"),
        .officeId = r.strictInt("office_id", 0),
        .email = r.strictText("email", QString()),
        .firstName = r.strictText("first_name"),
        .lastName = r.strictText("last_name"),
        .imageUrl = r.strictText("image_url"),
        .role = r.strictText("role", storedText(UserRole::therapist)),
        .unlockPinHash = r.strictText("unlock_pin_hash"),
        .unlockPinSalt = r.strictText("unlock_pin_salt"),
        .unlockPinUpdatedAt = r.dateTime("unlock_pin_updated_at"),
        .createdAt = r.strictDateTime("created_at").value_or(Clock::now()),
        .confirmActivePrescription = r.has("confirm_active_prescription")
                                         ? std::optional(r.strictBool("confirm_active_prescription"))
                                         : std::nullopt,
    };
}

Json UserProfile::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .set("uuid", uuid)
        .set("office_id", officeId)
        .set("email", email)
        .set("first_name", firstName)
        .set("last_name", lastName)
        .set("image_url", imageUrl)
        .set("role", role)
        .set("unlock_pin_hash", unlockPinHash)
        .set("unlock_pin_salt", unlockPinSalt)
        .utc("unlock_pin_updated_at", unlockPinUpdatedAt)
        .utc("created_at", createdAt)
        .set("confirm_active_prescription", confirmActivePrescription);
    return w.take();
}

UserProfile UserProfile::copyWith(std::optional<QString> newUnlockPinHash, std::optional<QString> newUnlockPinSalt,
                                  std::optional<Timestamp> newUnlockPinUpdatedAt) const {
    UserProfile p = *this;
    if (newUnlockPinHash) p.unlockPinHash = std::move(newUnlockPinHash);
    if (newUnlockPinSalt) p.unlockPinSalt = std::move(newUnlockPinSalt);
    // Assigned without a check, unlike hash and salt: passing nullopt clears the stored time.
    p.unlockPinUpdatedAt = newUnlockPinUpdatedAt;
    return p;
}

QString UserProfile::formattedName() const {
    QStringList parts;
    for (const auto* part : {&firstName, &lastName}) {
        // A name that is absent or only blanks adds no part, so the join leaves no stray space at
        // either end.
        if (!*part) continue;
        const QString t = (*part)->trimmed();
        if (!t.isEmpty()) parts.append(t);
    }
    if (!parts.isEmpty()) return parts.join(u' ');
    return email.isEmpty() ? u"Benutzer"_qs : email;
}

QString UserProfile::initials() const {
    // The Unicode option makes \s match the no-break space as well, and the hyphen stands last in
    // the class so that it is literal and forms no range.
    static const QRegularExpression separators(u"[\\s@._-]+"_qs, QRegularExpression::UseUnicodePropertiesOption);
    const QStringList parts = formattedName().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) return u"?"_qs;
    // Upper-casing comes last and can lengthen the text: "ß" becomes "SS", so two initials may
    // take three characters.
    if (parts.size() == 1) return firstCharacter(parts[0]).toUpper();
    return (firstCharacter(parts[0]) + firstCharacter(parts[1])).toUpper();
}

}  // namespace halvex
