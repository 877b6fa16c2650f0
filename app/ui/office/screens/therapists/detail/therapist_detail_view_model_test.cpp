// The therapist detail over a real encrypted cache with a backend nobody answers: construction, the
// listeners, the rights of the person at the device, tabs, the form's change tests and the guards that
// refuse an operation before it writes (an unguarded write would end in a failure toast here).
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/timer_source.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/salutation/name_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"

#include <QJSEngine>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The office service answers with this id and therapist() puts it on its records, so rows the
// tests store belong to the practice the view model reads.
constexpr qint64 kOffice = 1;

// Starts from the signed-in admin and changes the effective role alone, so a difference between
// two test cases comes from the role and nothing else.
AppLockState asRole(UserRole role) {
    AppLockState s = adminSignedIn();
    s.effectiveRole = role;
    return s;
}
// Role, access type and therapist id are set together. The id decides whose page it is: for
// therapist 7, access 7 is the own page and access 8 a colleague's.
AppLockState inTherapistAccess(qint64 therapistId) {
    AppLockState s = adminSignedIn();
    s.effectiveRole = UserRole::therapist;
    s.activeAccessType = ActiveAccessType::therapist;
    s.activeTherapistId = therapistId;
    return s;
}

Therapist therapist(qint64 id, const QString& first, const QString& last = u"Berg"_qs) {
    Therapist t;
    t.id = id, t.officeId = kOffice, t.firstName = first, t.lastName = last;
    return t;
}

// Only the record is filled. Working hours, shifts and absences stay empty until a test adds them
// or the cache stream delivers its own version.
TherapistWithDetails withDetails(Therapist t) { return TherapistWithDetails{.therapist = std::move(t)}; }

// Has no id or name, because the search for the next free colour is tested on the colours of the
// existing therapists alone.
TherapistWithDetails coloured(qint64 color) {
    TherapistWithDetails t;
    t.therapist.color = color;
    return t;
}

// Shared by all tests here: a local cache with the real services on top, and streams, timers and a
// clock that the test moves by hand. A test stores rows, calls open() and then either checks at
// once what the constructor took over or spins the event loop until a stream has answered. The
// services hold references to members of local, so local has to stay declared before them; members
// are destroyed in reverse order.
struct TherapistDetailTest : ::testing::Test {
    LocalSyncServices local;
    TherapistServiceImpl therapists{local.entities, local.children, local.links, local.details};
    LocalOfficeService office{[]() -> QCoro::Task<qint64> { co_return kOffice; }, local.client, local.db->officeDao()};
    HolidayServiceImpl holidays;
    RecordingToasts toasts;
    // Replaying streams hand their latest value to a later subscriber. The tests depend on it:
    // they add a lock state first and open the view model afterwards.
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    Stream<std::vector<Office>> offices = Stream<std::vector<Office>>::replaying();
    std::unique_ptr<PermissionService> permissions;
    ManualTimerSource timers;
    QObject screen;
    // Fixes now at Wednesday, 11 June 2025, 10:00 local time, so dates in the tests don't depend
    // on the day they run.
    ScopedFixedClock clock{Timestamp::localFromParts(QDate(2025, 6, 11), QTime(10, 0))};

    // Both streams get a first value before the permission service is built on them, so it has a
    // signed-in admin and a list without practice overrides to start from.
    TherapistDetailTest() {
        lock.add(adminSignedIn());
        offices.add({});
        permissions =
            std::make_unique<PermissionService>(Stream<AppLockState>(lock), Stream<std::vector<Office>>(offices));
    }

    // Writes the therapist row and nothing else. Absences that a test adds to the returned value
    // exist only in the record passed to open(), and the cache's version, which lacks them, can
    // replace it once the event loop runs.
    TherapistWithDetails stored(Therapist t) {
        await(local.db->therapistDao().insertOrUpdate(t));
        return withDetails(std::move(t));
    }

    // No therapist means the form for a new one. The dependencies point into the fixture, so the
    // returned view model must be gone before the fixture is, which holds for the local pointers
    // in the tests.
    std::unique_ptr<TherapistDetailViewModel> open(std::optional<TherapistWithDetails> t,
                                                   std::vector<TherapistWithDetails> existing = {}, int tab = 0) {
        TherapistDetailViewModel::Dependencies d;
        d.entities = &local.entities, d.links = &local.links, d.children = &local.children;
        d.office = &office, d.therapists = &therapists, d.holidays = &holidays;
        // The view model gets a handle to the same lock stream, so a later lock.add() reaches a
        // page that is already open.
        d.lockStates = lock, d.permissions = permissions.get(), d.toast = &toasts, d.timers = &timers;
        d.backendUrl = u"https://backend.example"_qs;
        // Answers at once with fixed bytes, so picking an image never waits for a dialog and a
        // test sees whether the operation itself was refused.
        d.pickImage = []() -> QCoro::Task<std::optional<PickedImage>> { co_return PickedImage{"png", u"png"_qs}; };
        auto vm = std::make_unique<TherapistDetailViewModel>(std::move(t), std::move(existing), tab, d);
        // The context is what messages and navigation are tied to; opening the roster page, for
        // one, does nothing without it.
        vm->attachContext(&screen);
        return vm;
    }

