// The values the prescription page draws: titles, address lines, the appointments section's counts,
// hints and sort, the reports tab's lists, the treatment rows' keys and the bar's absent operations.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "core/clock.h"
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/route_args.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The fixed present of these tests: days before 13 March 2026 are past, later ones are future.
const Timestamp kNow = Timestamp::localFromParts(QDate(2026, 3, 13), QTime(9, 0));

// A day in March 2026, at nine unless another hour is given. day(10) has therefore passed at kNow
// and day(20) has not.
Timestamp day(int d, int hour = 9) { return Timestamp::localFromParts(QDate(2026, 3, d), QTime(hour, 0)); }

// Lasts 1800 seconds, so one that starts at 9:00 ends at 9:30. The report is absent unless given,
// which differs from a blank report only in the data and not in the lists tested below.
AppointmentWithDetails appointment(qint64 id, Timestamp start, QString status, std::optional<QString> report = {}) {
    AppointmentWithDetails a;
    a.appointment.id = id;
    a.appointment.start = start;
    a.appointment.end = start.addMicros(qint64(1800) * 1000000);
    a.appointment.status = std::move(status);
    a.appointment.report = std::move(report);
    return a;
}

// The id 7 is also the patient id that stored() writes into its prescriptions, so the two belong
// together.
PatientWithDetails patient(QString first, QString last) {
    PatientWithDetails p;
    p.patient.id = 7, p.patient.officeId = 1, p.patient.firstName = std::move(first), p.patient.lastName = std::move(last);
    return p;
}

// Goes through the title's cases in turn: no prescription, one without a date, one with a date,
// and the placeholder type. The state holds a shared constant copy, so each change to p needs a
// new copy before the title can see it.
TEST(PrescriptionDetailPageTest, TitlesByStateAndPossessiveHeader) {
    PrescriptionDetailState s;
    EXPECT_EQ(prescriptionPageTitle(s), u"Neues Rezept"_qs);
    PrescriptionWithDetails p;
    p.prescription.id = 3;
    s.prescription = std::make_shared<const PrescriptionWithDetails>(p);
    EXPECT_EQ(prescriptionPageTitle(s), u"Rezept ohne Datum"_qs);
    p.prescription.date = Timestamp::localMidnight(QDate(2026, 3, 2));
    s.prescription = std::make_shared<const PrescriptionWithDetails>(p);
    EXPECT_EQ(prescriptionPageTitle(s), u"Rezept 02.03.2026"_qs);
    // The date is still set at this point, which shows that the type "orphan" takes precedence
    // over it.
    p.prescription.type = u"orphan"_qs;
    s.prescription = std::make_shared<const PrescriptionWithDetails>(p);
    EXPECT_EQ(prescriptionPageTitle(s), u"Ohne Rezept"_qs);

    // A last name ending in s gets only an apostrophe, another one gets an s: "Weiss'" but
    // "Bergs". The flag switches the noun from "Rezept" to "Termine".
    EXPECT_EQ(prescriptionHeaderTitle(patient(u"Jo"_qs, u"Weiss"_qs).patient, false), u"Jo Weiss' Rezept"_qs);
    EXPECT_EQ(prescriptionHeaderTitle(patient(u"Anna"_qs, u"Berg"_qs).patient, true), u"Anna Bergs Termine"_qs);
}

