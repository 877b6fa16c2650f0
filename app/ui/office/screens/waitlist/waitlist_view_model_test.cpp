// The waitlist page: its order, the texts and pills of a row, the planner's weeks, the booking flow
// (found slot after the question, else the planner; one flow at a time) and the deletion.
#include "ui/office/screens/waitlist/waitlist_view_model.h"

#include "core/clock.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/office/screens/waitlist/waitlist_rules.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;
using test::spinUntil;

const QDate kToday(2026, 3, 11);  // a Wednesday

// Builds an entry of office 1 created at 09:00 local time. Two entries made for the same day get
// the same createdAt, so a test that depends on their age must shift one of them.
WaitlistEntry entry(qint64 id, qint64 patientId, QDate created, qint64 days = 14, const char16_t* urgency = u"normal") {
    WaitlistEntry e;
    e.id = id, e.officeId = 1, e.patientId = patientId, e.durationDays = days;
    e.createdAt = Timestamp::localFromParts(created, QTime(9, 0));
    e.urgency = QString::fromUtf16(urgency);
    return e;
}

Patient patient(qint64 id, const char16_t* first, const char16_t* last) {
    Patient p;
    p.id = id, p.officeId = 1, p.firstName = QString::fromUtf16(first), p.lastName = QString::fromUtf16(last);
    return p;
}

Therapist therapist(qint64 id, const char16_t* first, const char16_t* last) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = QString::fromUtf16(last);
    return t;
}

// Dereferences each id, so every entry in the list must have one.
std::vector<qint64> ids(const std::vector<WaitlistEntry>& list) {
    std::vector<qint64> out;
    for (const auto& e : list) out.push_back(*e.id);
    return out;
}

// Urgency ranks before age within the expired group too: entry 4 (20 days old, urgent) comes
// before entry 5 (30 days old, normal). Among the valid ones, 2 leads by urgency, then 3 precedes
// 1 because it is five days older.
TEST(WaitlistRules, OrderIsValidThenUrgentThenOldest) {
    WaitlistEntry normalToday = entry(1, 1, kToday);
    WaitlistEntry highToday = entry(2, 1, kToday, 14, u"high");
    highToday.createdAt = normalToday.createdAt.addMicros(60'000'000);  // a minute younger, still first
    WaitlistEntry oldNormal = entry(3, 1, kToday.addDays(-5));
    WaitlistEntry expiredHigh = entry(4, 1, kToday.addDays(-20), 14, u"high");
    WaitlistEntry expiredNormal = entry(5, 1, kToday.addDays(-30), 7);
    // Urgent and valid until 30 March (30 January plus 59 days), so nothing but the deleted flag
    // can keep it out of the result.
    WaitlistEntry deleted = entry(6, 1, kToday.addDays(-40), 60, u"high");
    deleted.deleted = true;
    const auto ordered = orderedWaitlist({normalToday, expiredHigh, highToday, deleted, oldNormal, expiredNormal}, kToday);
    EXPECT_EQ(ids(ordered), (std::vector<qint64>{2, 3, 1, 4, 5}));
}

TEST(WaitlistRules, AnEntryIsValidThroughItsLastDay) {
    // The day of creation counts as the first day: 4 March with 7 days lasts until 4 + 6 = 10
    // March, and the entry expires on the 11th.
    const WaitlistEntry e = entry(1, 1, QDate(2026, 3, 4), 7);
    EXPECT_EQ(e.lastValidDay(), QDate(2026, 3, 10));
    EXPECT_FALSE(e.isExpiredOn(QDate(2026, 3, 10)));
    EXPECT_TRUE(e.isExpiredOn(QDate(2026, 3, 11)));
}