    // Until the therapist stream has delivered a record that passes the test.
    static bool shows(TherapistDetailViewModel& vm, const std::function<bool(const TherapistWithDetails&)>& test) {
        // The optional is checked before the test function sees its content. To prove that the
        // cache has answered, the function must ask for something the record given to open() does
        // not have, otherwise the wait ends at once.
        return spinUntil([&] { return vm.state().therapist && test(*vm.state().therapist); });
    }
};

// Covers both ways to open the page, for a new and for an existing therapist, and what must be in
// place before any stream has delivered.
TEST_F(TherapistDetailTest, ConstructionAndTheNextFreeColour) {
    struct Case {
        std::vector<qint64> colours;
        int expected;
    };
    // The expected values pass over 1 and 2: with 0, 3 and 4 taken the answer is 5, although 1 and
    // 2 are unused. When 0 and 3 to 9 are taken nothing is left and it falls back to 0. Colours 1
    // and 2 in use don't matter: {1, 2} gives 0 and {0, 1, 2} gives 3.
    for (const Case& c :
         {Case{{0, 3, 4}, 5}, Case{{0, 3, 4, 5, 6, 7, 8, 9}, 0}, Case{{}, 0}, Case{{1, 2}, 0}, Case{{0, 1, 2}, 3}}) {
        std::vector<TherapistWithDetails> existing;
        for (qint64 colour : c.colours) existing.push_back(coloured(colour));
        EXPECT_EQ(open(std::nullopt, existing)->state().initialColorIndex, c.expected) << c.colours.size();
    }

    // A new therapist: the form in edit mode, no tabs, no therapist stream; the first-name focus 300 ms
    // after the first frame.
    auto created = open(std::nullopt, {}, 2);
    EXPECT_TRUE(created->state().editMode);
    EXPECT_TRUE(created->tabs().empty());
    // The requested tab index is kept although a new therapist has no tabs to show.
    EXPECT_EQ(created->activeTab(), 2);
    EXPECT_EQ(created->subscriptionCount(), 5u) << "practice, treatments, blocks, rights, lock state";
    EXPECT_FALSE(created->hasUnsavedChanges());
    EXPECT_FALSE(created->availabilityMissing());
    // A full second passes first, so a timer started at construction would already have fired.
    // After the frame, 299 ms and then 1 ms pin the delay to exactly 300 ms.
    timers.advance(std::chrono::seconds(1));
    EXPECT_EQ(created->firstNameFocus.count(), 0) << "not before the first frame";
    created->firstFrameDrawn();
    timers.advance(std::chrono::milliseconds(299));
    EXPECT_EQ(created->firstNameFocus.count(), 0);
    timers.advance(std::chrono::milliseconds(1));
    EXPECT_EQ(created->firstNameFocus.count(), 1);

    // An existing one: the form is filled from the route's record at once, the rights are there before
    // any stream has answered, and the record in the cache takes its place once its stream answers.
    Therapist anna = therapist(7, u"Anna"_qs);
    // An unknown role name is dropped and a repeated one counts once, so three entries become a
    // single role. The block ids keep their stored order, 4 before 2, and are not sorted.
    anna.phoneNumber = u"0301234"_qs, anna.vacationDays = 28, anna.roles = u"heilpraktiker,unknown,heilpraktiker"_qs;
    anna.serviceBlockIds = u"4,2"_qs, anna.gender = u"female"_qs;
    // The cache gets a newer version than the one handed to open(). They differ in last name and
    // gender, which shows which of the two filled the form at a given moment.
    Therapist newer = anna;
    newer.lastName = u"Brandt"_qs, newer.gender = u"Frau"_qs;
    stored(newer);
    // Has to exist before the view model is opened, or log lines written before the capture began
    // would be missing from the checks at the end.
    DebugLogCapture log;
    auto vm = open(withDetails(anna), {}, 1);
    EXPECT_EQ(vm->firstNameController.text(), u"Anna"_qs);
    EXPECT_EQ(vm->lastNameController.text(), u"Berg"_qs);
    EXPECT_EQ(vm->phoneController.text(), u"0301234"_qs);
    EXPECT_EQ(vm->emailController.text(), u""_qs);
    EXPECT_EQ(vm->vacationDaysController.text(), u"28"_qs);
    EXPECT_EQ(vm->state().roles, std::vector<TherapistRole>{TherapistRole::heilpraktiker});
    EXPECT_EQ(vm->state().assignedServiceBlockIds, (std::vector<qint64>{4, 2}));
    EXPECT_EQ(vm->state().gender, GenderType::female);
    EXPECT_FALSE(vm->state().editMode);
    EXPECT_EQ(vm->activeTab(), 1);
    EXPECT_TRUE(vm->canManageThisTherapist()) << "the rights are taken at construction";
    // One more than for a new therapist: the stream of the therapist's own record.
    EXPECT_EQ(vm->subscriptionCount(), 6u);
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.lastName == u"Brandt"; }));
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs);
    // A stored gender that can't be read clears the field; the value taken from the route's
    // record, female, must not linger.
    EXPECT_EQ(vm->state().gender, std::nullopt) << "\"Frau\" is no member name";
    EXPECT_TRUE(log.contains(u"Therapist updated (ID: 7)"_qs));
    EXPECT_TRUE(log.contains(u"Updated treatment list: 0"_qs));
}