TEST(PrescriptionDetailPageTest, AddressAndCountTexts) {
    struct Case {
        const char16_t *street, *number, *zip, *city, *expected;
    };
    // Missing parts must leave no stray comma or space: the comma appears only when both the
    // street part and the city part have text. The last row holds only blanks and has to give an
    // empty string, so parts are trimmed before they are joined.
    const Case cases[] = {{u"Hauptstraße", u"3", u"79098", u"Freiburg", u"Hauptstraße 3, 79098 Freiburg"},
                          {u"", u"", u"79098", u"Freiburg", u"79098 Freiburg"},
                          {u"Hauptstraße", u"", u"", u"", u"Hauptstraße"},
                          {u" ", u"", u"", u" ", u""}};
    for (const Case& c : cases)
        EXPECT_EQ(joinedAddress(QString::fromUtf16(c.street), QString::fromUtf16(c.number), QString::fromUtf16(c.zip),
                                QString::fromUtf16(c.city)),
                  QString::fromUtf16(c.expected));
    EXPECT_EQ(appointmentCountText(4, 10), u"4 von 10"_qs);
    // A prescribed count of zero means there is nothing to compare with, and the "von" part is
    // left out.
    EXPECT_EQ(appointmentCountText(4, 0), u"4"_qs);
    // The three numbers are those not planned, without status and without report. A zero drops its
    // part together with the separator, and 1 takes the singular; with three zeros the hint is
    // empty.
    EXPECT_EQ(appointmentBadgeHint(1, 0, 2), u"1 Termin noch nicht geplant · 2 Termine ohne Bericht"_qs);
    EXPECT_EQ(appointmentBadgeHint(6, 1, 1), u"6 Termine noch nicht geplant · 1 Termin ohne Status · 1 Termin ohne Bericht"_qs);
    EXPECT_EQ(appointmentBadgeHint(0, 0, 0), QString());
}

TEST(PrescriptionDetailPageTest, SortAndReportListsOrderEarliestFirstAndSkipCancelledAndDeleted) {
    ScopedFixedClock clock(kNow);
    // Carries a report on purpose: when it is absent from the list of reports below, only the
    // deleted flag can be the reason.
    auto deleted = appointment(5, day(2), u"completed"_qs, u"gelöscht"_qs);
    deleted.appointment.deleted = true;
    const std::vector<AppointmentWithDetails> list{
        appointment(1, day(10), u"completed"_qs, u"  "_qs),         // report blank: missing
        appointment(2, day(4), u"planned"_qs),                       // past planned: missing
        appointment(3, day(20), u"planned"_qs),                      // future
        appointment(4, day(6), u"canceledByPatient"_qs, u"Abgesagt, Bericht steht"_qs),
        deleted};
    // Reduces a list to its ids, so the expectations below check membership and order at once. It
    // dereferences each id, which holds because appointment() sets one.
    const auto ids = [](const std::vector<AppointmentWithDetails>& l) {
        std::vector<qint64> out;
        for (const auto& a : l) out.push_back(*a.appointment.id);
        return out;
    };
    // Sorting filters nothing: the cancelled and the deleted appointment are still in. By day the
    // order is 2, 4, 6, 10, 20, which are the ids 5, 2, 4, 1, 3; descending is the exact reverse.
    EXPECT_EQ(ids(sortedAppointmentRows(list, u"date"_qs, true)), (std::vector<qint64>{5, 2, 4, 1, 3}));
    EXPECT_EQ(ids(sortedAppointmentRows(list, u"date"_qs, false)), (std::vector<qint64>{3, 1, 4, 2, 5}));
    // Only past appointments that are neither cancelled nor deleted can lack a report. That leaves
    // the 4th and the 10th, earliest first.
    EXPECT_EQ(ids(appointmentsWithoutReport(list, kNow)), (std::vector<qint64>{2, 1}));
    // A cancelled appointment with a written report is kept here, while the blank report of
    // appointment 1 counts as none.
    EXPECT_EQ(ids(appointmentsWithReport(list)), (std::vector<qint64>{4}));
    // The empty reports tab offers the one that ended last, else the earliest.
    EXPECT_EQ(*reportAppointmentToOpen(list, kNow)->appointment.id, 1);
    // Both lie in the future, so none has ended and the earlier start wins: the 21st before the
    // 25th, although it stands second in the list.
    EXPECT_EQ(*reportAppointmentToOpen({appointment(8, day(25), u"planned"_qs), appointment(9, day(21), u"planned"_qs)}, kNow)
                   ->appointment.id,
              9);
    // Without appointments there is nothing to offer, and the result is empty.
    EXPECT_FALSE(reportAppointmentToOpen({}, kNow));
}