// The last day is today + days - 1. If it falls no later than this week's Sunday the planner shows
// one week, otherwise two in these cases.
TEST(WaitlistRules, PlannerWeeksFollowTheEndOfThisWeek) {
    struct Case {
        QDate today;
        qint64 days;
        int weeks;
    };
    // 7 days: only on a Monday does the last day stay in this week; 1 day is always this week.
    const QDate monday(2026, 3, 9);
    std::vector<Case> cases;
    // Monday 9 March + 6 is Sunday 15 March, still one week. From Tuesday on, the same span ends
    // on 16 March or later and needs the second week.
    for (int i = 0; i < 7; ++i) cases.push_back({monday.addDays(i), 7, i == 0 ? 1 : 2});
    for (int i = 0; i < 7; ++i) cases.push_back({monday.addDays(i), 1, 1});
    cases.push_back({monday.addDays(3), 4, 1});   // Thursday + 3 days = Sunday
    cases.push_back({monday.addDays(3), 5, 2});   // … + 4 days = next Monday
    // This day has 23 hours where the clocks change. The step to Monday must be counted in
    // calendar days, since a count in elapsed hours could land on the wrong date.
    cases.push_back({QDate(2026, 3, 29), 2, 2});  // the Sunday clocks go forward
    cases.push_back({QDate(2026, 10, 25), 1, 1});  // the Sunday clocks go back
    // Monday to Sunday 25 October, a week that contains the 25-hour day and must still count as
    // one.
    cases.push_back({QDate(2026, 10, 19), 7, 1});
    for (const Case& c : cases) {
        // The cases share one expectation, so the trace is what tells which date and duration
        // failed.
        SCOPED_TRACE(c.today.toString(Qt::ISODate).toStdString() + " +" + std::to_string(c.days));
        EXPECT_EQ(waitlistPlannerWeeks(c.today, c.days), c.weeks);
    }
}

TEST(WaitlistRules, RowTexts) {
    EXPECT_EQ(waitlistPatientText(patient(1, u"Lena", u"Wagner"), false), u"Lena Wagner"_qs);
    EXPECT_EQ(waitlistPatientText(patient(1, u"Lena", u"Wagner"), true), u"Lena Wagner  •  Dringend"_qs);
    // An entry may name a patient that the list does not hold; the row then shows a neutral word
    // instead of an empty cell.
    EXPECT_EQ(waitlistPatientText(std::nullopt, false), u"Patient"_qs);

    WaitlistEntry e = entry(1, 1, kToday);
    EXPECT_EQ(waitlistAvailabilityText(e, std::nullopt), QString());
    EXPECT_EQ(waitlistAvailabilityText(e, therapist(2, u"Eva", u"Kraus")), u"bei Eva Kraus"_qs);
    // The outer spaces must be gone in the shown text, and the separator appears only when both
    // the text and the therapist are present.
    e.availabilityText = u"  Mo ab 17 Uhr "_qs;
    EXPECT_EQ(waitlistAvailabilityText(e, std::nullopt), u"Mo ab 17 Uhr"_qs);
    EXPECT_EQ(waitlistAvailabilityText(e, therapist(2, u"Eva", u"Kraus")), u"Mo ab 17 Uhr  ·  bei Eva Kraus"_qs);

    // The first flag is expired, the second matched. Expiry wins: an entry past its last day shows
    // no free slot even while its id is among the matches.
    EXPECT_EQ(waitlistStatus(true, true).label, u"Kein Termin"_qs);
    EXPECT_EQ(waitlistStatus(true, true).color, QColor(0xFFC34A36));
    EXPECT_EQ(waitlistStatus(false, true).label, u"Termin frei"_qs);
    EXPECT_EQ(waitlistStatus(false, true).color, QColor(0xFF318843));
    EXPECT_EQ(waitlistStatus(false, false).label, u"Wartet"_qs);
    EXPECT_EQ(waitlistStatus(false, false).tooltip, u"Noch keine passende freie Lücke gefunden."_qs);

    // Half past nine is announced with its minutes.
    const QDateTime start(QDate(2026, 3, 12), QTime(9, 30));
    EXPECT_EQ(waitlistBookingMessage(patient(1, u"Lena", u"Wagner"), start, therapist(2, u"Eva", u"Kraus")),
              u"Lena Wagner bekommt einen Termin am 12.03.2026 um 09:30 Uhr bei Eva Kraus."_qs);
    // Both lookups can come back empty. The sentence then starts with a general subject and drops
    // the part about the therapist.
    EXPECT_EQ(waitlistBookingMessage(std::nullopt, start, std::nullopt),
              u"Der Patient bekommt einen Termin am 12.03.2026 um 09:30 Uhr."_qs);
}

