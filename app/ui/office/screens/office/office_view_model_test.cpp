// The practice screen's view model without a backend: the tabs by role, rights and room management with
// their badges, the settings' values and defaults, the fee entries, the failing feeds over a real
// encrypted cache, the meeting list and the questions it asks before it acts.
#include "ui/office/screens/office/office_view_model.h"

#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/services/office/local_office_service.h"
#include "data/services/office/office_meeting_writer.h"
#include "test_support/failing_reads.h"
#include "test_support/freed_memory.h"
#include "test_support/held_waits.h"
#include "test_support/local_sync_services.h"
#include "test_support/lock_states.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A replaying stream that already has its value, for a test in which a feed does not change:
// whoever listens later still gets it, so the view model starts with the record or the rights
// known.
template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// Only the acting role is changed; the rest stays that of a signed-in admin. The tabs must
// therefore follow who is acting and not who signed in.
AppLockState acting(UserRole role) {
    AppLockState s = test::adminSignedIn();
    s.effectiveRole = role;
    return s;
}

// Keeps the order of the tabs, so comparing the result with a list also checks where each tab
// stands.
QStringList keysOf(const QVariantList& tabs) {
    QStringList out;
    for (const QVariant& t : tabs) out << t.toMap().value(u"key"_qs).toString();
    return out;
}

// An invalid QVariant comes back both for a tab without a badge and for a key that no tab has.
// Checking for "no badge" therefore does not show that the tab is there.
QVariant badgeCount(const QVariantList& tabs, const QString& key) {
    for (const QVariant& t : tabs)
        if (t.toMap().value(u"key"_qs) == key) {
            const QVariant badge = t.toMap().value(u"badge"_qs);
            return badge.isValid() ? badge.toMap().value(u"count"_qs) : QVariant();
        }
    return {};
}

// The three feeds that decide about the tabs. They replay their last value but start without one,
// so a view model built before actAs knows neither a person nor their rights.
struct AccessFeeds {
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    // Role and rights go in one after the other, so in between the new role stands beside the old
    // rights. Read the tabs only after both.
    void actAs(UserRole role) {
        lock.add(acting(role));
        rights.add(OfficePermissions::resolve(role, std::nullopt));
    }
};