// A private prescription of 2 March 2026 with few fields filled. The completeness test relies on
// that sparseness: filling more fields here changes its count of missing ones.
PrescriptionWithDetails stored(qint64 id, std::optional<qint64> count) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.officeId = 1, p.prescription.patientId = 7;
    p.prescription.date = Timestamp::localMidnight(QDate(2026, 3, 2));
    p.prescription.numberOfAppointments = count;
    p.prescription.formType = u"private"_qs;
    p.prescription.insuredType = u"private"_qs;
    return p;
}

// The dependencies are left empty, so the view model runs without any service. Tests that need an
// operation have to supply it themselves, as the booking test does.
std::unique_ptr<PrescriptionDetailViewModel> viewModel(const PatientWithDetails& pt, std::optional<PrescriptionWithDetails> p) {
    return std::make_unique<PrescriptionDetailViewModel>(pt, std::move(p), PrescriptionDetailViewModel::Dependencies{});
}

// Checks the counts of the appointments section against what is prescribed. All planned days lie
// in the future, so in the table below the total comes only from appointments still to be planned.
TEST(PrescriptionDetailPageTest, AppointmentsSectionCountsHintsAndPlanButton) {
    ScopedFixedClock clock(kNow);
    struct Case {
        int active, canceled;
        std::optional<qint64> prescribed;
        bool manuallyBillable;
        QString title, planLabel;
        int total;
    };
    // The total is the prescribed count less the active appointments: 10 - 4 = 6, with the three
    // cancelled ones left out. Nine of ten leaves 1 and the singular label, twelve of ten must not
    // go negative, and a prescription marked billable by hand asks for no more planning.
    const Case cases[] = {
        {4, 3, 10, false, u"Termine 4 von 10"_qs, u"Fehlende Termine planen"_qs, 6},
        {9, 0, 10, false, u"Termine 9 von 10"_qs, u"Fehlenden Termin erstellen"_qs, 1},
        {12, 0, 10, false, u"Termine 12 von 10"_qs, QString(), 0},
        {4, 0, 10, true, u"Termine 4 von 10"_qs, QString(), 0},
    };
    for (const Case& c : cases) {
        auto p = stored(50, c.prescribed);
        p.prescription.manuallyBillable = c.manuallyBillable;
        PrescriptionDetailPage page;
        page.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), p));
        // The state is copied, changed and put back through setState(), so the page learns of it
        // as it would from a real change.
        auto s = page.viewModel()->state();
        // Spreads the appointments over the 20th to the 24th, all after kNow, so none of them
        // lacks a status or a report yet.
        for (int i = 0; i < c.active; ++i) s.appointments.push_back(appointment(100 + i, day(20 + i % 5), u"planned"_qs));
        for (int i = 0; i < c.canceled; ++i)
            s.canceledAppointments.push_back(appointment(200 + i, day(20), u"canceledByOffice"_qs));
        page.viewModel()->setState(s);
        const QVariantMap a = page.appointments();
        EXPECT_EQ(a.value(u"title"_qs).toString(), c.title);
        EXPECT_EQ(a.value(u"planLabel"_qs).toString(), c.planLabel);
        EXPECT_EQ(a.value(u"total"_qs).toInt(), c.total);
        // The rows show the cancelled appointments too, although the count in the title leaves
        // them out: the first case has 4 + 3 = 7 rows.
        EXPECT_EQ(page.appointmentRows(u"date"_qs, true).size(), c.active + c.canceled);
    }

    // A past planned appointment without report counts once without status and once without report.
    PrescriptionDetailPage page;
    // One appointment is prescribed and one exists, so nothing is left to plan and the total of 2
    // can only come from the missing status and the missing report.
    page.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), stored(50, 1)));
    auto s = page.viewModel()->state();
    s.appointments = {appointment(1, day(10), u"planned"_qs)};
    page.viewModel()->setState(s);
    EXPECT_EQ(page.appointments().value(u"total"_qs).toInt(), 2);
    EXPECT_EQ(page.appointments().value(u"hint"_qs).toString(), u"1 Termin ohne Status · 1 Termin ohne Bericht"_qs);
    EXPECT_TRUE(page.appointmentRows(u"date"_qs, true).front().toMap().value(u"reportMissing"_qs).toBool());
    // The badge of the reports tab counts the missing report alone, so it shows 1 where the
    // section's total is 2.
    EXPECT_EQ(page.page().value(u"reportsBadge"_qs).toInt(), 1);
}