// A prescription that the booking flow accepts as active: dated ten days before kToday, with ten
// appointments and, in the fixture, no invoices.
PrescriptionWithDetails prescription(qint64 id, qint64 patientId) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = patientId, p.prescription.officeId = 1;
    p.prescription.createdAt = Timestamp::localMidnight(kToday.addDays(-30));
    p.prescription.date = Timestamp::localMidnight(kToday.addDays(-10));
    p.prescription.numberOfAppointments = 10;
    p.prescription.therapyType = u"physiotherapie"_qs;
    return p;
}

// Runs the view model against recorded callbacks instead of services. The streams are filled
// before the view model exists, so they must replay their last value to a new listener. Later
// additions reach the state at once, which is why most tests read it without spinning the event
// loop.
struct WaitlistFixture : ::testing::Test {
    // Stands before the other members so that the time is fixed before anything is built. The
    // today callback reads this clock, so clock.set moves the view model's day as well.
    ScopedFixedClock clock{Timestamp::localFromParts(kToday, QTime(8, 0))};
    test::RecordingToasts toasts;
    QObject page;
    Stream<std::vector<WaitlistEntry>> entries = Stream<std::vector<WaitlistEntry>>::replaying();
    Stream<std::vector<Patient>> patients = Stream<std::vector<Patient>>::replaying();
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    Stream<QSet<qint64>> matches = Stream<QSet<qint64>>::replaying();
    Stream<std::vector<PatientWithDetails>> withDetails = Stream<std::vector<PatientWithDetails>>::replaying();
    Stream<std::vector<PrescriptionWithDetails>> prescriptions = Stream<std::vector<PrescriptionWithDetails>>::replaying();
    Stream<std::vector<Invoice>> invoices = Stream<std::vector<Invoice>>::replaying();
    // Empty means that the search finds nothing, even for an entry whose id is in matches.
    std::optional<WaitlistMatch> slot;
    // The booking question waits for this gate when it is set.
    std::optional<Stream<bool>> gate;
    // Answers the booking question while no gate is set, and the delete question in every case.
    bool answer = true;
    QStringList questions;
    std::vector<PlannerEntryOptions> planners;
    // Minutes, prescription id, therapist id and start of each attempt, including those that
    // createAppointment reports as failed.
    std::vector<std::tuple<std::optional<int>, qint64, std::optional<qint64>, QDateTime>> created;
    bool createSucceeds = true;
    std::vector<std::optional<qint64>> removedAfterBooking;
    bool softDeleteSucceeds = true;
    bool localRemoveThrows = false;
    std::vector<qint64> softDeleted, removedLocally;
    // What the page was made with (for a page made anew).
    WaitlistViewModel::Dependencies deps;
    // Declared last and therefore destroyed first, while the streams, the toasts and the page it
    // refers to still exist.
    std::unique_ptr<WaitlistViewModel> vm;