TEST(OfficeViewModelTest, TheTabsFollowTheActingPersonTheirRightsAndRoomManagement) {
    AccessFeeds f;
    Office o;
    // The rooms are already on here, which is why the first check finds the rooms tab before
    // anyone is known: it depends on the practice record and not on the role.
    o.id = 1, o.roomManagementEnabled = true;
    f.office.add(o);
    test::RecordingToasts toasts;
    OfficeViewModel vm({.office = f.office, .lockStates = f.lock, .permissions = f.rights, .toast = &toasts});
    // Has to listen before the first change, as a spy counts only what is emitted after it was
    // made.
    QSignalSpy access(&vm, &OfficeViewModel::accessChanged);

    // Nobody known yet: the tabs everyone sees.
    EXPECT_EQ(keysOf(vm.tabs()), (QStringList{u"stammdaten"_qs, u"raeume"_qs, u"dokumente"_qs, u"leistungen"_qs}));
    struct Case {
        UserRole role;
        bool rooms;
        QStringList keys;
    };
    // Each of the three roles stands here with and without rooms, and between the two only
    // "raeume" comes or goes. The history is there for the admin and the receptionist; the
    // insurers, the users and the settings for the admin alone.
    const Case cases[] = {
        {UserRole::admin,
         true,
         {u"stammdaten"_qs, u"raeume"_qs, u"berufsgenossenschaften"_qs, u"benutzer"_qs, u"dokumente"_qs,
          u"leistungen"_qs, u"historie"_qs, u"einstellungen"_qs}},
        {UserRole::admin,
         false,
         {u"stammdaten"_qs, u"berufsgenossenschaften"_qs, u"benutzer"_qs, u"dokumente"_qs, u"leistungen"_qs,
          u"historie"_qs, u"einstellungen"_qs}},
        {UserRole::receptionist, false, {u"stammdaten"_qs, u"dokumente"_qs, u"leistungen"_qs, u"historie"_qs}},
        {UserRole::receptionist,
         true,
         {u"stammdaten"_qs, u"raeume"_qs, u"dokumente"_qs, u"leistungen"_qs, u"historie"_qs}},
        {UserRole::therapist, false, {u"stammdaten"_qs, u"dokumente"_qs, u"leistungen"_qs}},
        {UserRole::therapist, true, {u"stammdaten"_qs, u"raeume"_qs, u"dokumente"_qs, u"leistungen"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(storedText(c.role).toStdString() + (c.rooms ? " with rooms" : ""));
        o.roomManagementEnabled = c.rooms;
        f.office.add(o);
        // Taken after the record has gone in, so what is counted from here comes from the change
        // of person and not from that of the rooms.
        const int before = access.count();
        f.actAs(c.role);
        // More than before and not exactly one more, since actAs feeds two streams and each may
        // announce a change.
        EXPECT_GT(access.count(), before);  // a switch at the lock screen rebuilds the screen
        EXPECT_EQ(keysOf(vm.tabs()), c.keys);
        EXPECT_EQ(vm.isAdmin(), c.role == UserRole::admin);
        // Titles follow the keys one to one.
        for (const QVariant& t : vm.tabs()) EXPECT_FALSE(t.toMap().value(u"label"_qs).toString().isEmpty());
    }
    // Without a practice record: no rooms tab, no badge on the master data.
    f.actAs(UserRole::admin);
    // The last case left the rooms switched on, so it is the missing record that takes the tab
    // away, even from an admin.
    f.office.add(std::nullopt);
    EXPECT_FALSE(keysOf(vm.tabs()).contains(u"raeume"_qs));
    EXPECT_FALSE(badgeCount(vm.tabs(), u"stammdaten"_qs).isValid());
}

TEST(OfficeViewModelTest, TheBadgesCountTheOpenSetupStepsAndTheEmptyServiceCategories) {
    AccessFeeds f;
    f.actAs(UserRole::admin);
    auto treatments = Stream<std::vector<Treatment>>::replaying();
    auto blocks = Stream<std::vector<HeilpraktikerServiceBlock>>::replaying();
    auto therapists = Stream<std::vector<Therapist>>::replaying();
    // Built while treatments, service blocks and therapists have not delivered anything yet; they
    // are filled step by step below, and the badge is read after each step.
    OfficeViewModel vm({.office = f.office,
                        .treatments = treatments,
                        .serviceBlocks = blocks,
                        .therapists = therapists,
                        .lockStates = f.lock,
                        .permissions = f.rights});
    Office o;
    o.id = 1, o.bankConnectionStatus = u"pending"_qs;
    f.office.add(o);
    // Two steps are open: the bank connection is only pending, which does not count as done, and
    // the sender domain has no status yet.
    EXPECT_EQ(badgeCount(vm.tabs(), u"stammdaten"_qs), QVariant(2));
    o.bankConnectionStatus = u"connected"_qs, o.emailDomainStatus = u"connected"_qs;
    f.office.add(o);
    // With nothing left to do there is no badge, rather than one that counts 0.
    EXPECT_FALSE(badgeCount(vm.tabs(), u"stammdaten"_qs).isValid());

    // Without therapists all three categories count as in use.
    treatments.add({Treatment{.id = 1, .name = u"KG"_qs, .officeId = 1}});
    therapists.add({});
    blocks.add({});
    // The one treatment fills one of the three categories, so two are empty.
    EXPECT_EQ(badgeCount(vm.tabs(), u"leistungen"_qs), QVariant(2));
    // With a physiotherapist alone only their category is in use, and the treatment fills it: 2
    // becomes no badge, although the other two are as empty as before.
    Therapist physio;
    physio.id = 1, physio.roles = u"physiotherapist"_qs;
    therapists.add({physio});
    EXPECT_FALSE(badgeCount(vm.tabs(), u"leistungen"_qs).isValid());
    // The second therapist brings a category into use that has no service yet, so the badge is
    // back with 1.
    Therapist sport;
    sport.id = 2, sport.roles = u"sport_therapist"_qs;
    therapists.add({physio, sport});
    EXPECT_EQ(badgeCount(vm.tabs(), u"leistungen"_qs), QVariant(1));
}

TEST(OfficeViewModelTest, TheSettingsShowTheStoredChoicesAndTheDefaultsWithoutARecord) {
    AccessFeeds f;
    OfficeViewModel vm({.office = f.office});
    // Read before the feed has delivered a record: these are the values the screen starts with.
    const QVariantMap defaults = vm.state().settings();
    const QVariantMap expected{
        {u"salutationPolicy"_qs, u"informal"_qs},
        {u"homeVisits"_qs, u"disabled"_qs},
        {u"homeVisitsEnabled"_qs, false},
        {u"homeVisitFeeText"_qs, QString()},
        {u"noShowFee"_qs, u"off"_qs},
        {u"noShowValueShown"_qs, false},
        {u"noShowValueTitle"_qs, u"Ausfallhonorar in Euro"_qs},
        {u"noShowValueText"_qs, QString()},
        {u"onlineBooking"_qs, u"off"_qs},
        {u"insuranceScope"_qs, u"both"_qs},
        {u"letterStationery"_qs, u"generated"_qs},
        {u"scanEngine"_qs, u"ai"_qs},
        {u"weekends"_qs, u"notAllowed"_qs},
        {u"schedulingMode"_qs, u"fixed"_qs},
        {u"roomManagement"_qs, u"disabled"_qs},
        {u"slotLength"_qs, QVariant()},
        {u"durationPreset"_qs, u"based_on_treatments"_qs},
    };
    // Goes through the expected keys only, so a setting added to the map does not fail here and
    // needs its own line above. A key missing from the map reads as an invalid QVariant, which is
    // also what the slot length expects.
    for (auto it = expected.begin(); it != expected.end(); ++it)
        EXPECT_EQ(defaults.value(it.key()), it.value()) << it.key().toStdString();

    Office o;
    // The spaces and capitals are there on purpose. " Formal" and " Roster" are still understood
    // as the stored choices, whereas "always_hour " with its space at the end is not and falls
    // back to the default.
    o.id = 1, o.slotLength = 45, o.appointmentDurationPreset = u"always_hour "_qs, o.gkvEnabled = false;
    o.patientSalutation = u" Formal"_qs, o.homeVisitsEnabled = true, o.homeVisitFeeCents = 1250;
    o.noShowFeeMode = u"percent"_qs, o.noShowFeePercent = 15, o.noShowFeeCents = 2500;
    o.onlineBookingEnabled = true, o.onlineBookingAutoConfirm = true, o.schedulingMode = u" Roster"_qs;
    o.usesOwnLetterStationery = true, o.scanEngine = u"ocr"_qs, o.showWeekends = true;
    f.office.add(o);
    QVariantMap s = vm.state().settings();
    EXPECT_EQ(s[u"slotLength"_qs], QVariant());                     // 45 is no choice: the title shows
    EXPECT_EQ(s[u"durationPreset"_qs], u"based_on_treatments"_qs);  // compared exactly
    EXPECT_EQ(s[u"insuranceScope"_qs], u"private_only"_qs);
    EXPECT_EQ(s[u"salutationPolicy"_qs], u"formal"_qs);
    EXPECT_EQ(s[u"homeVisitFeeText"_qs], u"12,50 €"_qs);
    EXPECT_EQ(s[u"noShowValueTitle"_qs], u"Ausfallhonorar in Prozent"_qs);
    // Both fees are set, 15 percent and 2500 cents; the mode decides which one is shown and which
    // title stands above it.
    EXPECT_EQ(s[u"noShowValueText"_qs], u"15"_qs);
    EXPECT_EQ(s[u"onlineBooking"_qs], u"instant"_qs);
    EXPECT_EQ(s[u"schedulingMode"_qs], u"roster"_qs);
    EXPECT_EQ(s[u"letterStationery"_qs], u"ownStationery"_qs);
    EXPECT_EQ(s[u"scanEngine"_qs], u"ocr"_qs);
    EXPECT_EQ(s[u"weekends"_qs], u"allowed"_qs);
    // The same record with three changes: 30 is a slot length one can choose, the fixed mode
    // brings out the 2500 cents that were there before, and booking without automatic confirmation
    // is "confirm" and not "off".
    o.slotLength = 30, o.noShowFeeMode = u"fixed"_qs, o.onlineBookingAutoConfirm = false;
    f.office.add(o);
    s = vm.state().settings();
    EXPECT_EQ(s[u"slotLength"_qs], QVariant(30));
    EXPECT_EQ(s[u"noShowValueText"_qs], u"25,00 €"_qs);
    EXPECT_EQ(s[u"onlineBooking"_qs], u"confirm"_qs);
}

TEST(OfficeViewModelTest, OnlyAnEmptyEntryRemovesAFeeAndWhatDoesNotReadIsRefused) {
    using K = FeeEntry::Kind;
    // Each text is read both as an amount in cents and as a percentage, since the same entry can
    // be good for one and refused for the other: "15" is 1500 cents or 15 percent, "15 %" is no
    // amount.
    const struct {
        const char16_t* text;
        FeeEntry amount;
        FeeEntry percent;
    } cases[] = {
        {u"12,5", {K::value, 1250}, {K::refused, {}}},    {u"1.234,56 €", {K::value, 123456}, {K::refused, {}}},
        {u"1,234", {K::value, 123400}, {K::refused, {}}}, {u"15 %", {K::refused, {}}, {K::value, 15}},
        {u"15", {K::value, 1500}, {K::value, 15}},        {u"100", {K::value, 10000}, {K::value, 100}},
        {u"12.5", {K::value, 1250}, {K::refused, {}}},    {u"150", {K::value, 15000}, {K::refused, {}}},
        {u"0", {K::refused, {}}, {K::refused, {}}},       {u"-5", {K::refused, {}}, {K::refused, {}}},
        {u"zwölf", {K::refused, {}}, {K::refused, {}}},   {u"", {K::remove, {}}, {K::remove, {}}},
        {u"  ", {K::remove, {}}, {K::remove, {}}},
    };
    // A comma or a dot is judged by what follows it. In "12,5" and "12.5" it is the decimal sign
    // and gives 1250; in "1,234" three digits follow, so it groups thousands and gives 123400
    // cents. Percentages are whole numbers, where 100 still passes and 150 does not. Zero is
    // refused in both, and blanks alone count as empty and so as a removal.
    for (const auto& c : cases) {
        const QString text = QString::fromUtf16(c.text);
        EXPECT_EQ(parseFeeAmount(text), c.amount) << text.toStdString();
        EXPECT_EQ(parseFeePercent(text), c.percent) << text.toStdString();
    }

    // A refused entry is told and nothing is written (there is no writer to reach here).
    test::RecordingToasts toasts;
    AccessFeeds f;
    Office o;
    // The mode decides how the no-show value is read: in percent "12,5" is refused, though it
    // would be a good amount.
    o.id = 1, o.noShowFeeMode = u"percent"_qs;
    f.office.add(o);
    OfficeViewModel vm({.office = f.office, .toast = &toasts});
    QObject screen;
    vm.attachContext(&screen);
    EXPECT_FALSE(vm.submitFee(u"homeVisitFee"_qs, u"zwölf"_qs));
    EXPECT_FALSE(vm.submitFee(u"noShowValue"_qs, u"12,5"_qs));
    // Accepted, as the result speaks of the entry and not of a write. It adds no error toast to
    // the two below.
    EXPECT_TRUE(vm.submitFee(u"noShowValue"_qs, u"12"_qs));
    EXPECT_EQ(toasts.of(u"error"_qs), (QStringList{u"Bitte einen gültigen Betrag eingeben."_qs,
                                                   u"Bitte einen ganzen Prozentwert von 1 bis 100 eingeben."_qs}));
    EXPECT_EQ(toasts.reported, QStringList{}) << "refused input is no fault for crash reporting";
}

TEST(OfficeViewModelTest, FailingFeedsOfTheCacheShowTheirToastsOncePerFailure) {
    test::LocalSyncServices f;
    Office o;
    o.id = 1, o.name = u"Praxis am Markt"_qs;
    // The rows go into the cache first, so that each feed has something good to show before it
    // fails.
    test::await(f.db->officeDao().replaceOffice(o));
    test::await(f.db->treatmentDao().insertAll({Treatment{.id = 1, .name = u"KG"_qs, .officeId = 1}}));
    test::await(f.db->heilpraktikerServiceBlockDao().insertAll(
        {HeilpraktikerServiceBlock{.id = 1, .name = u"Akupunktur"_qs, .officeId = 1}}));
    Therapist t;
    t.id = 1, t.officeId = 1, t.firstName = u"Eva"_qs;
    test::await(f.db->therapistDao().insertAll({t}));
    // The practice id is fixed to 1, the id of the record stored above.
    LocalOfficeService office([]() -> QCoro::Task<qint64> { co_return 1; }, f.client, f.db->officeDao());
    test::RecordingToasts toasts;
    // The streams are kept by name because the same ones go to the view model and, further down,
    // to the check that watches them fail.
    const auto practice = office.observeOffice();
    const auto treatments = f.entities.observe<Treatment>();
    const auto blocks = f.entities.observe<HeilpraktikerServiceBlock>();
    const auto therapists = f.entities.observe<Therapist>();
    OfficeViewModel vm({.office = practice,
                        .treatments = treatments,
                        .serviceBlocks = blocks,
                        .therapists = therapists,
                        .toast = &toasts});
    QObject screen;
    vm.attachContext(&screen);
    // The failures may begin only now: the checks at the end want the last good list and record to
    // stay, so these must have arrived before.
    ASSERT_TRUE(test::spinUntil([&] { return vm.state().hasOffice() && !vm.state().therapists.empty(); }));

    // One row of the table gets a column that cannot be read, which makes the feed over it fail.
    // Each feed is taken by itself, so that its toast can be told from the others.
    test::UnreadableRow officeRow(f, u"office"_qs, 1, u"created_at"_qs);
    test::expectToastOncePerFailure(officeRow, practice, toasts, u"Laden der Praxis fehlgeschlagen."_qs);
    test::UnreadableRow treatmentRow(f, u"treatment"_qs, 1, u"duration"_qs);
    test::expectToastOncePerFailure(treatmentRow, treatments, toasts, u"Laden der Behandlungen fehlgeschlagen."_qs);
    test::UnreadableRow blockRow(f, u"heilpraktiker_service_block"_qs, 1, u"name"_qs);
    test::expectToastOncePerFailure(blockRow, blocks, toasts, u"Laden der Leistungsblöcke fehlgeschlagen."_qs);
    // The therapists' failure is only written down; the last list stays.
    const int shown = int(toasts.shown.size());
    test::UnreadableRow therapistRow(f, u"therapist"_qs, 1, u"color"_qs);
    therapistRow.spoil();
    // There is no event to wait for when a toast must not come, so the test gives the failure a
    // fixed 300 ms to show itself.
    test::spinFor(300);
    EXPECT_EQ(int(toasts.shown.size()), shown);
    EXPECT_EQ(vm.state().therapists.size(), 1u);
    // The practice's own feed failed at the start of this row of failures, and its last good
    // record is still shown.
    EXPECT_EQ(vm.state().office->name, u"Praxis am Markt"_qs);
}

TEST(OfficeViewModelTest, TheMeetingListLeavesDeletedOnesOutAndBuildsTheChangedOneOverTheStoredOne) {
    auto meetings = Stream<std::vector<TherapistMeeting>>::replaying();
    // The time ends in 123456 microseconds, finer than the milliseconds in the text a row carries;
    // the check on createdAt below depends on this.
    const Timestamp created = Timestamp::fromMicros(1706781600123456, true);
    // One meeting of a single therapist, one deleted and one without a therapist. The last two
    // have no title or times, so the list has to cope with such records too.
    meetings.add({TherapistMeeting{.id = 3,
                                   .createdAt = created,
                                   .therapistId = 12,
                                   .officeId = 7,
                                   .title = u"Team"_qs,
                                   .weekday = 1,
                                   .startTime = {7, 5},
                                   .endTime = {7, 50}},
                  TherapistMeeting{.id = 4, .createdAt = created, .officeId = 7, .weekday = 2, .deleted = true},
                  TherapistMeeting{.id = 5, .createdAt = created, .officeId = 7, .weekday = 0}});
    OfficeViewModel vm({.meetings = meetings});
    const QVariantList rows = vm.meetingRows();
    ASSERT_EQ(rows.size(), 2);  // a single therapist's and the whole practice's, not the deleted one
    const QVariantMap row = rows[0].toMap();
    EXPECT_EQ(row[u"therapistId"_qs].toLongLong(), 12);
    // A meeting without a therapist keeps its key empty, where 0 could be taken for an id.
    EXPECT_TRUE(rows[1].toMap()[u"therapistId"_qs].isNull());
    // Minutes since midnight: 7:05 is 7 * 60 + 5 = 425 and 7:50 is 470.
    EXPECT_EQ(row[u"startMinutes"_qs].toInt(), 425);
    EXPECT_EQ(row[u"endMinutes"_qs].toInt(), 470);

    // Starts as a copy of the shown row, the way an editor hands it back, with only some of its
    // fields changed.
    QVariantMap changed = row;
    changed[u"title"_qs] = u"Fallbesprechung"_qs;
    changed[u"weekday"_qs] = 4;
    changed[u"endMinutes"_qs] = 9 * 60 + 30;
    changed[u"createdAt"_qs] = u"2024-02-01T10:00:00.123"_qs;  // the text has lost the microseconds
    // The stored meeting is looked up by its id and the edited fields are laid over it. What the
    // editor does not own, such as the time of creation, comes from the stored record and not from
    // the map.
    const auto meeting = vm.changedMeeting(changed);
    ASSERT_TRUE(meeting);
    EXPECT_EQ(meeting->id, 3);
    // Equal to the microsecond, although the map says 10:00:00.123: taking the text would have cut
    // the stored time.
    EXPECT_EQ(meeting->createdAt, created);
    EXPECT_EQ(meeting->therapistId, 12);
    EXPECT_EQ(meeting->officeId, 7);
    EXPECT_EQ(meeting->title, u"Fallbesprechung"_qs);
    EXPECT_EQ(meeting->weekday, 4);
    // The 570 minutes from the map are taken apart again into 9:30.
    EXPECT_EQ(meeting->endTime, (TimeOfDay{9, 30}));
    // No stored meeting has this id, so there is nothing to build on and the result is empty
    // instead of a new meeting.
    changed[u"id"_qs] = 99;
    EXPECT_FALSE(vm.changedMeeting(changed));

    // The next day of a weekday, by calendar days: today itself, or later this week; summer time ending
    // on the Sunday in between does not move the Monday.
    EXPECT_EQ(OfficeMeetingWriter::nextOccurrenceOfWeekday(2, QDate(2024, 5, 15)), QDate(2024, 5, 15));
    // 15 May 2024 is a Wednesday, weekday 2 when Monday is 0. The Monday of that week is over, so
    // the next one is five days on.
    EXPECT_EQ(OfficeMeetingWriter::nextOccurrenceOfWeekday(0, QDate(2024, 5, 15)), QDate(2024, 5, 20));
    // From a Saturday to the Monday after it, with a Sunday of 25 hours in between where summer
    // time ends. Adding 48 hours to midnight would end at 23:00 on that Sunday; counting days
    // gives the 26th.
    EXPECT_EQ(OfficeMeetingWriter::nextOccurrenceOfWeekday(0, QDate(2026, 10, 24)), QDate(2026, 10, 26));
    EXPECT_EQ(OfficeMeetingWriter::createdMessage(0, QDate(2026, 10, 24)),
              u"Meeting erstellt — im Kalender ab Montag, 26.10.2026."_qs);
}

TEST(OfficeViewModelTest, ADeleteAsksFirstAndThePinIsAskedForOnTheScreen) {
    auto meetings = Stream<std::vector<TherapistMeeting>>::replaying();
    // The empty title is what the question below is about: it puts "Meeting" where the name would
    // stand.
    meetings.add({TherapistMeeting{.id = 3, .officeId = 7, .title = u""_qs, .weekday = 1}});
    std::vector<DialogAlertArgs> asked;
    std::vector<QObject*> prompted;
    OfficeViewModel vm({.meetings = meetings,
                        .promptQuestionnairePin = [&](QPointer<QObject> c) -> QCoro::Task<bool> {
                            prompted.push_back(c.data());
                            co_return true;
                        },
                        .alert = [&](DialogAlertArgs a) -> QCoro::Task<std::optional<bool>> {
                            asked.push_back(a);
                            // Declines, so the test stays with the question. No meeting writer is
                            // given to this view model, and none is needed.
                            co_return false;
                        }});
    vm.deleteMeeting(3);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].title, u"Meeting löschen?"_qs);
    EXPECT_EQ(asked[0].message, u"Möchtest du das Meeting „Meeting“ wirklich löschen?"_qs);
    EXPECT_EQ(asked[0].confirmLabel, u"Löschen"_qs);
    EXPECT_EQ(asked[0].cancelLabel, u"Abbrechen"_qs);
    EXPECT_TRUE(asked[0].destructive);
    // An id that is not in the list asks nothing, so the count stays at 1.
    vm.deleteMeeting(99);
    EXPECT_EQ(asked.size(), 1u);

    // The PIN is asked for only with a screen, and on it.
    vm.setQuestionnairePin();
    EXPECT_TRUE(prompted.empty());
    QObject screen;
    vm.attachContext(&screen);
    vm.setQuestionnairePin();
    // One entry for two calls: the one before a screen was attached did not reach the prompt, and
    // the other was given this very screen.
    EXPECT_EQ(prompted, std::vector<QObject*>{&screen});
}