// A treatment that has no id yet still needs a distinct key for its row, so its position in the
// list is used. The draft stands second, at index 1, which gives "treatment-count-new-1".
TEST(PrescriptionDetailPageTest, TreatmentRowsAreKeyedByIdOrPosition) {
    PrescriptionDetailPage page;
    page.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), stored(50, 6)));
    Treatment kg;
    kg.id = 11, kg.name = u"Krankengymnastik"_qs, kg.shortName = u"KG"_qs;
    Treatment draft;
    draft.name = u"Neue Behandlung"_qs;
    auto s = page.viewModel()->state();
    s.selectedTreatments = {kg, draft};
    // Counts are kept by treatment id, so the draft cannot have an entry and its row falls back to
    // 1.
    s.selectedTreatmentCounts = {{11, 6}};
    page.viewModel()->setState(s);
    const QVariantList rows = page.treatments().value(u"rows"_qs).toList();
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].toMap().value(u"key"_qs).toString(), u"treatment-count-11"_qs);
    EXPECT_EQ(rows[0].toMap().value(u"count"_qs).toLongLong(), 6);
    EXPECT_EQ(rows[1].toMap().value(u"key"_qs).toString(), u"treatment-count-new-1"_qs);
    EXPECT_EQ(rows[1].toMap().value(u"count"_qs).toLongLong(), 1);
    // The summary takes the short name where there is one and the full name otherwise.
    EXPECT_EQ(page.treatments().value(u"summary"_qs).toString(), u"KG, Neue Behandlung"_qs);
}

TEST(PrescriptionDetailPageTest, TheBarOffersItsOperationsAndTellsAPdfScan) {
    ScopedFixedClock clock(kNow);
    auto p = stored(50, 1);
    // The upper-case ending is deliberate: the check for a PDF must not depend on the case of the
    // address.
    p.prescription.scanImageUrl = u"https://example.invalid/scan.PDF"_qs;
    PrescriptionDetailPage page;
    page.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), p));
    auto s = page.viewModel()->state();
    // One future appointment gives the bar something to print and to cancel, so both actions are
    // enabled below.
    s.appointments = {appointment(1, day(20), u"planned"_qs)};
    page.viewModel()->setState(s);
    const QVariantList bar = page.page().value(u"actions"_qs).toList();
    // The checks after this go by position, so the number of actions is settled first; a different
    // size would make the indexes meaningless.
    ASSERT_EQ(bar.size(), 5);
    EXPECT_EQ(bar[0].toMap().value(u"label"_qs).toString(), u"Termine drucken"_qs);
    EXPECT_TRUE(bar[0].toMap().value(u"enabled"_qs).toBool());
    EXPECT_EQ(bar[1].toMap().value(u"label"_qs).toString(), u"Rezeptscan senden"_qs);
    EXPECT_TRUE(bar[1].toMap().value(u"enabled"_qs).toBool());
    EXPECT_EQ(bar[2].toMap().value(u"label"_qs).toString(), u"Termine absagen"_qs);
    EXPECT_TRUE(bar[2].toMap().value(u"enabled"_qs).toBool());  // the page cancels them itself
    EXPECT_EQ(bar[4].toMap().value(u"label"_qs).toString(), u"Bearbeiten"_qs);
    EXPECT_TRUE(bar[4].toMap().value(u"enabled"_qs).toBool());
    // A PDF is told by the lower-cased address only while no bytes are pending.
    EXPECT_TRUE(page.overview().value(u"isPdf"_qs).toBool());
    page.viewModel()->pendingScanImage = QByteArray("jpeg");
    // The pending image is a plain member that emits no signal, so the page has to be rebuilt by
    // hand before the new value can be read.
    page.refresh();
    EXPECT_FALSE(page.overview().value(u"isPdf"_qs).toBool());

    // Esc in edit mode: with unsaved changes (the pending scan) the discard warning, else read mode.
    page.trigger(u"edit"_qs);
    EXPECT_TRUE(page.editing());
    // Esc counts as handled although the page stays in edit mode: the pending scan is an unsaved
    // change, so the warning appears instead.
    EXPECT_TRUE(page.escapePressed());
    EXPECT_TRUE(page.editing());
    EXPECT_TRUE(page.editWarning());
    page.clearDiscardWarning();
    // With the pending scan gone nothing is unsaved, and the same key now leaves edit mode.
    // Pressed once more in read mode it is no longer handled.
    page.viewModel()->pendingScanImage.reset();
    EXPECT_TRUE(page.escapePressed());
    EXPECT_FALSE(page.editing());
    EXPECT_FALSE(page.escapePressed());
}