    WaitlistFixture() {
        patients.add({patient(1, u"Lena", u"Wagner"), patient(2, u"Jonas", u"Berg")});
        therapists.add({therapist(7, u"Eva", u"Kraus")});
        matches.add({});
        withDetails.add({PatientWithDetails{.patient = patient(1, u"Lena", u"Wagner")},
                         PatientWithDetails{.patient = patient(2, u"Jonas", u"Berg")}});
        // Only patient 1 has a prescription. A slot found for Jonas (entry 11) therefore cannot be
        // booked directly.
        prescriptions.add({prescription(50, 1)});
        invoices.add({});
        // Created on 9 March for 7 days, so the last valid day is Sunday 15 March.
        // RowsFollowTheSourcesLive steps just past it.
        WaitlistEntry lena = entry(10, 1, kToday.addDays(-2), 7);
        lena.availabilityText = u"Mo-Fr ab 9"_qs, lena.preferredTherapistId = 7;
        WaitlistEntry jonas = entry(11, 2, kToday.addDays(-1), 14);
        // Patient 99 is in neither patient list, which gives the row without a name and the
        // booking that cannot load its patient.
        WaitlistEntry nobody = entry(12, 99, kToday);
        entries.add({lena, jonas, nobody});

        WaitlistViewModel::Dependencies d;
        // A copied Stream shares its state with the original, so values that a test adds to the
        // fixture's members arrive in the view model.
        d.entries = entries, d.patients = patients, d.therapists = therapists, d.matches = matches;
        d.patientsWithDetails = withDetails, d.prescriptions = prescriptions, d.invoices = invoices;
        d.toast = &toasts;
        d.today = [] { return Clock::now().toLocal().date(); };
        // In a lambda coroutine the captured this lives in the closure, not in the coroutine
        // frame. The std::function that holds it must outlive the running call.
        d.findFirstMatch = [this](WaitlistEntry) -> QCoro::Task<std::optional<WaitlistMatch>> {
            co_return std::optional<WaitlistMatch>(slot);  // a copy: the member serves every call
        };
        d.confirmBooking = [this](QPointer<QObject>, QString message) -> QCoro::Task<bool> {
            // Recorded before the wait on the gate, so a test that sees the question knows that
            // the flow has got this far.
            questions << message;
            // A gate that yields no value counts as a refusal.
            if (gate) co_return (co_await gate->first()).value_or(false);
            co_return bool(answer);
        };
        d.confirmDelete = [this](QPointer<QObject>) -> QCoro::Task<bool> { co_return bool(answer); };
        d.openPlanner = [this](PatientWithDetails, QPointer<QObject>, PlannerEntryOptions o) -> QCoro::Task<void> {
            planners.push_back(o);
            co_return;
        };
        d.createAppointment = [this](QPointer<QObject>, std::optional<int> minutes, PrescriptionWithDetails p,
                                     PatientWithDetails, std::optional<qint64> therapist, QDateTime start) -> QCoro::Task<bool> {
            created.emplace_back(minutes, *p.prescription.id, therapist, start);
            co_return bool(createSucceeds);
        };
        d.deleteAfterBooking = [this](std::optional<qint64> id) -> QCoro::Task<void> {
            removedAfterBooking.push_back(id);
            co_return;
        };
        d.softDelete = [this](qint64 id) -> QCoro::Task<bool> {
            softDeleted.push_back(id);
            co_return bool(softDeleteSucceeds);
        };
        d.removeLocal = [this](qint64 id) -> QCoro::Task<void> {
            // Throws before the id is recorded, so removedLocally lists successful removals only.
            // The exception reaches the view model when it awaits the task.
            if (localRemoveThrows) throw std::runtime_error("disk");
            removedLocally.push_back(id);
            co_return;
        };
        // Copied before the move below empties d.
        deps = d;
        vm = std::make_unique<WaitlistViewModel>(std::move(d));
        vm->attachContext(&page);
    }
    // Returns a copy from the current state, or an entry without an id when none matches.
    WaitlistEntry byId(qint64 id) {
        for (const auto& e : vm->state().entries)
            if (e.id == id) return e;
        return {};
    }
    // A missing row gives an empty map, whose values read as false or empty text. A check for
    // false alone does not prove that the row exists; the text checks beside it do.
    QVariantMap rowOf(qint64 id) {
        for (const QVariant& r : vm->rows())
            if (r.toMap()[u"entryId"_qs].toLongLong() == id) return r.toMap();
        return {};
    }
};