// The page closes (its view model is deleted) while the practice id is still being read: the removal still
// reaches the backend and its outcome the toasts, and nothing of the deleted view model is touched.
TEST(OfficeViewModelTest, ARemovalStartedBeforeThePageClosesEndsAndSaysHowItEnded) {
    // The removal is named by a pointer to its method, so the bank and the sender domain run
    // through the same steps and differ only in the backend function and the toast.
    struct Case {
        const char* name;
        QCoro::Task<void> (OfficeViewModel::*start)();
        QString function;
        bool fails;
        test::RecordedToast toast;
    };
    const Case cases[] = {
        {"bank", &OfficeViewModel::disconnectBankAccount, u"disconnect_bank_account"_qs, false,
         {u"info"_qs, u"Bank-Anbindung entfernt."_qs}},
        {"bank refused", &OfficeViewModel::disconnectBankAccount, u"disconnect_bank_account"_qs, true,
         {u"error"_qs, u"Konto konnte nicht entfernt werden. Bitte erneut versuchen."_qs}},
        {"sender domain", &OfficeViewModel::disconnectEmailDomain, u"disconnect_email_domain"_qs, false,
         {u"info"_qs, u"Domain entfernt."_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::RecordingToasts toasts;
        Office o;
        o.id = 42, o.bankConnectionStatus = u"connected"_qs, o.emailDomainStatus = u"connected"_qs;
        // Holds back the reading of the practice id until the test adds a value; this is the gap
        // in which the view model is deleted.
        Stream<bool> gate;
        std::vector<std::pair<QString, Json>> calls;
        QObject screen;
        auto vm = std::make_unique<OfficeViewModel>(OfficeViewModel::Dependencies{
            .office = holding(std::optional<Office>(o)),
            .permissions = holding(OfficePermissions::resolve(UserRole::admin, std::nullopt)),
            .invokeFunction = [&calls, &c](QString name, Json body) -> QCoro::Task<Json> {
                // Noted before the failure is thrown, so the refused case too has to show that the
                // backend was called once.
                calls.emplace_back(name, body);
                // An exception in a QCoro task comes out where the task is awaited. There the
                // removal has to turn it into its error toast, with the page already gone.
                if (c.fails) throw std::runtime_error("offline");
                co_return Json::object();
            },
            .getOfficeId = [&gate]() -> QCoro::Task<qint64> {
                co_await gate.first();
                co_return qint64(42);
            },
            .alert = [](DialogAlertArgs) -> QCoro::Task<std::optional<bool>> { co_return std::optional<bool>(true); },
            .toast = &toasts});
        vm->attachContext(&screen);
        // The task belongs to the test and not to the view model, so it can still be awaited after
        // the reset.
        QCoro::Task<void> running = ((*vm).*c.start)();
        // The bank cases raise the first flag and the domain case the second. Either shows that
        // the question is answered and the removal under way, so closing the page now must not
        // stop it.
        ASSERT_TRUE(test::spinUntil([&] { return vm->state().bankConnecting || vm->state().emailDomainConnecting; }));
        // The order matters: the view model goes first, then the gate opens, then the rest of the
        // removal is awaited. With the gate opened first the removal could end while the page was
        // still there, and nothing would be tested.
        vm.reset();
        gate.add(true);
        test::await(std::move(running));
        ASSERT_EQ(calls.size(), 1u);
        // The 42 comes from the id that was read after the page had closed, so the value was
        // carried on without the view model.
        EXPECT_EQ(calls[0], (std::pair<QString, Json>{c.function, Json{{"office_id", 42}}}));
        // Exactly one toast. The recorder stands outside the view model and outlives it, which is
        // how the outcome can still be told.
        EXPECT_EQ(toasts.shown, std::vector<test::RecordedToast>{c.toast});
    }
}

// The dependencies' coroutines take what they record as arguments: the functions holding them end with the
// view model.
QCoro::Task<Json> calledFunction(test::HeldWaits* waits, QStringList* calls, QString name) {
    // The wait comes before the note: a call held here is not yet in the list, and appears once
    // the wait is released.
    co_await waits->pass();
    *calls << name;
    co_return Json::object();
}
// The second wait of the removal, between the confirmation and the backend call.
QCoro::Task<qint64> readOfficeId(test::HeldWaits* waits) {
    co_await waits->pass();
    co_return qint64(42);
}
// The first wait of the removal: while it is held the question is still open, and the answer comes
// only after the release.
QCoro::Task<std::optional<bool>> confirmedAlert(test::HeldWaits* waits) {
    co_await waits->pass();
    co_return std::optional<bool>(true);
}

// The page closes (its view model is deleted, its memory reused) at each wait of the bank removal in turn: the
// confirmation, the practice id, the backend call. Nothing of the closed page is touched; a removal confirmed
// while the page was there reaches the backend once and is told; nothing else is told.
TEST(OfficeViewModelTest, TheBankRemovalClosedAtEachOfItsWaitsKeepsWhatWasConfirmed) {
    int waitCount = 0;
    // Has no upper limit: each round holds one wait further on, until a round finds no wait to
    // hold. With three waits, rounds 1 to 3 close the page and round 4 runs through and leaves the
    // loop.
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        test::RecordingToasts toasts;
        test::HeldWaits waits(holdAt);
        Office o;
        o.id = 42, o.bankConnectionStatus = u"connected"_qs;
        QStringList calls;
        QObject screen;
        // The functions given here are plain lambdas that hand pointers to the coroutines above.
        // The pointers are copied into the coroutine's frame, so it can go on after the lambda has
        // been destroyed with the view model.
        auto vm = std::make_unique<OfficeViewModel>(OfficeViewModel::Dependencies{
            .office = holding(std::optional<Office>(o)),
            .permissions = holding(OfficePermissions::resolve(UserRole::admin, std::nullopt)),
            .invokeFunction = [&waits, &calls](QString name, Json) { return calledFunction(&waits, &calls, name); },
            .getOfficeId = [&waits] { return readOfficeId(&waits); },
            .alert = [&waits](DialogAlertArgs) { return confirmedAlert(&waits); },
            .toast = &toasts});
        vm->attachContext(&screen);
        QCoro::Task<void> running = vm->disconnectBankAccount();
        // False means that the removal ended without coming to this wait. The number of waits it
        // passed is kept for the check after the loop.
        if (!waits.reached(running)) {
            waitCount = waits.passed();
            break;
        }
        test::FreedMemory freed;
        // Between holding and releasing, so that the removal goes on only when the page's memory
        // is already gone.
        freed.destroy(vm);
        waits.release();
        test::await(std::move(running));
        // Wait 1 is the question itself. Closed there, the page is gone before the answer, so even
        // the "yes" that follows must not reach the backend or show a toast. At waits 2 and 3 the
        // answer was given while the page was open.
        const bool confirmed = holdAt > 1;
        EXPECT_EQ(calls, confirmed ? QStringList{u"disconnect_bank_account"_qs} : QStringList{});
        const std::vector<test::RecordedToast> told{{u"info"_qs, u"Bank-Anbindung entfernt."_qs}};
        EXPECT_EQ(toasts.shown, confirmed ? told : std::vector<test::RecordedToast>{});
    }
    // Keeps the loop honest: if it ended early, fewer places would have been tried without any
    // failure. A wait added to the removal fails here too and asks for a look at what counts as
    // confirmed.
    EXPECT_EQ(waitCount, 3);
}

}  // namespace
}  // namespace halvex