// Follows the card from the first count through jumping, typing and completing by hand, so later
// expectations build on the focus counts and the text left by earlier steps.
TEST(PrescriptionDetailPageTest, TheCompletenessCardAndItsJumps) {
    ScopedFixedClock clock(kNow);
    auto p = stored(50, 6);
    PrescriptionDetailPage page;
    page.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), p));
    PrescriptionDetailViewModel& vm = *page.viewModel();
    QVariantMap c = page.completeness();
    EXPECT_TRUE(c.value(u"shown"_qs).toBool());
    EXPECT_FALSE(c.value(u"complete"_qs).toBool());
    // Private: 12 checked, date and count given.
    EXPECT_EQ(c.value(u"total"_qs).toInt(), 12);
    // Nine of twelve are missing, so three are given, and 3 / 12 makes the 25% expected next.
    EXPECT_EQ(c.value(u"missingCount"_qs).toInt(), 9);
    EXPECT_EQ(c.value(u"percentText"_qs).toString(), u"25%"_qs);
    const QVariantList chips = c.value(u"chips"_qs).toList();
    // The size is asserted before the chips are read by position. The scan comes first, which
    // decides where completing by hand starts further down.
    ASSERT_EQ(chips.size(), 9);
    EXPECT_EQ(chips[0].toMap().value(u"label"_qs).toString(), u"Rezept-Scan"_qs);
    EXPECT_EQ(chips[2].toMap().value(u"field"_qs).toString(), u"diagnosis"_qs);
    EXPECT_TRUE(c.value(u"offersManual"_qs).toBool());
    EXPECT_TRUE(page.details().value(u"missing"_qs).toStringList().isEmpty());  // marks only with the highlight

    // The "Befund" chip: edit mode with the marks, the findings focused 80 ms later.
    page.jumpToField(u"diagnosis"_qs);
    EXPECT_TRUE(page.editing());
    EXPECT_TRUE(vm.highlightMissing);
    // Exactly one request, sent with the delayed timing, so that a second jump or a stray focus
    // would show up in the count.
    EXPECT_EQ(vm.diagnosisFocus.count(), 1);
    EXPECT_EQ(vm.diagnosisFocus.lastTiming(), FocusRequest::AfterDelay);
    EXPECT_FALSE(page.completeness().value(u"offersManual"_qs).toBool());  // not in edit mode
    QStringList marked = page.details().value(u"missing"_qs).toStringList();
    EXPECT_TRUE(marked.contains(u"diagnosis"_qs));
    // Typing clears the mark and the chip at once.
    vm.diagnosisController.setText(u"Lumbalgie"_qs);
    // No refresh() is called between typing and this check: the connection to the diagnosis
    // controller made in open() has to be enough. The count of missing fields falls from 9 to 8
    // the same way.
    EXPECT_FALSE(page.details().value(u"missing"_qs).toStringList().contains(u"diagnosis"_qs));
    EXPECT_EQ(page.completeness().value(u"missingCount"_qs).toInt(), 8);

    // "Datum" has no input of its own: the focus goes no further than entering edit mode.
    const int countFocus = vm.numberOfAppointmentsFocus.count();
    page.jumpToField(u"date"_qs);
    EXPECT_EQ(vm.numberOfAppointmentsFocus.count(), countFocus + 1);
    // The jump to the date must not touch the diagnosis, so its count stays at the one request
    // from before.
    EXPECT_EQ(vm.diagnosisFocus.count(), 1);
    // By hand: the first missing field that is not the scan is where completing starts.
    page.completeManually();
    EXPECT_EQ(vm.numberOfAppointmentsFocus.count(), countFocus + 2);  // the scan first: no input

    // A billed prescription is not opened for editing.
    PrescriptionDetailPage billed;
    billed.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), p));
    // Set after opening, as a plain member; jumpToField() reads it at the moment of the jump, so
    // no refresh is needed.
    billed.viewModel()->isBilled = true;
    billed.jumpToField(u"diagnosis"_qs);
    EXPECT_FALSE(billed.editing());
    // Refusing edit mode is not enough, the focus must not be requested either.
    EXPECT_EQ(billed.viewModel()->diagnosisFocus.count(), 0);

    // A new prescription has no card; "Scannen" asks the view for the scanner.
    PrescriptionDetailPage fresh;
    fresh.open(viewModel(patient(u"Jo"_qs, u"Weiss"_qs), std::nullopt));
    EXPECT_FALSE(fresh.completeness().value(u"shown"_qs).toBool());
    int asked = 0;
    QObject::connect(&fresh, &PrescriptionDetailPage::scanRequested, [&] { ++asked; });
    // Scanning needs no stored prescription, and the page does nothing itself but emit the signal
    // once.
    fresh.trigger(u"scan"_qs);
    EXPECT_EQ(asked, 1);
}