TEST_F(WaitlistFixture, RowsFollowTheSourcesLive) {
    // One subscription for each list in the state: entries, patients, therapists and matches. The
    // patient details, prescriptions and invoices are read when a booking needs them.
    EXPECT_EQ(vm->subscriptionCount(), 4u);
    EXPECT_EQ(ids(vm->state().entries), (std::vector<qint64>{10, 11, 12}));
    QVariantMap lena = rowOf(10);
    EXPECT_EQ(lena[u"patient"_qs], u"Lena Wagner"_qs);
    EXPECT_EQ(lena[u"availability"_qs], u"Mo-Fr ab 9  ·  bei Eva Kraus"_qs);
    EXPECT_EQ(lena[u"statusLabel"_qs], u"Wartet"_qs);
    EXPECT_FALSE(lena[u"matchedDot"_qs].toBool());
    EXPECT_EQ(rowOf(12)[u"patient"_qs], u"Patient"_qs);

    matches.add({10, 11});
    lena = rowOf(10);
    EXPECT_EQ(lena[u"statusLabel"_qs], u"Termin frei"_qs);
    EXPECT_TRUE(lena[u"matchedDot"_qs].toBool());

    // The next day Lena's seven days are over: no dot, "Kein Termin", listed last.
    clock.set(Timestamp::localFromParts(kToday.addDays(5), QTime(8, 0)));
    lena = rowOf(10);
    // It is 16 March and rows() works out expiry at the call, so the status changes without an
    // emission, although id 10 is still among the matches. The order of the entries changes only
    // with the next emission.
    EXPECT_EQ(lena[u"statusLabel"_qs], u"Kein Termin"_qs);
    EXPECT_FALSE(lena[u"matchedDot"_qs].toBool());
    entries.add(vm->state().entries);  // the next emission orders anew
    EXPECT_EQ(ids(vm->state().entries), (std::vector<qint64>{11, 12, 10}));

    // Deleted patients are not looked up.
    Patient gone = patient(2, u"Jonas", u"Berg");
    gone.deleted = true;
    patients.add({patient(1, u"Lena", u"Wagner"), gone});
    EXPECT_EQ(rowOf(11)[u"patient"_qs], u"Patient"_qs);
    // The deleted patient is dropped from the state itself, not just hidden in the row.
    EXPECT_TRUE(vm->state().toString().startsWith(u"WaitlistState(entries: [11, 12, 10], patients: [1]"_qs));

    vm->dispose();
    EXPECT_EQ(vm->subscriptionCount(), 0u);
}

TEST_F(WaitlistFixture, AMatchedEntryIsBookedInItsSlotAfterTheQuestion) {
    matches.add({10});
    slot = WaitlistMatch{.therapistId = 7, .start = QDateTime(kToday.addDays(1), QTime(9, 30)), .minutes = 45};
    await(vm->openTerminplaner(byId(10), &page));
    EXPECT_EQ(questions, QStringList{u"Lena Wagner bekommt einen Termin am 12.03.2026 um 09:30 Uhr bei Eva Kraus."_qs});
    ASSERT_EQ(created.size(), 1u);
    // Length, therapist and start come from the match; the prescription is the patient's active
    // one.
    EXPECT_EQ(created[0], std::make_tuple(std::optional<int>(45), qint64(50), std::optional<qint64>(7), slot->start));
    EXPECT_EQ(removedAfterBooking, (std::vector<std::optional<qint64>>{10}));
    EXPECT_TRUE(planners.empty());

    // Cancelled: nothing is booked.
    answer = false;
    // The fixture only records the removal after booking, so entry 10 is still listed and can be
    // booked again.
    await(vm->openTerminplaner(byId(10), &page));
    EXPECT_EQ(questions.size(), 2);
    EXPECT_EQ(created.size(), 1u);

    // Not created: the entry stays.
    answer = true;
    createSucceeds = false;
    await(vm->openTerminplaner(byId(10), &page));
    // The failed attempt is recorded too, while the count of removed entries stays at one: the
    // entry is removed only after a successful creation.
    EXPECT_EQ(created.size(), 2u);
    EXPECT_EQ(removedAfterBooking.size(), 1u);
}