// One page stays open while the cache, the lock state and the practice's overrides change beneath
// it. The steps build on each other, so their order matters.
TEST_F(TherapistDetailTest, TheListenersFollowTheCache) {
    Office practice;
    practice.id = kOffice, practice.zip = u"80331"_qs, practice.showWeekends = true;
    await(local.db->officeDao().replaceOffice(practice));
    await(local.db->treatmentDao().insertOrUpdate(Treatment{.id = 11, .name = u"KG"_qs, .officeId = kOffice}));
    await(local.db->heilpraktikerServiceBlockDao().insertOrUpdate(
        HeilpraktikerServiceBlock{.id = 21, .name = u"Erstanamnese"_qs, .officeId = kOffice}));
    TherapistWithDetails anna = stored(therapist(7, u"Anna"_qs));
    auto vm = open(anna);

    // Treatments, blocks and practice come from separate streams that may answer in any order, so
    // the test waits for the values and not for a fixed time.
    ASSERT_TRUE(spinUntil([&] { return vm->state().treatments.size() == 1 && vm->state().serviceBlocks.size() == 1; }));
    ASSERT_TRUE(spinUntil([&] { return vm->postalCode() == u"80331"_qs; }));
    EXPECT_TRUE(vm->showWeekends());
    EXPECT_FALSE(vm->rosterMode());

    // Availability by mode: fixed needs working hours, roster needs shifts.
    TherapistWorkingHour hour;
    hour.therapistId = 7, hour.officeId = kOffice, hour.weekday = 0, hour.startTime = {8, 0}, hour.endTime = {12, 0};
    // The flag is checked before and after each write and goes from missing to present, back to
    // missing with the change of mode, and to present again with the first shift.
    EXPECT_TRUE(vm->availabilityMissing());
    await(local.db->therapistWorkingHoursDao().insertOrUpdate(hour));
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return !t.workingHours.empty(); }));
    EXPECT_FALSE(vm->availabilityMissing());
    // Only the mode changes; the working hours stored above stay in place, so the flag can turn
    // back only because they no longer count.
    practice.schedulingMode = u"roster"_qs;
    await(local.db->officeDao().replaceOffice(practice));
    ASSERT_TRUE(spinUntil([&] { return vm->rosterMode(); }));
    EXPECT_TRUE(vm->availabilityMissing()) << "working hours do not count in roster mode";
    TherapistShift shift;
    shift.therapistId = 7, shift.officeId = kOffice, shift.date = Timestamp::localMidnight(QDate(2025, 6, 12));
    shift.startTime = {8, 0}, shift.endTime = {12, 0};
    await(local.db->therapistShiftDao().insertOrUpdate(shift));
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return !t.shifts.empty(); }));
    EXPECT_FALSE(vm->availabilityMissing());

    // The rights follow the lock state and the practice's overrides.
    lock.add(asRole(UserRole::receptionist));
    ASSERT_TRUE(spinUntil([&] { return !vm->isAdmin(); }));
    EXPECT_TRUE(vm->canManageThisTherapist());
    // Until now the receptionist could manage therapists by default. The override reaches the
    // permission service through the offices stream and not through the cached practice row, hence
    // the add() on the stream.
    practice.rolePermissions = Json{{"receptionist", {{"manage_therapists", false}}}};
    offices.add({practice});
    ASSERT_TRUE(spinUntil([&] { return !vm->canManageThisTherapist(); }));

    // A stored change outside edit mode refills the form; a deleted therapist stays shown as it was.
    Therapist renamed = anna.therapist;
    renamed.firstName = u"Anne"_qs;
    await(local.db->therapistDao().insertOrUpdate(renamed));
    ASSERT_TRUE(spinUntil([&] { return vm->firstNameController.text() == u"Anne"; }));
    // Deletion is a flag on the row, written like any other change, so the stream has a changed
    // row to react to.
    renamed.deleted = true;
    await(local.db->therapistDao().insertOrUpdate(renamed));
    // The expected outcome is that nothing changes, so there is no condition to wait for. The loop
    // runs for a fixed while to give the stream time to deliver the deletion.
    spinFor(400);
    ASSERT_TRUE(vm->state().therapist);
    EXPECT_FALSE(vm->state().therapist->therapist.deleted);
    EXPECT_EQ(vm->firstNameController.text(), u"Anne"_qs);
    // None of the changes above, the deletion included, may announce itself with a message.
    EXPECT_TRUE(toasts.shown.empty());
}

