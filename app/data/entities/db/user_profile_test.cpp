/*
 * Pins down how UserProfile reads and writes backend rows, replaces the unlock PIN and derives
 * display texts. Most tests start from minimalRow, which holds just the required columns, and add
 * or replace one value, so that a failure points to that column. The name tests build profiles
 * directly through named instead. Where the current time enters a result, a fixed clock makes it
 * comparable.
 */
#include "data/entities/db/user_profile.h"

#include "core/clock.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

// Holds only the columns that fromJson requires; dropping either one makes the read throw
// TypeError.
Json minimalRow() { return Json{{"id", 3}, {"uuid", "u-3"}}; }

// Leaves the role and the other fields at their member defaults. With no e-mail given, the last
// name fallback, "Benutzer", can be reached.
UserProfile named(std::optional<QString> first, std::optional<QString> last, QString email = {}) {
    return UserProfile{.id = 1, .uuid = u"u"_qs, .email = email, .firstName = first, .lastName = last};
}

}  // namespace

TEST(UserProfileTest, DefaultsOfAMinimalRow) {
    // The row has no "created_at", so fromJson takes the current time. Without the fixed clock,
    // the later comparison with Clock::now() would see a different instant.
    const ScopedFixedClock clock(Timestamp::utcFromParts({2024, 1, 2}, {3, 4}).toLocal());
    const UserProfile p = UserProfile::fromJson(minimalRow());
    EXPECT_EQ(p.id, 3);
    EXPECT_EQ(p.uuid, u"u-3"_qs);
    EXPECT_EQ(p.officeId, 0);
    EXPECT_EQ(p.email, QString());
    EXPECT_TRUE(p.isLocalUser());
    EXPECT_EQ(p.createdAt, Clock::now());
    EXPECT_FALSE(p.confirmActivePrescription);
    EXPECT_FALSE(p.unlockPinUpdatedAt);
}

TEST(UserProfileTest, AnAbsentRoleIsTheLeastPrivilegedRole) {
    EXPECT_EQ(UserProfile::fromJson(minimalRow()).role, u"therapist"_qs);
    Json row = minimalRow();
    // An explicit null must behave like a missing role.
    row["role"] = nullptr;
    EXPECT_EQ(UserProfile::fromJson(row).userRole(), UserRole::therapist);
    // An unknown role stays in the text field as received, so writing the profile back does not
    // change it; only the enum view falls back to therapist.
    row["role"] = "owner";
    const UserProfile owner = UserProfile::fromJson(row);
    EXPECT_EQ(owner.role, u"owner"_qs);
    EXPECT_EQ(owner.userRole(), UserRole::therapist);
    // The enum view ignores case and surrounding blanks, so " Admin " counts as admin.
    row["role"] = " Admin ";
    EXPECT_EQ(UserProfile::fromJson(row).userRole(), UserRole::admin);
}

TEST(UserProfileTest, ReaderFailures) {
    // Builds a fresh minimal row for each call, so one bad value cannot influence the next check.
    const auto with = [](const char* key, Json value) {
        Json row = minimalRow();
        row[key] = std::move(value);
        return row;
    };
    EXPECT_THROW(UserProfile::fromJson(Json{{"uuid", "u"}}), TypeError);
    EXPECT_THROW(UserProfile::fromJson(with("id", "3")), TypeError);
    EXPECT_THROW(UserProfile::fromJson(with("uuid", 7)), TypeError);
    // The exception depends on the kind of value: a text that is no date gives FormatError, while
    // a number, even a plausible epoch time, gives TypeError.
    EXPECT_THROW(UserProfile::fromJson(with("created_at", "gestern")), FormatError);
    EXPECT_THROW(UserProfile::fromJson(with("created_at", 1700000000)), TypeError);
    EXPECT_THROW(UserProfile::fromJson(with("first_name", 1)), TypeError);
    // Numbers are not converted: 0 is no bool here, and 1.5 is no integer in the next check.
    EXPECT_THROW(UserProfile::fromJson(with("confirm_active_prescription", 0)), TypeError);
    EXPECT_THROW(UserProfile::fromJson(with("office_id", 1.5)), TypeError);
    // An unparsable PIN time reads as absent.
    EXPECT_FALSE(UserProfile::fromJson(with("unlock_pin_updated_at", "bald")).unlockPinUpdatedAt);
}