TEST_F(WaitlistFixture, WithoutAnActivePrescriptionTheSlotGoesToThePlanner) {
    matches.add({11});
    slot = WaitlistMatch{.therapistId = 7, .start = QDateTime(kToday.addDays(2), QTime(14, 0)), .minutes = 30};
    await(vm->openTerminplaner(byId(11), &page));
    EXPECT_TRUE(created.empty());
    ASSERT_EQ(planners.size(), 1u);
    EXPECT_EQ(planners[0].preSelectedStart, slot->start);
    EXPECT_EQ(planners[0].preSelectedTherapistId, 7);
    EXPECT_EQ(planners[0].waitlistEntryId, 11);
    // The slot already fixes the start, so no range of weeks is passed along.
    EXPECT_FALSE(planners[0].waitlistWeeks.has_value());
}

TEST_F(WaitlistFixture, OtherwiseThePlannerOpensWithTheWeeksOfTheValidity) {
    // Not matched (Wednesday, 7 days: past Sunday, 2 weeks).
    await(vm->openTerminplaner(byId(10), &page));
    // Matched, but no slot came back.
    matches.add({11});
    await(vm->openTerminplaner(byId(11), &page));
    // The question belongs to a found slot; without one the planner opens directly.
    EXPECT_TRUE(questions.isEmpty());
    ASSERT_EQ(planners.size(), 2u);
    EXPECT_EQ(planners[0].initialAvailability, u"Mo-Fr ab 9"_qs);
    EXPECT_EQ(planners[0].preSelectedTherapistId, 7);
    EXPECT_EQ(planners[0].waitlistEntryId, 10);
    // Counted from today, 7 days end on Tuesday 17 March, past this Sunday. Counted from the
    // creation on 9 March they would end on Sunday the 15th and give one week.
    EXPECT_EQ(planners[0].waitlistWeeks, 2);
    EXPECT_FALSE(planners[0].preSelectedStart.has_value());
    EXPECT_EQ(planners[1].waitlistEntryId, 11);

    // A patient the list does not hold.
    await(vm->openTerminplaner(byId(12), &page));
    EXPECT_EQ(planners.size(), 2u);
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Patient konnte nicht geladen werden."_qs});
}

TEST_F(WaitlistFixture, OneBookingFlowAtATime) {
    matches.add({10});
    slot = WaitlistMatch{.therapistId = 7, .start = QDateTime(kToday.addDays(1), QTime(9, 0)), .minutes = 30};
    gate = Stream<bool>();
    auto first = vm->openTerminplaner(byId(10), &page);
    ASSERT_TRUE(spinUntil([&] { return questions.size() == 1; }));
    EXPECT_TRUE(vm->booking());
    // The guard covers the whole page, not one entry: the same entry, another entry and a direct
    // call are all ignored while the first flow waits.
    vm->book(10);
    vm->book(11);
    await(vm->openTerminplaner(byId(10), &page));
    EXPECT_EQ(questions.size(), 1);
    EXPECT_TRUE(planners.empty());
    gate->add(true);
    ASSERT_TRUE(spinUntil([&] { return !vm->booking(); }));
    EXPECT_EQ(created.size(), 1u);
    // Afterwards a new flow starts.
    vm->book(11);
    ASSERT_TRUE(spinUntil([&] { return planners.size() == 1; }));
}

TEST_F(WaitlistFixture, AFlowEndsSilentlyWhenThePageWent) {
    matches.add({10});
    slot = WaitlistMatch{.therapistId = 7, .start = QDateTime(kToday.addDays(1), QTime(9, 0)), .minutes = 30};
    gate = Stream<bool>();
    auto flow = vm->openTerminplaner(byId(10), &page);
    ASSERT_TRUE(spinUntil([&] { return questions.size() == 1; }));
    vm->dispose();
    gate->add(true);
    // The answer resumes the flow through the event loop. Without this time the checks below would
    // pass before the flow had a chance to do anything wrong.
    test::spinFor(50);
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(toasts.shown.empty());
}

