// The rights matrix without a backend: the ticks follow the resolved rights, only deviations are
// written (a role left without any is dropped, the reset writes null), a refused write flips the box
// back with its toast, and nothing happens without the admin role, for the admin column or without a
// practice.
#include "ui/office/screens/office/team/office_team_view_model.h"

#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QVariantMap>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Runs the view model on hand-fed streams and a fake write function. The view model is declared
// last and so destroyed first, while the streams and toasts it uses still exist.
struct RightsFixture : ::testing::Test {
    test::RecordingToasts toasts;
    QObject screen;
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    // Must replay: SetUp adds the admin's lock state before the view model exists to listen.
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    std::vector<Json> written;
    // Read at each write, so a test can switch from accepted to refused midway.
    bool accept = true;
    std::unique_ptr<OfficeTeamViewModel> vm;

    void SetUp() override {
        lock.add(test::adminSignedIn());
        OfficeTeamViewModel::Dependencies d;
        d.toast = &toasts;
        d.office = office;
        d.lockStates = lock;
        // Records the overrides before answering, so a refused write also appears in the list.
        d.writeRolePermissions = [this](qint64 id, Json overrides) -> QCoro::Task<bool> {
            EXPECT_EQ(id, 3);
            written.push_back(overrides);
            co_return bool(accept);
        };
        vm = std::make_unique<OfficeTeamViewModel>(std::move(d));
        vm->attachContext(&screen);
    }
    // Delivers the practice through the stream, as a service would; the id 3 is the one the fake
    // write expects.
    void practiceWith(std::optional<Json> overrides) {
        Office o;
        o.id = 3;
        o.rolePermissions = std::move(overrides);
        office.add(o);
    }
    // The ticked rights' keys of a column.
    QStringList ticked(const QString& role) const {
        // Keys come in row order, so comparing the lists also checks the order of the matrix.
        QStringList keys;
        for (const QVariant& row : vm->permissionRows())
            if (row.toMap()[role].toBool()) keys << row.toMap()[u"key"_qs].toString();
        return keys;
    }
    // Call it only while a practice is set, since the office pointer is followed directly.
    std::optional<Json> stored() const { return vm->state().office->rolePermissions; }
};

TEST_F(RightsFixture, DefaultsAndIgnoredValues) {
    // Neither value is usable: "ja" is no boolean and "alles" is no map of rights. Both columns
    // therefore show their defaults, and office_settings stays unticked for reception.
    practiceWith(Json{{"receptionist", {{"office_settings", "ja"}}}, {"therapist", "alles"}});
    EXPECT_EQ(ticked(u"receptionist"_qs),
              (QStringList{u"backoffice_tabs"_qs, u"messages_tab"_qs, u"change_appointment_times"_qs,
                           u"change_appointment_times_mobile"_qs, u"delete_records"_qs, u"view_history"_qs,
                           u"manage_therapists"_qs, u"edit_therapist_image"_qs, u"manage_absences"_qs}));
    EXPECT_EQ(ticked(u"therapist"_qs), (QStringList{u"change_appointment_times"_qs, u"change_appointment_times_mobile"_qs,
                                                    u"edit_therapist_image"_qs}));
    EXPECT_TRUE(vm->hasPermissionDeviations()) << "a non-empty role map counts, whatever its values";
    // Null, an empty map, and a map whose roles hold only an empty object or a number all count as
    // no deviation.
    for (const Json& none : {Json(), Json::object(), Json{{"therapist", Json::object()}, {"receptionist", 7}}}) {
        practiceWith(none);
        EXPECT_FALSE(vm->hasPermissionDeviations()) << none.dump();
    }
}

TEST_F(RightsFixture, OnlyDeviationsAreWrittenAndEditsCompose) {
    practiceWith(std::nullopt);
    // Reception has messages_tab by default, so false is a deviation and gets written.
    test::await(vm->setRolePermission(UserRole::receptionist, OfficePermission::messagesTab, false));
    EXPECT_EQ(written.back(), (Json{{"receptionist", {{"messages_tab", false}}}}));
    // The fake write sends nothing to the office stream, so the tick can only come from the state
    // set by the view model.
    EXPECT_FALSE(ticked(u"receptionist"_qs).contains(u"messages_tab"_qs)) << "shown before the stream answers";
    EXPECT_TRUE(vm->hasPermissionDeviations());
    // The second edit starts from the first one's result, so the written map must hold both roles.
    test::await(vm->setRolePermission(UserRole::therapist, OfficePermission::financeStatistics, true));
    EXPECT_EQ(written.back(),
              (Json{{"receptionist", {{"messages_tab", false}}}, {"therapist", {{"finance_statistics", true}}}}));
    // Both rights return to their defaults. Each role map becomes empty and is dropped, which
    // leaves {} and not null; null is written by the reset alone.
    test::await(vm->setRolePermission(UserRole::receptionist, OfficePermission::messagesTab, true));
    test::await(vm->setRolePermission(UserRole::therapist, OfficePermission::financeStatistics, false));
    EXPECT_EQ(written.back(), Json::object());
    EXPECT_FALSE(vm->hasPermissionDeviations());
    // From the view: an undefined value is false.
    vm->setRolePermissionFor(u"receptionist"_qs, u"view_history"_qs, QVariant());
    // No await is needed before this check, because the fake write finishes without suspending.
    EXPECT_EQ(written.back(), (Json{{"receptionist", {{"view_history", false}}}}));
    test::await(vm->resetRolePermissions());
    EXPECT_TRUE(written.back().is_null());
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Rechte auf den Standard zurückgesetzt."_qs});
}

TEST_F(RightsFixture, ARefusedWriteFlipsBackAndGuardsStaySilent) {
    practiceWith(Json{{"receptionist", {{"messages_tab", false}}}});
    accept = false;
    test::await(vm->setRolePermission(UserRole::therapist, OfficePermission::viewHistory, true));
    // The write was tried once and refused; the checks below show the practice as it was before
    // the click.
    EXPECT_EQ(written.size(), 1u);
    EXPECT_EQ(stored(), (Json{{"receptionist", {{"messages_tab", false}}}}));
    EXPECT_FALSE(ticked(u"therapist"_qs).contains(u"view_history"_qs));
    test::await(vm->resetRolePermissions());
    EXPECT_EQ(toasts.of(u"error"_qs), (QStringList{u"Recht konnte nicht gespeichert werden."_qs,
                                                   u"Rechte konnten nicht zurückgesetzt werden."_qs}));
    EXPECT_EQ(stored(), (Json{{"receptionist", {{"messages_tab", false}}}}));

    // From here each call must stop at a guard. The list is emptied so that any write at all would
    // show.
    written.clear();
    test::await(vm->setRolePermission(UserRole::admin, OfficePermission::viewHistory, false));
    AppLockState desk = test::adminSignedIn();
    // Only the effective role changes; the rest of the signed-in admin's state stays the same.
    desk.effectiveRole = UserRole::receptionist;
    lock.add(desk);
    test::await(vm->setRolePermission(UserRole::therapist, OfficePermission::viewHistory, true));
    test::await(vm->resetRolePermissions());
    // The admin is back, so the missing practice is the only thing left to stop the last call.
    lock.add(test::adminSignedIn());
    office.add(std::nullopt);
    test::await(vm->setRolePermission(UserRole::therapist, OfficePermission::viewHistory, true));
    EXPECT_TRUE(written.empty());
    // Still the two errors from the refused writes: a call stopped by a guard adds no toast.
    EXPECT_EQ(toasts.of(u"error"_qs).size(), 2);
}

}  // namespace
}  // namespace halvex