TEST(UserProfileTest, RoundTripsThroughTheBackendRow) {
    // In Central European time, 02:30 was skipped on 31 March 2024 and occurred twice on 29
    // October 2023. Run in that zone, the round trip covers both clock changes. The 250 ms check
    // that fractions of a second survive as well.
    const UserProfile p{.id = 9,
                        .uuid = u"2b1c"_qs,
                        .officeId = 4,
                        .email = u"anna@praxis.de"_qs,
                        .firstName = u"Anna"_qs,
                        .lastName = std::nullopt,
                        .imageUrl = u"https://x/a.png"_qs,
                        .role = u"receptionist"_qs,
                        .unlockPinHash = u"h"_qs,
                        .unlockPinSalt = u"s"_qs,
                        .unlockPinUpdatedAt = Timestamp::localFromParts({2024, 3, 31}, {2, 30}, 250),
                        .createdAt = Timestamp::localFromParts({2023, 10, 29}, {2, 30}),
                        .confirmActivePrescription = false};
    const Json j = p.toJson();
    QStringList keys;
    // Collects the keys in iteration order, so the check below covers the column order as well as
    // the names.
    for (auto it = j.begin(); it != j.end(); ++it) keys << QString::fromStdString(it.key());
    EXPECT_EQ(keys.join(u','),
              u"id,uuid,office_id,email,first_name,last_name,image_url,role,unlock_pin_hash,"
              "unlock_pin_salt,unlock_pin_updated_at,created_at,confirm_active_prescription"_qs);
    EXPECT_EQ(j["unlock_pin_updated_at"], p.unlockPinUpdatedAt->toIsoUtc().toStdString());
    // An absent value is written as null and its key is kept, which is why the row has all 13
    // keys.
    EXPECT_TRUE(j["last_name"].is_null());
    EXPECT_TRUE(QString::fromStdString(j["created_at"].get<std::string>()).endsWith(u'Z'));
    // False must not turn into null: the field has three states, and null means that no choice is
    // stored.
    EXPECT_EQ(j["confirm_active_prescription"], false);
    EXPECT_EQ(UserProfile::fromJson(j), p);
    EXPECT_EQ(j.size(), 13u);
}

TEST(UserProfileTest, CopyWithSetsTheUnlockPin) {
    const UserProfile p{.id = 1,
                        .uuid = u"u"_qs,
                        .unlockPinHash = u"h"_qs,
                        .unlockPinSalt = u"s"_qs,
                        .unlockPinUpdatedAt = Timestamp::localFromParts({2024, 1, 1})};
    const Timestamp t = Timestamp::localFromParts({2024, 2, 1});
    const UserProfile changed = p.copyWith(u"h2"_qs, u"s2"_qs, t);
    EXPECT_EQ(changed.unlockPinHash, u"h2"_qs);
    EXPECT_EQ(changed.unlockPinSalt, u"s2"_qs);
    EXPECT_EQ(changed.unlockPinUpdatedAt, t);
    // With nothing given, hash and salt survive but the update time is cleared. A caller that
    // wants to keep the time has to pass it again.
    const UserProfile kept = p.copyWith(std::nullopt, std::nullopt, std::nullopt);
    EXPECT_EQ(kept.unlockPinHash, u"h"_qs);
    EXPECT_EQ(kept.unlockPinSalt, u"s"_qs);
    EXPECT_FALSE(kept.unlockPinUpdatedAt);
}

TEST(UserProfileTest, DisplayNameAndInitials) {
    struct Case {
        UserProfile profile;
        QString name, initials;
    };
    // Separators decide the initials. "Hans - Peter" gives "HP" because blank, hyphen and blank
    // count as one separator, and "Marie-Luise Ötztal" gives "ML" because only the first two parts
    // count. A name made of separators alone, such as "-", is still shown as the name but leaves
    // no part, so its initials are "?".
    const Case cases[] = {
        {named(u"  Anna "_qs, u"Groß"_qs), u"Anna Groß"_qs, u"AG"_qs},
        {named(u"   "_qs, std::nullopt), u"Benutzer"_qs, u"B"_qs},
        {named(std::nullopt, std::nullopt, u"max.mustermann@praxis.de"_qs), u"max.mustermann@praxis.de"_qs, u"MM"_qs},
        {named(u" Hans - Peter "_qs, std::nullopt), u"Hans - Peter"_qs, u"HP"_qs},
        {named(u"Marie-Luise"_qs, u"Ötztal"_qs), u"Marie-Luise Ötztal"_qs, u"ML"_qs},
        {named(u"-"_qs, std::nullopt), u"-"_qs, u"?"_qs},
        {named(std::nullopt, u"ölfeld"_qs), u"ölfeld"_qs, u"Ö"_qs},
        {named(u"élodie"_qs, u"ßmith"_qs), u"élodie ßmith"_qs, u"ÉSS"_qs},
        {named(u"anna\u00a0berg"_qs, std::nullopt), u"anna\u00a0berg"_qs, u"AB"_qs},
        {named(std::nullopt, std::nullopt, u"_@_"_qs), u"_@_"_qs, u"?"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.profile.formattedName(), c.name);
        // The name is added to the message because the loop would otherwise not tell which case
        // failed.
        EXPECT_EQ(c.profile.initials(), c.initials) << c.name.toStdString();
    }
}