// The booking reads the prescriptions, then the invoices; the page may be destroyed in between. The flow
// then ends without touching it.
TEST_F(WaitlistFixture, ABookingWhosePageIsDestroyedWhileItReadsEndsThere) {
    Stream<std::vector<PrescriptionWithDetails>> later;  // answers when the test says
    Stream<std::vector<Invoice>> invoicesLater;
    deps.prescriptions = later;
    deps.invoices = invoicesLater;
    // The streams in deps can only be swapped before construction, so the page is built anew.
    // Passing deps as an lvalue leaves the fixture's copy intact.
    vm = std::make_unique<WaitlistViewModel>(deps);
    vm->attachContext(&page);
    matches.add({10});
    slot = WaitlistMatch{.therapistId = 7, .start = QDateTime(kToday.addDays(1), QTime(9, 0)), .minutes = 30};
    auto flow = vm->openTerminplaner(byId(10), &page);
    // A listener on the prescriptions shows that the flow is suspended in that read, which is the
    // moment the page has to vanish.
    ASSERT_TRUE(spinUntil([&] { return !later.state()->listeners.empty(); }));
    vm.reset();
    later.add({prescription(50, 1)});
    test::spinFor(50);
    EXPECT_TRUE(invoicesLater.state()->listeners.empty()) << "the invoices were read for a page that is gone";
    EXPECT_TRUE(created.empty());
    EXPECT_TRUE(planners.empty());
}

TEST_F(WaitlistFixture, DeletingSoftDeletesThenRemovesTheLocalRow) {
    await(vm->deleteEntry(10));
    EXPECT_EQ(softDeleted, std::vector<qint64>{10});
    EXPECT_EQ(removedLocally, std::vector<qint64>{10});
    EXPECT_EQ(toasts.of(u"info"_qs), QStringList{u"Warteeintrag gelöscht."_qs});

    localRemoveThrows = true;
    await(vm->deleteEntry(11));
    // The backend has already marked the row, so a failing local removal still counts as deleted
    // and shows the info toast.
    EXPECT_EQ(toasts.of(u"info"_qs).size(), 2);

    softDeleteSucceeds = false;
    localRemoveThrows = false;
    await(vm->deleteEntry(12));
    // When the backend refuses, the local row is not touched. Entry 11 is absent because its
    // removal threw.
    EXPECT_EQ(removedLocally, std::vector<qint64>{10});
    // Exactly one error, from entry 12; the local failure of entry 11 added none.
    EXPECT_EQ(toasts.of(u"error"_qs), QStringList{u"Warteeintrag konnte nicht gelöscht werden."_qs});

    // The question first; cancelling deletes nothing.
    answer = false;
    vm->askDelete(10);
    // askDelete returns before its flow has ended, so the loop must run before the absence of a
    // deletion means anything.
    test::spinFor(20);
    // The three calls are those for 10, 11 and 12 above, with the refused one included.
    EXPECT_EQ(softDeleted.size(), 3u);
}

// A failed read of the entries shows the toast once per failure and the last list stays.
TEST(WaitlistViewModelFeeds, AFailingEntryFeedShowsItsToastOncePerFailure) {
    test::LocalSyncServices f;
    test::RecordingToasts toasts;
    test::await(f.db->waitlistEntryDao().insertAll({entry(10, 1, kToday)}));
    const auto entries = f.entities.observe<WaitlistEntry>();
    // Callbacks left out here are empty std::functions, and calling one throws. This view model
    // can serve the list but no booking or deletion.
    WaitlistViewModel vm({.entries = entries, .toast = &toasts, .today = [] { return kToday; }});
    QObject page;
    vm.attachContext(&page);
    ASSERT_TRUE(spinUntil([&] { return vm.state().entries.size() == 1; }));

    test::UnreadableRow row(f, u"waitlist_entries"_qs, 10, u"created_at"_qs);
    // Gets the same stream that the view model listens to, so the failures it provokes reach both.
    test::expectToastOncePerFailure(row, entries, toasts, u"Laden der Warteliste fehlgeschlagen."_qs);
    EXPECT_EQ(vm.state().entries.size(), 1u);
}

}  // namespace
}  // namespace halvex