// Runs the same record past four people at the device and compares every right the page derives
// from the lock state.
TEST_F(TherapistDetailTest, RightsByRoleAndAccess) {
    TherapistWithDetails anna = stored(therapist(7, u"Anna"_qs));
    TherapistAbsence request;
    request.id = 1, request.therapistId = 7, request.reason = u"Urlaub"_qs, request.status = u"requested"_qs;
    // Three requests, the last one marked deleted, so two are open. They are not in the cache; the
    // checks run straight after open(), before a stream could deliver a record without them.
    anna.absences = {request, request, request};
    anna.absences[1].id = 2, anna.absences[2].id = 3, anna.absences[2].deleted = true;

    struct Case {
        const char* who;
        AppLockState lockState;
        bool own, manage, image, personal, requestOnly;
        int openRequests;
    };
    // The own page gives a therapist the same rights to manage, edit the image and see personal
    // sections as the office has, but absences stay requests. The count of open requests is 0 for
    // both therapist cases although two exist: it is meant for those who can decide on them.
    const std::vector<Case> cases = {
        {"admin", adminSignedIn(), false, true, true, true, false, 2},
        {"receptionist", asRole(UserRole::receptionist), false, true, true, true, false, 2},
        {"therapist on the own page", inTherapistAccess(7), true, true, true, true, true, 0},
        {"therapist on a colleague's page", inTherapistAccess(8), false, false, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.who);
        // Must come before open(), because the view model takes the rights while it is constructed
        // and the checks don't wait for a stream.
        lock.add(c.lockState);
        auto vm = open(anna);
        EXPECT_EQ(vm->isOwnTherapist(), c.own);
        EXPECT_EQ(vm->canManageThisTherapist(), c.manage);
        EXPECT_EQ(vm->canEditImage(), c.image);
        EXPECT_EQ(vm->canSeePersonalSections(), c.personal);
        EXPECT_EQ(vm->absencesAreRequestOnly(), c.requestOnly);
        EXPECT_EQ(vm->canModerateAbsences(), !c.requestOnly);
        EXPECT_EQ(vm->openAbsenceRequestCount(), c.openRequests);
        EXPECT_EQ(vm->isAdmin(), c.lockState.effectiveRole == UserRole::admin);
    }
}

TEST_F(TherapistDetailTest, TabsFollowTheSelectedRoles) {
    struct Case {
        QString roles;
        std::vector<TherapistDetailTab> tabs;
    };
    using T = TherapistDetailTab;
    // The first three tabs are there in every case. Physiotherapist or sport_therapist adds the
    // treatments tab and heilpraktiker its own, and the order of the tabs stays the same whatever
    // the order of the roles.
    const std::vector<Case> cases = {
        {u""_qs, {T::stammdaten, T::arbeitszeiten, T::abwesenheiten}},
        {u"heilpraktiker"_qs, {T::stammdaten, T::arbeitszeiten, T::abwesenheiten, T::heilpraktiker}},
        {u"physiotherapist,heilpraktiker"_qs,
         {T::stammdaten, T::arbeitszeiten, T::abwesenheiten, T::behandlungen, T::heilpraktiker}},
        {u"sport_therapist"_qs, {T::stammdaten, T::arbeitszeiten, T::abwesenheiten, T::behandlungen}},
    };
    for (const Case& c : cases) {
        Therapist t = therapist(7, u"Anna"_qs);
        t.roles = c.roles;
        EXPECT_EQ(open(withDetails(t))->tabs(), c.tabs) << c.roles.toStdString();
    }

    // A badge for missing working hours and for open requests; the assignment mode ends with a tab change.
    TherapistWithDetails anna = withDetails(therapist(7, u"Anna"_qs));
    TherapistAbsence request;
    request.id = 1, request.therapistId = 7, request.status = u"requested"_qs;
    // The same request twice, with one id: the count goes by entries, so the badge says 2.
    anna.absences = {request, request};
    auto vm = open(anna);
    // Reads the property as QML does. There the tabs are maps with a badge, while tabs() gives the
    // plain enum values.
    const QVariantList tabs = vm->property("tabs").toList();
    ASSERT_EQ(tabs.size(), 3);
    // The therapist has no working hours, so the second tab carries a badge with count 1; the
    // third names the two open requests.
    EXPECT_EQ(tabs[1].toMap()[u"badge"_qs].toMap()[u"count"_qs], 1);
    EXPECT_EQ(tabs[2].toMap()[u"badge"_qs].toMap()[u"text"_qs], u"2 offene Abwesenheits-Anträge"_qs);
    vm->toggleAssignmentEditMode();
    EXPECT_TRUE(vm->state().assignmentEditMode);
    vm->setActiveTab(2);
    EXPECT_FALSE(vm->state().assignmentEditMode);
    EXPECT_EQ(vm->activeTab(), 2);
}

