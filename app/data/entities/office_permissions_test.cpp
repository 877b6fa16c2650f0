/*
 * Checks how roles, defaults and overrides combine into rights, and how withOverride() edits the
 * overrides. The expected lists are literals or come from defaultsOf(), and permissions() returns
 * member order, so the vector comparisons check order as well as content. The dump() comparisons
 * rely on ordered_json keeping insertion order.
 */
#include "data/entities/office_permissions.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

using P = OfficePermission;

// Walks the members in the same order as permissions(), so the two vectors can be compared
// directly.
std::vector<P> defaultsOf(UserRole role) {
    std::vector<P> out;
    for (const auto p : enumMembers<P>())
        if (defaultFor(p, role)) out.push_back(p);
    return out;
}

}  // namespace

TEST(OfficePermissionsTest, AdminHoldsEveryRightWhateverTheOverrides) {
    // resolve() returns for admin before it looks at the overrides, so these two false entries
    // take nothing away.
    const Json overrides = {{"admin", {{"office_settings", false}, {"delete_records", false}}}};
    const auto resolved = OfficePermissions::resolve(UserRole::admin, overrides);
    EXPECT_EQ(resolved, OfficePermissions::admin());
    EXPECT_EQ(resolved.permissions(), enumMembers<P>());
    EXPECT_TRUE(resolved.can(P::officeSettings));
    // The same address twice: admin() hands out one static object.
    EXPECT_EQ(&OfficePermissions::admin(), &OfficePermissions::admin());
}

TEST(OfficePermissionsTest, DefaultsWithoutOverrides) {
    EXPECT_EQ(OfficePermissions::resolve(UserRole::therapist, std::nullopt).permissions(),
              (std::vector<P>{P::changeAppointmentTimes, P::changeAppointmentTimesOnMobile, P::editTherapistImage}));
    const auto reception = OfficePermissions::resolve(UserRole::receptionist, Json::object()).permissions();
    EXPECT_EQ(reception, defaultsOf(UserRole::receptionist));
    // Nine held plus the three checked below as absent account for all twelve rights.
    EXPECT_EQ(reception.size(), 9u);
    for (const auto p : {P::createTherapists, P::financeStatistics, P::officeSettings})
        EXPECT_EQ(std::count(reception.begin(), reception.end(), p), 0);
}

TEST(OfficePermissionsTest, BooleansOverrideOtherShapesAreIgnored) {
    // For the therapist, view_history is added and change_appointment_times removed. The text
    // "true", the 1 and the null are not booleans, so those rights keep their defaults, and
    // unknown_right is never looked up. The receptionist entry is a list and therefore ignored.
    const Json overrides = Json::parse(R"({
        "therapist": {"view_history": true, "change_appointment_times": false, "delete_records": "true",
                      "manage_absences": 1, "edit_therapist_image": null, "unknown_right": true},
        "receptionist": ["delete_records"],
        "owner": {"office_settings": true}
    })");
    const auto t = OfficePermissions::resolve(UserRole::therapist, overrides);
    EXPECT_EQ(t.permissions(),
              (std::vector<P>{P::changeAppointmentTimesOnMobile, P::viewHistory, P::editTherapistImage}));
    EXPECT_EQ(OfficePermissions::resolve(UserRole::receptionist, overrides).permissions(),
              defaultsOf(UserRole::receptionist));
    EXPECT_EQ(OfficePermissions::resolve(UserRole::receptionist, Json{{"receptionist", "x"}}).permissions(),
              defaultsOf(UserRole::receptionist));
    // Here the overrides as a whole are no object, so the role is not even looked up.
    EXPECT_EQ(OfficePermissions::resolve(UserRole::therapist, Json::array()).permissions(),
              defaultsOf(UserRole::therapist));
}

TEST(OfficePermissionsTest, WithOverrideStoresOnlyDeviations) {
    // The receptionist holds delete_records by default, so false is a deviation and gets stored.
    const Json first = OfficePermissions::withOverride(std::nullopt, UserRole::receptionist, P::deleteRecords, false);
    EXPECT_EQ(first.dump(), R"({"receptionist":{"delete_records":false}})");
    // Back to the default: the right goes, then the role, leaving an empty object.
    const Json cleared = OfficePermissions::withOverride(first, UserRole::receptionist, P::deleteRecords, true);
    EXPECT_TRUE(cleared.is_object());
    EXPECT_TRUE(cleared.empty());
    // Setting a right to its default where none was stored changes nothing.
    EXPECT_EQ(OfficePermissions::withOverride(std::nullopt, UserRole::therapist, P::viewHistory, false),
              Json::object());
}

TEST(OfficePermissionsTest, WithOverrideKeepsOrderForeignKeysAndItsInput) {
    const Json input = Json::parse(R"({
        "legacy": 1,
        "therapist": {"view_history": true, "x_custom": "keep"},
        "receptionist": {"delete_records": false},
        "admin": {"office_settings": false}
    })");
    const Json copy = input;
    // false is the therapist's default for view_history, so the key goes; x_custom keeps the role
    // object from becoming empty and being removed.
    Json out = OfficePermissions::withOverride(input, UserRole::therapist, P::viewHistory, false);
    EXPECT_EQ(
        out.dump(),
        R"({"legacy":1,"therapist":{"x_custom":"keep"},"receptionist":{"delete_records":false},"admin":{"office_settings":false}})");
    // A new key goes to the end of the role's object, behind x_custom.
    out = OfficePermissions::withOverride(out, UserRole::therapist, P::manageAbsences, true);
    EXPECT_EQ(out["therapist"].dump(), R"({"x_custom":"keep","manage_absences":true})");
    out = OfficePermissions::withOverride(out, UserRole::receptionist, P::officeSettings, true);
    EXPECT_EQ(out["receptionist"].dump(), R"({"delete_records":false,"office_settings":true})");
    EXPECT_EQ(input, copy);
    // A role entry that is no object is replaced by a fresh one in its place.
    const Json odd =
        OfficePermissions::withOverride(Json{{"therapist", "x"}, {"z", 2}}, UserRole::therapist, P::viewHistory, true);
    EXPECT_EQ(odd.dump(), R"({"therapist":{"view_history":true},"z":2})");
}

TEST(OfficePermissionsTest, EqualityAndHash) {
    const Json overrides = {{"therapist", {{"view_history", true}}}};
    const auto a = OfficePermissions::resolve(UserRole::therapist, overrides);
    const auto b = OfficePermissions::resolve(UserRole::therapist, overrides);
    EXPECT_EQ(a, b);
    EXPECT_EQ(std::hash<OfficePermissions>{}(a), std::hash<OfficePermissions>{}(b));
    // One extra right changes the mask, so the values differ although the role is the same.
    EXPECT_NE(a, OfficePermissions::resolve(UserRole::therapist, std::nullopt));
    // Same rights, different roles.
    Json all = Json::object();
    // The overrides grant every right to both roles, which makes the masks equal and leaves the
    // role as the only difference, also against admin().
    for (const auto p : enumMembers<P>()) {
        all["therapist"][storedText(p).toStdString()] = true;
        all["receptionist"][storedText(p).toStdString()] = true;
    }
    const auto t = OfficePermissions::resolve(UserRole::therapist, all);
    const auto r = OfficePermissions::resolve(UserRole::receptionist, all);
    EXPECT_EQ(t.permissions(), r.permissions());
    EXPECT_NE(t, r);
    EXPECT_NE(t, OfficePermissions::admin());
}