// A signed-in router with the shell and the given routes above it; the context names it as its router.
struct RouterHarness {
    // The members are initialised in the order they are declared: the session has to exist before
    // the source that reads it, and the source before the router whose guards copy or use it.
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    // Reads the session at each call instead of copying it. The lambda holds this harness's
    // address, so the harness must stay where it was created.
    SessionSource source = [this] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    QObject context;
    // The page finds its router through this property of the context. start() puts the shell on
    // the stack, which is why the depths below begin at 1.
    RouterHarness() {
        context.setProperty("router", QVariant::fromValue<QObject*>(&router));
        router.start();
    }
};

// Lets a plain test wait for a task: a QCoro task starts at once, so when nothing suspends, the
// flag is already set on return. The flag is written through a pointer and must outlive the task.
QCoro::Task<void> run(QCoro::Task<void> task, bool* done) {
    co_await std::move(task);
    *done = true;
}

// After a save the page either books the slot picked before or hands over to the planner. The
// cases differ in whether a start was picked and whether the booking succeeds.
TEST(PrescriptionDetailPageTest, AfterASaveFromABookingTheSlotIsBookedOrThePlannerTakesThePage) {
    struct Case {
        const char* name;
        bool withStart;
        std::optional<bool> booked;  // the slot booking's answer; none: not asked
        std::optional<int> waitlistWeeks;
        bool plannerShown;
    };
    const Case cases[] = {{"booked at once, waitlist entry deleted", true, true, 3, false},
                          {"booking refused: the planner", true, false, std::nullopt, true},
                          {"no picked slot: the planner with the waitlist weeks", false, std::nullopt, 3, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RouterHarness h;
        const auto patientValue = patient(u"Jo"_qs, u"Weiss"_qs);
        // Puts a prescription route above the shell first, so it can be seen whether the planner
        // takes that place or is laid on top of it.
        h.router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patientValue}));
        ASSERT_EQ(h.router.topRouteName(), u"PrescriptionDetailRoute"_qs);
        PrescriptionDetailPage page;
        PrescriptionBookingFallback fallback{.enabled = true, .therapistId = 4, .waitlistWeeks = c.waitlistWeeks,
                                             .waitlistEntryId = 77};
        // Without a start there is no slot to book. The therapist and the waitlist entry are set
        // in each case, so they alone must not lead to a booking.
        if (c.withStart) fallback.preSelectedStart = QDateTime(QDate(2026, 3, 18), QTime(10, 0));
        page.open(viewModel(patientValue, stored(50, 6)), fallback);
        int bookings = 0;
        std::vector<std::optional<qint64>> deleted;
        // In the third case this value has no effect, because the slot booking is not called at
        // all; the count of bookings below confirms that.
        const bool answer = c.booked.value_or(false);
        // Replaces the real operations by ones that record their arguments and answer at once.
        // They hold references to the locals of this round, so they must not run after it ends.
        page.setBookingOps({.bookSlot = [&](QPointer<QObject>, PrescriptionWithDetails p, PatientWithDetails, std::optional<qint64> therapist,
                                            QDateTime start) -> QCoro::Task<bool> {
                                ++bookings;
                                EXPECT_EQ(p.prescription.id, 50);
                                EXPECT_EQ(therapist, 4);
                                EXPECT_EQ(start, QDateTime(QDate(2026, 3, 18), QTime(10, 0)));
                                co_return answer;
                            },
                            .deleteWaitlistEntry = [&](std::optional<qint64> id) -> QCoro::Task<void> {
                                deleted.push_back(id);
                                co_return;
                            }});
        page.attach(&h.context);
        bool done = false;
        run(page.continueToAppointmentAfterCreate(), &done);
        // Stops here if the task is still waiting somewhere; the checks below would otherwise
        // judge a half-finished run.
        ASSERT_TRUE(done);
        EXPECT_EQ(bookings, c.booked ? 1 : 0);
        // The waitlist entry goes only after a successful booking. In the other cases it is kept
        // and its id travels on to the planner, as checked below.
        EXPECT_EQ(deleted, c.booked == true ? std::vector<std::optional<qint64>>{77} : std::vector<std::optional<qint64>>{});
        // The depth is 2 in each case, the shell and one page: the planner replaces the
        // prescription page, so going back does not return to it.
        EXPECT_EQ(h.router.depth(), 2);
        EXPECT_EQ(h.router.topRouteName(),
                  c.plannerShown ? u"AddAppointmentFinderRoute"_qs : u"PrescriptionDetailRoute"_qs);
        if (c.plannerShown) {
            const auto* args = h.router.argsFor(h.router.entries().back().id)->as<AddAppointmentFinderRouteArgs>();
            ASSERT_TRUE(args);
            EXPECT_EQ(args->selectedPrescription->prescription.id, 50);
            EXPECT_EQ(args->preSelectedTherapistId, 4);
            EXPECT_EQ(args->initialShowWeeks, c.waitlistWeeks);
            // The first suggestion is confirmed automatically only when waitlist weeks were given,
            // so the refused booking, which has none, leaves the choice to the user.
            EXPECT_EQ(args->autoConfirmFirstSuggestion, c.waitlistWeeks.has_value());
            EXPECT_EQ(args->waitlistEntryId, 77);
            EXPECT_FALSE(args->prescriptionStepSkipped);
        }
    }
}