// The comparison takes the form's texts after trimming and sets them against the stored record, so
// blanks alone are no change.
TEST_F(TherapistDetailTest, UnsavedChangesFollowTheTrimmedTexts) {
    // Hides the fixture's stored() within this test. The record is only handed to open() and never
    // written to the cache.
    Therapist stored = therapist(7, u"Anna"_qs);
    stored.email = u"anna@example.de"_qs, stored.vacationDays = 30;
    struct Case {
        const char* name;
        std::function<void(TherapistDetailViewModel&)> edit;
        bool changed;
    };
    // An emptied field counts as a change when something was stored: clearing the e-mail or the 30
    // vacation days does, a blank phone field without a stored number doesn't.
    const std::vector<Case> cases = {
        {"untouched", [](auto&) {}, false},
        {"blanks around the first name", [](auto& vm) { vm.firstNameController.setText(u"  Anna "_qs); }, false},
        {"an empty phone field for no phone number", [](auto& vm) { vm.phoneController.setText(u" "_qs); }, false},
        {"vacation days with blanks", [](auto& vm) { vm.vacationDaysController.setText(u" 30"_qs); }, false},
        {"another last name", [](auto& vm) { vm.lastNameController.setText(u"Brandt"_qs); }, true},
        {"e-mail emptied", [](auto& vm) { vm.emailController.setText(u""_qs); }, true},
        {"vacation days emptied", [](auto& vm) { vm.vacationDaysController.setText(u""_qs); }, true},
        {"a phone number", [](auto& vm) { vm.phoneController.setText(u"030"_qs); }, true},
        {"roles and gender are not compared",
         [](auto& vm) {
             vm.updateGender(GenderType::diverse);
             await(vm.toggleRole(TherapistRole::physiotherapist, true));
         },
         false},
    };
    // A fresh view model for each case, so one edit can't carry over into the next.
    for (const Case& c : cases) {
        auto vm = open(withDetails(stored));
        c.edit(*vm);
        EXPECT_EQ(vm->hasUnsavedChanges(), c.changed) << c.name;
    }
    auto created = open(std::nullopt);
    created->firstNameController.setText(u"Ben"_qs);
    EXPECT_FALSE(created->hasUnsavedChanges()) << "a new therapist has nothing stored to differ from";
}

