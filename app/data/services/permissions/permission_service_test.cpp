// The rights of the acting person from hand-fed lock states and practice records.
#include "data/services/permissions/permission_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

UserProfile account(const QString& role) {
    UserProfile p;
    p.id = 1;
    p.email = u"chefin@praxis.de"_qs;
    p.role = role;
    return p;
}

AppLockState stateOf(std::optional<UserProfile> signedIn, ActiveAccessType access, std::optional<UserRole> role,
                     std::optional<qint64> profileId = std::nullopt) {
    AppLockState s;
    s.authenticatedUser = std::move(signedIn);
    s.activeAccessType = access;
    s.activeUserProfileId = profileId;
    s.effectiveRole = role;
    return s;
}

Office officeWith(std::optional<Json> overrides) {
    Office o;
    o.id = 7;
    o.rolePermissions = std::move(overrides);
    return o;
}

TEST(PermissionService, RightsFollowTheActingPersonAndTheOverrides) {
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    PermissionService p(lock, offices);
    std::vector<OfficePermissions> seen;
    Subscription sub = p.observe().listen([&](const OfficePermissions& v) { seen.push_back(v); });

    // Nobody known: no right, and the refusal names the missing right.
    EXPECT_EQ(p.current(), PermissionService::noRights());
    EXPECT_EQ(p.appointmentTimeChangeBlock(u"Termine absagen"_qs), u"Termine absagen — dafür fehlt dieser Rolle das Recht."_qs);

    lock.add(stateOf(account(u"receptionist"_qs), ActiveAccessType::authenticatedUser, UserRole::receptionist, 1));
    EXPECT_EQ(p.current(), OfficePermissions::resolve(UserRole::receptionist, std::nullopt));
    const bool historyByDefault = p.can(OfficePermission::viewHistory);
    const auto before = seen.size();
    offices.add({officeWith(Json{{"receptionist", {{"view_history", !historyByDefault}}}})});
    EXPECT_EQ(p.can(OfficePermission::viewHistory), !historyByDefault);
    EXPECT_EQ(seen.size(), before + 1);
    // The same role and rights again publish nothing.
    lock.add(stateOf(account(u"receptionist"_qs), ActiveAccessType::authenticatedUser, UserRole::receptionist, 1));
    EXPECT_EQ(seen.size(), before + 1);
    // The practice record gone: role defaults.
    offices.add({});
    EXPECT_EQ(p.can(OfficePermission::viewHistory), historyByDefault);

    // A therapist on an administrator's device, then back to the administrator.
    lock.add(stateOf(account(u"admin"_qs), ActiveAccessType::therapist, UserRole::therapist));
    EXPECT_EQ(p.current(), OfficePermissions::resolve(UserRole::therapist, std::nullopt));
    lock.add(stateOf(account(u"admin"_qs), ActiveAccessType::authenticatedUser, UserRole::admin, 1));
    EXPECT_EQ(p.current(), OfficePermissions::admin());
    EXPECT_EQ(p.appointmentTimeChangeBlock(u"Termine erstellen"_qs), std::nullopt);

    // A local user without a signed-in account keeps that user's rights; nobody at all has none.
    lock.add(stateOf(std::nullopt, ActiveAccessType::localUser, UserRole::therapist, 3));
    EXPECT_EQ(p.current(), OfficePermissions::resolve(UserRole::therapist, std::nullopt));
    lock.add(stateOf(std::nullopt, ActiveAccessType::none, std::nullopt));
    EXPECT_EQ(p.current(), PermissionService::noRights());

    p.dispose();
    lock.add(stateOf(account(u"admin"_qs), ActiveAccessType::authenticatedUser, UserRole::admin, 1));
    EXPECT_EQ(p.current(), PermissionService::noRights());
}

TEST(PermissionService, TheMobileRightCountsOnlyOnTabletsAndPhones) {
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    const Json overrides = {{"receptionist", {{"change_appointment_times", true}, {"change_appointment_times_mobile", false}}}};
    offices.add({officeWith(overrides)});
    lock.add(stateOf(account(u"receptionist"_qs), ActiveAccessType::authenticatedUser, UserRole::receptionist, 1));
    PermissionService p(lock, offices);
    const auto restore = PermissionService::isMobileDevice();
    EXPECT_EQ(p.appointmentTimeChangeBlock(u"Termine erstellen"_qs), std::nullopt);
    PermissionService::isMobileDevice() = [] { return true; };
    EXPECT_EQ(p.appointmentTimeChangeBlock(u"Termine erstellen"_qs),
              u"Termine erstellen — für diese Rolle nur am Rechner, nicht auf Tablet oder Handy."_qs);
    PermissionService::isMobileDevice() = restore;
}

}  // namespace
}  // namespace halvex