// Deleting closes the prescription and the page it was opened from, but the shell has to survive
// at any depth. The three calls start from depths 2, 1 and 3.
TEST(PrescriptionDetailPageTest, AfterADeleteTwoPagesCloseButNeverTheFirst) {
    RouterHarness h;
    const auto patientValue = patient(u"Jo"_qs, u"Weiss"_qs);
    PrescriptionDetailPage page;
    page.open(viewModel(patientValue, stored(50, 6)));
    page.attach(&h.context);
    // Opened straight from the shell: only this page closes.
    h.router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patientValue}));
    page.closeAfterDelete();
    EXPECT_EQ(h.router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
    // Only the shell is left now, so a further call must change nothing.
    page.closeAfterDelete();
    EXPECT_EQ(h.router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
    // From the patient's page: both close.
    h.router.navigate(routeTo(PatientDetailRouteArgs{.patientWithDetails = patientValue}));
    h.router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patientValue}));
    // Makes sure that all three routes stand, otherwise closing a single page could pass for
    // closing two.
    ASSERT_EQ(h.router.depth(), 3);
    page.closeAfterDelete();
    EXPECT_EQ(h.router.stackRouteNames(), QStringList{u"MainScaffold"_qs});
}

TEST(PrescriptionDetailPageTest, OpeningThePatientAsksItsPageForTheFirstTab) {
    RouterHarness h;
    const auto patientValue = patient(u"Jo"_qs, u"Weiss"_qs);
    h.router.navigate(routeTo(PatientDetailRouteArgs{.patientWithDetails = patientValue}));
    h.router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patientValue}));
    PrescriptionDetailPage page;
    page.open(viewModel(patientValue, stored(50, 6)));
    page.attach(&h.context);
    // The request is shared beyond this page and may hold a value from elsewhere. Clearing it
    // first proves that openPatient() sets it, and clearing it at the end keeps it from later
    // tests.
    pendingPatientTabRequest().reset();
    page.openPatient();
    EXPECT_EQ(h.router.topRouteName(), u"PatientDetailRoute"_qs);
    // Only routes are on the stack here and no patient page reads the request, so it is still
    // there to be checked.
    EXPECT_EQ(pendingPatientTabRequest(), 0);
    pendingPatientTabRequest().reset();
}