// While the form is being edited, an incoming record is merged field by field: what the user
// changed stays, the rest follows the record. Outside edit mode the record replaces everything.
TEST_F(TherapistDetailTest, EditModeKeepsWhatTheUserChanged) {
    Therapist anna = therapist(7, u"Anna"_qs);
    anna.phoneNumber = u"0301"_qs, anna.gender = u"female"_qs;
    auto vm = open(stored(anna));
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails&) { return true; }));
    vm->editTherapist();
    ASSERT_TRUE(vm->state().editMode);
    vm->firstNameController.setText(u"Annika"_qs);
    vm->phoneController.setText(u"0302"_qs);
    vm->updateGender(GenderType::diverse);

    // Another device changes first and last name, phone and e-mail (an absence would do the same).
    Therapist elsewhere = anna;
    // First name and phone collide with what was typed, last name and e-mail don't. The phone
    // shows all three values: 0301 at the start, 0302 typed, 0309 from elsewhere, and the form
    // must keep 0302.
    elsewhere.firstName = u"Anne"_qs, elsewhere.lastName = u"Brandt"_qs, elsewhere.phoneNumber = u"0309"_qs;
    elsewhere.email = u"anne@example.de"_qs;
    await(local.db->therapistDao().insertOrUpdate(elsewhere));
    // Waits for the last name because only the new record has it; once it is there, the fields
    // checked below have been through the merge.
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& t) { return t.therapist.lastName == u"Brandt"; }));
    EXPECT_EQ(vm->firstNameController.text(), u"Annika"_qs) << "typed: kept";
    EXPECT_EQ(vm->phoneController.text(), u"0302"_qs) << "typed: kept";
    EXPECT_EQ(vm->lastNameController.text(), u"Brandt"_qs) << "untouched: follows the record";
    EXPECT_EQ(vm->emailController.text(), u"anne@example.de"_qs);
    EXPECT_EQ(vm->state().gender, GenderType::diverse);

    // Discarding fills everything from the stored record.
    vm->confirmDiscardUnsavedChanges();
    // Discarding goes back to the latest record and not to the one editing began with: the first
    // name becomes Anne, not Anna, and the phone 0309, not 0301.
    EXPECT_FALSE(vm->state().editMode);
    EXPECT_EQ(vm->firstNameController.text(), u"Anne"_qs);
    EXPECT_EQ(vm->phoneController.text(), u"0309"_qs);
    EXPECT_EQ(vm->state().gender, GenderType::female);
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Änderungen verworfen"_qs});

    // Outside edit mode a change refills what was typed.
    vm->phoneController.setText(u"0000"_qs);
    // Typing alone triggers no refill. It takes another stored change, 0308, to replace the typed
    // 0000.
    elsewhere.phoneNumber = u"0308"_qs;
    await(local.db->therapistDao().insertOrUpdate(elsewhere));
    ASSERT_TRUE(spinUntil([&] { return vm->phoneController.text() == u"0308"; }));
}

// Three people try operations they have no right to, then a new therapist is saved with bad input.
// No expectation waits for a result; the recorder of messages tells whether an operation got past
// its check.
TEST_F(TherapistDetailTest, RefusedOperationsWriteNothingAndSayNothing) {
    Therapist anna = therapist(7, u"Anna"_qs);
    // With a feed token and an image in place, turning off the feed and removing the image have
    // something to act on, so they can't stop merely for want of it.
    anna.calendarFeedToken = u"token"_qs, anna.imageUrl = u"https://x/a.png"_qs;
    // No status set: an absence that already counts. The request below is the same one with
    // another id and the status requested, so the two differ just where the rules do.
    TherapistAbsence effective;
    effective.id = 1, effective.therapistId = 7, effective.reason = u"Urlaub"_qs;
    TherapistAbsence request = effective;
    request.id = 2, request.status = u"requested"_qs;
    TherapistWithDetails shown = stored(anna);
    shown.absences = {effective, request};
    const Treatment kg{.id = 11, .name = u"KG"_qs, .officeId = kOffice};

    // A therapist on a colleague's page.
    lock.add(inTherapistAccess(8));
    auto vm = open(shown);
    vm->editTherapist();
    EXPECT_FALSE(vm->state().editMode);
    await(vm->toggleRole(TherapistRole::physiotherapist, true));
    await(vm->toggleServiceBlock(21, true));
    await(vm->onTreatmentToggle(kg, true));
    await(vm->updateColor(QColor::fromRgba(kTherapistPalette[4])));
    await(vm->removeImage());
    await(vm->pickAndUploadImage());
    await(vm->uploadImageFromBytes("png"));
    await(vm->generateCalendarFeedToken());
    await(vm->disableCalendarFeed());
    await(vm->toggleActive());
    EXPECT_FALSE(await(vm->deleteTherapist()));
    await(vm->onAddAbsence({Clock::now(), Clock::now()}, u"Urlaub"_qs));
    await(vm->onEditAbsence(request, request));
    await(vm->onDeleteAbsence(request));
    await(vm->onApproveAbsence(request));
    // The refused toggles must not have changed the form either, not even for the moment before a
    // write.
    EXPECT_TRUE(vm->state().roles.empty());
    EXPECT_TRUE(vm->state().assignedServiceBlockIds.empty());

    // A receptionist: no colour, roles, deletion or vacation days (admins' matters); approving, editing
    // and deleting need a request or the right; effective absences of a therapist on the own page stay.
    lock.add(asRole(UserRole::receptionist));
    auto reception = open(shown);
    await(reception->updateColor(QColor::fromRgba(kTherapistPalette[4])));
    await(reception->toggleRole(TherapistRole::physiotherapist, true));
    EXPECT_FALSE(await(reception->deleteTherapist()));
    // There is nothing to approve here, as this absence is no longer a request; the receptionist's
    // right to moderate doesn't change that.
    await(reception->onApproveAbsence(effective));
    await(reception->updateColor(Qt::black));
    lock.add(inTherapistAccess(7));
    auto own = open(shown);
    // On the own page a therapist can't touch an absence that already counts, nor approve the own
    // request.
    await(own->onEditAbsence(effective, effective));
    await(own->onDeleteAbsence(effective));
    await(own->onApproveAbsence(request));
    await(own->updateColor(QColor::fromRgba(kTherapistPalette[4])));
    // One check covers the three pages, since they share the recorder. The whole list is compared,
    // so an info message would be noticed as well as an error.
    EXPECT_EQ(toasts.shown, std::vector<RecordedToast>{});

    // A new therapist: roles and blocks change the form only; deleting answers false; a blank first
    // name and a vacation text with letters stop the save before anything is written.
    lock.add(adminSignedIn());
    auto created = open(std::nullopt);
    // Add, add and remove leave only the physiotherapist role: a toggle affects its own role and
    // leaves the others as they are.
    await(created->toggleRole(TherapistRole::heilpraktiker, true));
    await(created->toggleRole(TherapistRole::physiotherapist, true));
    await(created->toggleRole(TherapistRole::heilpraktiker, false));
    await(created->toggleServiceBlock(5, true));
    EXPECT_EQ(created->state().roles, std::vector<TherapistRole>{TherapistRole::physiotherapist});
    EXPECT_EQ(created->state().assignedServiceBlockIds, std::vector<qint64>{5});
    EXPECT_FALSE(await(created->deleteTherapist()));
    // Both fields are wrong at the first save, yet only the missing name is reported, so the name
    // is checked first and a save stops at its first complaint. With the name given, the second
    // save reaches the vacation days.
    created->firstNameController.setText(u"  "_qs);
    created->vacationDaysController.setText(u"zwölf"_qs);
    await(created->saveTherapist());
    created->firstNameController.setText(u"Ben"_qs);
    await(created->saveTherapist());
    EXPECT_EQ(toasts.shown,
              (std::vector<RecordedToast>{{u"info"_qs, u"Vorname fehlt"_qs},
                                          {u"error"_qs, u"Bitte eine gültige Anzahl an Urlaubstagen eingeben."_qs}}));
    EXPECT_EQ(toasts.reported, QStringList{}) << "refused input is no fault for crash reporting";
    // A refused save must release the saving state again, or the page would look busy for good.
    EXPECT_FALSE(created->isSaving());
}