// The section has to stay while its last entry fades out, so being shown and having entries are
// checked separately: the third case shows it with an empty list.
TEST(PrescriptionDetailPageTest, TheDifferencesSectionStandsWhileListedOrFadingOut) {
    struct Case {
        const char* name;
        bool storedPrescription;
        bool differs;
        bool fading;
        int listed;
        bool shown;
    };
    const Case cases[] = {{"no difference", true, false, false, 0, false},
                          {"a difference", true, true, false, 1, true},
                          {"the last one resolved, fading out", true, false, true, 0, true},
                          {"a new prescription", false, true, false, 0, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto patientValue = patient(u"Jo"_qs, u"Weiss"_qs);
        std::optional<PrescriptionWithDetails> p;
        // Without a stored prescription there is nothing to compare, so in the last case the
        // differs flag has no effect and the section stays hidden.
        if (c.storedPrescription) {
            p = stored(50, 6);
            // The patient's first name is "Jo", so "Johanna" makes exactly one difference.
            p->prescription.firstName = c.differs ? u"Johanna"_qs : u"Jo"_qs;
        }
        auto vm = viewModel(patientValue, p);
        // Set before the view model is handed over, so the first build of the page's values
        // already sees it.
        vm->isPatientDiffFadingOut = c.fading;
        PrescriptionDetailPage page;
        page.open(std::move(vm));
        page.refresh();
        EXPECT_EQ(page.overview().value(u"showPatientDiffs"_qs).toBool(), c.shown);
        EXPECT_EQ(page.overview().value(u"patientDiffs"_qs).toList().size(), c.listed);
    }
}

TEST(PrescriptionDetailPageTest, TheStatusPillOpensThePrimaryInvoice) {
    RouterHarness h;
    const auto patientValue = patient(u"Jo"_qs, u"Weiss"_qs);
    h.router.navigate(routeTo(PrescriptionDetailRouteArgs{.patient = patientValue}));
    auto vm = viewModel(patientValue, stored(50, 6));
    // The page takes over the view model, so a plain pointer is kept to change it later. It is
    // valid as long as the page lives and is not opened with another one.
    PrescriptionDetailViewModel* model = vm.get();
    PrescriptionDetailPage page;
    page.open(std::move(vm));
    page.attach(&h.context);
    // Without an invoice (or one without id) nothing opens.
    page.openInvoice();
    // An invoice that exists but has no id yet must be treated like none at all.
    model->primaryInvoice = Invoice{};
    page.openInvoice();
    EXPECT_EQ(h.router.topRouteName(), u"PrescriptionDetailRoute"_qs);
    model->primaryInvoice->id = 81;
    page.openInvoice();
    // Asserted before the arguments are read, because they are interpreted as those of an invoice
    // route.
    ASSERT_EQ(h.router.topRouteName(), u"InvoiceDetailRoute"_qs);
    const auto* args = h.router.argsFor(h.router.entries().back().id)->as<InvoiceDetailRouteArgs>();
    ASSERT_TRUE(args);
    EXPECT_EQ(args->invoiceId, 81);
}

}  // namespace
}  // namespace halvex