// The working-hours editor's base goes through QML and comes back to the save as it was: the rows and
// the rotation the page showed when the editor opened.
TEST_F(TherapistDetailTest, TheWorkingHoursBaseComesBackFromQmlAsItWasTaken) {
    Therapist t = therapist(7, u"Anna"_qs);
    t.rotationWeeks = 2;
    auto vm = open(stored(t));
    // Stored after the page was opened, so the base has to come from the row the stream delivered
    // and not from the record passed to open().
    TherapistWorkingHour monday;
    monday.id = 41, monday.therapistId = 7, monday.officeId = kOffice, monday.weekday = 0;
    monday.startTime = {8, 0}, monday.endTime = {12, 0};
    await(local.db->therapistWorkingHoursDao().insertOrUpdate(monday));
    ASSERT_TRUE(shows(*vm, [](const TherapistWithDetails& d) { return d.workingHours.size() == 1; }));

    QJSEngine js;
    // A function that returns its argument is enough to send the value into the script engine and
    // out again.
    const QJSValue handBack = js.evaluate(u"(function(base) { return base })"_qs);
    const QVariant back = handBack.call({js.toScriptValue(vm->workingHoursBase())}).toVariant();
    // The exact type matters: saveWorkingHours() takes the base only if the variant holds this
    // type. Otherwise it falls back to the rows shown at the time of saving, and changes that
    // arrived since the editor opened would pass as known.
    ASSERT_EQ(back.metaType(), QMetaType::fromType<OpenedWorkingHours>());
    const OpenedWorkingHours opened = back.value<OpenedWorkingHours>();
    EXPECT_EQ(opened.rotationWeeks, 2);
    ASSERT_EQ(opened.rows.size(), 1u);
    EXPECT_EQ(opened.rows[0].id, 41);
}

TEST_F(TherapistDetailTest, TheFeedLinkAndItsToken) {
    std::set<QString> seen;
    for (int i = 0; i < 20; ++i) {
        const QString token = TherapistDetailViewModel::newCalendarFeedToken();
        // 68 characters are two UUIDs in a row: one of 36 with its four hyphens and one of 32
        // without.
        ASSERT_EQ(token.size(), 68);
        EXPECT_EQ(token.left(36).count(u'-'), 4);
        EXPECT_EQ(token.mid(36).count(u'-'), 0);
        EXPECT_EQ(token, token.toLower());
        EXPECT_EQ(token[14], u'4') << "version 4";
        // The version digit sits at index 14 in the form with hyphens. Two hyphens come before it,
        // so it is at 12 in the form without them, counted from where the second UUID starts.
        EXPECT_EQ(token[36 + 12], u'4') << "version 4";
        seen.insert(token);
    }
    EXPECT_EQ(seen.size(), 20u);

    Therapist anna = therapist(7, u"Anna"_qs);
    EXPECT_EQ(open(withDetails(anna))->calendarFeedUrl(), std::nullopt);
    anna.calendarFeedToken = u""_qs;
    EXPECT_EQ(open(withDetails(anna))->calendarFeedUrl(), std::nullopt);
    // The link is the backend address given in open(), the fixed path to the feed and the token as
    // its query value.
    anna.calendarFeedToken = u"abc"_qs;
    EXPECT_EQ(open(withDetails(anna))->calendarFeedUrl(),
              u"https://backend.example/functions/v1/calendar_feed/HalVex-Termine.ics?token=abc"_qs);
    EXPECT_EQ(open(std::nullopt)->calendarFeedUrl(), std::nullopt);
}

TEST_F(TherapistDetailTest, FirstNameSuggestion) {
    auto vm = open(std::nullopt);
    vm->firstNameController.setText(u"A"_qs);
    EXPECT_EQ(vm->state().firstNameSuggestion, std::nullopt) << "two characters at least";
    vm->firstNameController.setText(u"Chri"_qs);
    // Asks the same name service the view model uses, so the test doesn't depend on which name it
    // suggests for these letters.
    const auto expected = vm->nameService().getAutocompleteSuggestion(u"Chri"_qs);
    ASSERT_TRUE(expected);
    EXPECT_EQ(vm->state().firstNameSuggestion, expected);
    EXPECT_EQ(vm->property("state").value<TherapistDetailState>().firstNameSuggestionText(), *expected);
    // Remembered because only the increase matters: choosing a name must request the focus exactly
    // once, and after the frame.
    const int before = vm->lastNameFocus.count();
    vm->selectName(*expected);
    EXPECT_EQ(vm->lastNameFocus.count(), before + 1);
    EXPECT_EQ(vm->lastNameFocus.lastTiming(), FocusRequest::AfterFrame);
    EXPECT_EQ(vm->firstNameController.text(), u"Chri"_qs) << "the view takes the text over";
}

// Makes one row of each table unreadable in turn and checks the message of the stream that reads
// it, with the page open all the while.
TEST_F(TherapistDetailTest, AFailingFeedShowsItsToastOncePerFailure) {
    Office practice;
    practice.id = kOffice, practice.zip = u"80331"_qs;
    await(local.db->officeDao().replaceOffice(practice));
    await(local.db->treatmentDao().insertOrUpdate(Treatment{.id = 11, .name = u"KG"_qs, .officeId = kOffice}));
    await(local.db->heilpraktikerServiceBlockDao().insertOrUpdate(
        HeilpraktikerServiceBlock{.id = 21, .name = u"Erstanamnese"_qs, .officeId = kOffice}));
    TherapistWithDetails anna = stored(therapist(7, u"Anna"_qs));
    auto vm = open(anna);
    // The lists must have arrived before a row is broken; the last checks want to see that the
    // page keeps them.
    ASSERT_TRUE(spinUntil([&] { return vm->state().treatments.size() == 1 && vm->state().serviceBlocks.size() == 1; }));

    // Takes the table, the row's id and the column to spoil. The stream passed along with it is
    // one that reads this very row.
    UnreadableRow row(local, u"therapist"_qs, 7, u"color"_qs);
    expectToastOncePerFailure(row, therapists.observeTherapistWithDetailsById(7), toasts,
                              u"Fehler beim Laden des Therapeuten."_qs);
    UnreadableRow treatment(local, u"treatment"_qs, 11, u"duration"_qs);
    expectToastOncePerFailure(treatment, local.entities.observe<Treatment>(), toasts,
                              u"Fehler beim Laden der Behandlungen."_qs);
    UnreadableRow block(local, u"heilpraktiker_service_block"_qs, 21, u"name"_qs);
    expectToastOncePerFailure(block, local.entities.observe<HeilpraktikerServiceBlock>(), toasts,
                              u"Fehler beim Laden der Leistungsblöcke."_qs);
    // This local hides the fixture's office service, which is why the next line reaches it through
    // this.
    UnreadableRow office(local, u"office"_qs, kOffice, u"slotLength"_qs);
    expectToastOncePerFailure(office, this->office.observeOffice(), toasts,
                              u"Fehler beim Laden der Praxis-Einstellungen."_qs);
    // The page keeps what it had and goes on with the mended rows.
    EXPECT_EQ(vm->state().treatments.size(), 1u);
    EXPECT_EQ(vm->state().therapist->therapist.firstName, u"Anna"_qs);
}

}  // namespace
}  // namespace halvex
