// The appointment page's tabs, bars and overview values from hand-built states, with a fixed clock
// (no services: only the lock state feeds the view model).
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include "core/clock.h"
#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/shared/navigation/app_router.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Day offsets in the helpers below count from this date, so offset -20 is 19.02.2026.
const QDate kToday(2026, 3, 11);
// Builds from local parts because the page formats in local time; the expected texts then hold in
// whatever time zone the tests run.
Timestamp at(int dayOffset, int hour, int minute = 0) {
    return Timestamp::localFromParts(kToday.addDays(dayOffset), QTime(hour, minute));
}

// The ids agree with those set by details() and Page::withPrescription(): patient 3, therapist 7,
// prescription 50. Each appointment lasts from the full hour to half past, and "planned" is the
// default status.
Appointment appt(qint64 id, int dayOffset, int hour, const char* status = "planned") {
    Appointment a;
    a.id = id;
    a.patientId = 3;
    a.therapistId = 7;
    a.officeId = 1;
    a.prescriptionId = 50;
    a.start = at(dayOffset, hour);
    a.end = at(dayOffset, hour, 30);
    a.status = QString::fromUtf8(status);
    return a;
}

// Joins the appointment with a patient and a therapist in memory. The therapist has no last name,
// and no treatments are set.
AppointmentWithDetails details(Appointment a) {
    AppointmentWithDetails d;
    d.appointment = std::move(a);
    d.patient.id = 3;
    d.patient.firstName = u"Ida"_qs;
    d.patient.lastName = u"Voss"_qs;
    d.therapist.id = 7;
    d.therapist.firstName = u"Katrin"_qs;
    return d;
}

// Holds a view model with what it depends on. The order of the members matters: the view model
// comes last and is therefore destroyed first, while the lock stream and the toasts it was given
// still exist.
struct Page {
    // Noon splits the day: an appointment at 9 with offset 0 is already past, one at 14 is still
    // to come.
    ScopedFixedClock clock{at(0, 12)};
    RecordingToasts toasts;
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    std::unique_ptr<AppointmentDetailViewModel> vm;

    // The admin lock state goes into the replaying stream before the view model is built, so that
    // it starts with a role and needs no later event.
    explicit Page(AppointmentWithDetails opened) {
        AppLockState s;
        s.effectiveRole = UserRole::admin;
        s.activeAccessType = ActiveAccessType::authenticatedUser;
        lock.add(s);
        vm = std::make_unique<AppointmentDetailViewModel>(std::move(opened),
                                                          AppointmentDetailViewModel::Dependencies{.lockStates = lock, .toast = &toasts});
    }
    // Goes through copyWith(), so fields that the changes don't name keep their values. That lets
    // a test add the patient after the prescription without losing the latter.
    void set(AppointmentDetailStateChanges c) { vm->setState(vm->state().copyWith(std::move(c))); }
    // An orphan prescription is marked by its type. With withPatient false the state stays as it
    // is before the patient's record has loaded, which the prescription tab waits for. The 6
    // becomes the second number of "5 von 6" on the prescription card.
    void withPrescription(std::vector<Appointment> appointments, bool orphan = false, bool withPatient = true) {
        PrescriptionWithDetails p;
        p.prescription.id = 50;
        p.prescription.numberOfAppointments = 6;
        if (orphan) p.prescription.type = u"orphan"_qs;
        p.appointments = std::move(appointments);
        set({.prescription = p});
        // The patient is copied from the opened record, so both places hold the same id and name.
        if (withPatient) set({.patientWithDetails = PatientWithDetails{.patient = vm->state().appointment().patient}});
    }
    // Writes each tab as its label, followed by a badge above zero in parentheses, such as
    // "Berichte(1)". The overview's badge is left out so that these cases don't depend on the
    // number of hints.
    QStringList tabs() const {
        QStringList out;
        for (const auto& t : appointmentDetailTabs(*vm, Clock::now()))
            out << t.label + (t.badge > 0 && t.kind != AppointmentDetailTab::overview
                                  ? u'(' + QString::number(t.badge) + u')'
                                  : QString());
        return out;
    }
};

// Checks presence and order together, because the whole list is compared: a tab that appears in
// the wrong place fails as much as a missing one.
TEST(AppointmentDetailPageRules, TabsArePresentByTheirConditionsAndLaterOnesShift) {
    struct Case {
        const char* name;
        const char* prescription;  // "", "real", "orphan", "noPatient"
        bool heilpraktiker;
        const char* report;
        QStringList expected;
    };
    // These three are expected in every case; conditional tabs are put between them.
    const QStringList base{u"Übersicht"_qs, u"Beschwerden"_qs, u"Bilder / Videos"_qs};
    const std::vector<Case> cases{
        {"without prescription", "", false, "", base},
        {"Heilpraktiker before the media", "", true, "",
         {u"Übersicht"_qs, u"Beschwerden"_qs, u"Heilpraktiker"_qs, u"Bilder / Videos"_qs}},
        {"report text alone brings the reports", "", false, "Gut mobilisiert.",
         {u"Übersicht"_qs, u"Berichte"_qs, u"Beschwerden"_qs, u"Bilder / Videos"_qs}},
        {"real prescription", "real", false, "",
         {u"Übersicht"_qs, u"Rezept"_qs, u"Berichte(1)"_qs, u"Beschwerden"_qs, u"Bilder / Videos"_qs}},
        {"orphan counts its past planned, not deleted ones", "orphan", false, "",
         {u"Übersicht"_qs, u"Weitere Termine(1)"_qs, u"Beschwerden"_qs, u"Bilder / Videos"_qs}},
        {"prescription before the patient has loaded", "noPatient", false, "", base},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Two days ahead, so the opened appointment is itself not among the past planned ones that
        // a badge counts.
        Appointment own = appt(1, 2, 9);
        if (c.heilpraktiker) own.type = u"heilpraktiker"_qs;
        own.report = QString::fromUtf8(c.report);
        Page p(details(own));
        const QString kind = QString::fromUtf8(c.prescription);
        // Yesterday's row is what the orphan badge counts. The deleted row is past and planned
        // too, and would turn "Weitere Termine(1)" into a 2 if deletion were ignored.
        Appointment pastPlanned = appt(2, -1, 9);
        Appointment deletedPastPlanned = appt(3, -2, 9);
        deletedPastPlanned.deleted = true;
        // An empty kind leaves the state without any prescription, which differs from "noPatient",
        // where the prescription is there and the patient isn't.
        if (!kind.isEmpty()) p.withPrescription({own, pastPlanned, deletedPastPlanned}, kind == u"orphan", kind != u"noPatient");
        // The state's plain appointments and the view model's joined rows are separate. No service
        // fills the joined ones here, so the test sets them by hand.
        if (kind == u"real") p.vm->prescriptionAppointments = {details(own), details(pastPlanned)};
        EXPECT_EQ(p.tabs(), c.expected);
    }
}

// Reads the bar directly from the view model without building a page. Each of the four slots
// becomes one text, so an action in the wrong slot, a wrong label and a wrong enabled state all
// show up in the same comparison.
TEST(AppointmentDetailPageRules, BarFollowsTheTabKindAndTheAppointment) {
    struct Case {
        const char* name;
        AppointmentDetailTab tab;
        const char* status;
        int dayOffset;
        bool compact;
        const char* extra;  // "", "invoice", "billedItem", "uploading", "report", "feeLoadFailed"
        QStringList expected;  // primary, second, third, fourth as "label" or "label!" when disabled, "-" for none
    };
    using T = AppointmentDetailTab;
    // Tab, status, day and width vary separately. For example, a planned appointment of yesterday
    // offers "Als stattgefunden" before the status change, one of tomorrow just the status change,
    // and the compact bar shortens its label to "Status".
    const std::vector<Case> cases{
        {"past planned", T::overview, "planned", -1, false, "", {u"Als stattgefunden"_qs, u"Status ändern"_qs, u"-"_qs, u"-"_qs}},
        {"tomorrow", T::overview, "planned", 1, false, "", {u"Status ändern"_qs, u"-"_qs, u"-"_qs, u"-"_qs}},
        {"compact", T::overview, "planned", 1, true, "", {u"Status"_qs, u"-"_qs, u"-"_qs, u"-"_qs}},
        {"no-show", T::overview, "didNotShowUp", -1, false, "", {u"Status ändern"_qs, u"-"_qs, u"-"_qs, u"Ausfallrechnung"_qs}},
        {"no-show invoiced", T::overview, "didNotShowUp", -1, false, "invoice",
         {u"Status ändern"_qs, u"-"_qs, u"-"_qs, u"Ausfallrechnung!Für diesen Termin gibt es bereits eine Ausfallrechnung."_qs}},
        {"late cancel already on an invoice", T::overview, "canceledLate", -1, false, "billedItem",
         {u"Status ändern"_qs, u"-"_qs, u"-"_qs, u"Ausfallrechnung!Der Ausfall steht bereits als Position auf einer Rechnung."_qs}},
        {"no-show only on the overview", T::media, "didNotShowUp", -1, false, "",
         {u"Fotografieren"_qs, u"Filmen"_qs, u"Hochladen"_qs, u"-"_qs}},
        {"upload running", T::media, "planned", 1, false, "uploading",
         {u"Fotografieren!"_qs, u"Filmen!"_qs, u"Hochladen!"_qs, u"-"_qs}},
        {"prescription with future appointments", T::prescription, "planned", 1, false, "",
         {u"Im Detail öffnen"_qs, u"Termine absagen"_qs, u"Termine drucken"_qs, u"-"_qs}},
        {"report to write", T::reports, "completed", -1, false, "", {u"-"_qs, u"-"_qs, u"Bericht erstellen"_qs, u"-"_qs}},
        {"report written", T::reports, "completed", -1, false, "report", {u"-"_qs, u"-"_qs, u"Bericht bearbeiten"_qs, u"-"_qs}},
        {"report compact", T::reports, "completed", -1, true, "report", {u"-"_qs, u"-"_qs, u"Bericht"_qs, u"-"_qs}},
        {"complaints without open one", T::complaints, "planned", 1, false, "", {u"Erstellen"_qs, u"-"_qs, u"-"_qs, u"-"_qs}},
        {"fee items", T::heilpraktiker, "planned", 1, false, "", {u"Block übernehmen"_qs, u"Einzelposition"_qs, u"-"_qs, u"-"_qs}},
        {"fee items after a failed load", T::heilpraktiker, "planned", 1, false, "feeLoadFailed",
         {u"Block übernehmen!"_qs, u"Einzelposition!"_qs, u"-"_qs, u"-"_qs}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Appointment own = appt(1, c.dayOffset, 9, c.status);
        const QString extra = QString::fromUtf8(c.extra);
        // The billed item is recognised by this flag on the appointment itself, whereas the
        // "invoice" case sets an invoice on the view model. The two lead to different hints on the
        // disabled button.
        if (extra == u"billedItem") own.nonBillable = true;
        Page p(details(own));
        // The second appointment lies three days ahead, so the prescription has a future one to
        // cancel or print even where the opened one is past.
        p.withPrescription({own, appt(2, 3, 9)});
        p.vm->prescriptionAppointments = {details(own), details(appt(2, 3, 9))};
        // These extras are written straight to the view model's fields, standing in for what a
        // finished, running or failed load would leave there.
        if (extra == u"invoice") p.vm->noShowInvoice = Invoice{.id = 9};
        if (extra == u"uploading") p.vm->isUploadingImage = true;
        if (extra == u"feeLoadFailed") p.vm->heilpraktikerLoadFailed = true;
        // The blanks around the text must not matter: the report still counts as written and the
        // button changes to "Bericht bearbeiten".
        if (extra == u"report") p.vm->reportController.setText(u"  Gut mobilisiert. "_qs);
        const auto bar = appointmentDetailBar(*p.vm, c.tab, c.compact);
        QStringList got;
        // Each pointer leads to an optional action, so the first star reaches the slot and the
        // second its action. An enabled action gives its label alone; a disabled one adds "!" and
        // its hint, which may be empty as in "Filmen!".
        for (const auto* a : {&bar.primary, &bar.second, &bar.third, &bar.fourth})
            got << (*a ? (*a)->label + ((*a)->enabled ? QString() : u'!' + (*a)->hint) : u"-"_qs);
        EXPECT_EQ(got, c.expected);
    }
}

// Each row rules out one wrong choice: the own report, an older one, a blank one that is nearer in
// time, and one after the opened appointment. What remains is the report of three days before.
TEST(AppointmentDetailPageRules, PreviousReportIsTheLatestEarlierNonBlankOneOfOthers) {
    Appointment own = appt(1, 0, 9, "completed");
    own.report = u"Eigener Bericht"_qs;
    Appointment older = appt(2, -7, 9, "completed");
    older.report = u"Älterer Bericht"_qs;
    Appointment latest = appt(3, -3, 9, "completed");
    latest.report = u"Letzter Bericht"_qs;
    Appointment blank = appt(4, -1, 9, "completed");
    blank.report = u"   "_qs;
    Appointment later = appt(5, 2, 9, "completed");
    later.report = u"Späterer Bericht"_qs;
    Page p(details(own));
    // The rows are deliberately out of date order. Taking the row just before the own one would
    // give the report of seven days ago, so the search has to compare start times.
    p.withPrescription({older, own, latest, blank, later});
    EXPECT_EQ(previousPrescriptionReport(p.vm->state()), u"Letzter Bericht"_qs);
    // Replaces the whole prescription. Neither the own report nor a later one may serve as a
    // fallback, so there is no result.
    p.withPrescription({own, later});
    EXPECT_EQ(previousPrescriptionReport(p.vm->state()), std::nullopt);
}

// Goes through the page instead of the free functions, so it covers the values that refresh() puts
// together for QML.
TEST(AppointmentDetailPageValues, OverviewPrescriptionCountHintsAndPatientCard) {
    Appointment own = appt(1, -1, 9);  // past, still planned, no report
    Page p(details(own));
    std::vector<Appointment> rows{own};
    // The counter is both id and day offset, giving planned appointments two, three and four days
    // ahead. With the own one and the no-show that makes five that count.
    for (qint64 i = 2; i <= 4; ++i) rows.push_back(appt(i, int(i), 9));
    rows.push_back(appt(5, -3, 9, "didNotShowUp"));
    rows.push_back(appt(6, -5, 9, "canceledLate"));
    p.withPrescription(rows);
    // Only this copy gets the insurance type, not the opened record. The label on the card
    // therefore shows that the loaded patient takes precedence.
    PatientWithDetails patient{.patient = p.vm->state().appointment().patient};
    patient.patient.insuranceType = u"professionalAssociation"_qs;
    p.set({.patientWithDetails = patient});

    AppointmentDetailPage page;
    // Moves the view model into the page; p.vm is null from here on, and later steps reach it
    // through page.viewModel().
    page.open(std::move(p.vm));
    const QVariantMap ov = page.overview();
    const QVariantMap rx = ov.value(u"prescription"_qs).toMap();
    EXPECT_EQ(rx.value(u"count"_qs).toString(), u"5 von 6"_qs);  // the no-show counts, the cancelled one not
    // The prescription has no date, and the card shows a dash for that, not an empty text.
    EXPECT_EQ(rx.value(u"date"_qs).toString(), u"-"_qs);
    EXPECT_EQ(ov.value(u"patient"_qs).toMap().value(u"insurance"_qs).toString(), u"Berufsgenossenschaft"_qs);

    QStringList kinds;
    for (const QVariant& r : ov.value(u"hints"_qs).toMap().value(u"rows"_qs).toList())
        kinds << r.toMap().value(u"kind"_qs).toString();
    // Past planned, the missing report, and the anamnesis a prescription without completion date needs.
    EXPECT_TRUE(kinds.contains(u"pastPlanned"_qs));
    EXPECT_TRUE(kinds.contains(u"reportMissing"_qs));
    EXPECT_TRUE(kinds.contains(u"anamnesis"_qs));
    // A name that already ends in s takes an apostrophe alone.
    EXPECT_EQ(page.page().value(u"headerTitle"_qs).toString(), u"Ida Voss' Termin"_qs);

    // A report put into the controller removes the missing-report hint.
    page.viewModel()->reportController.setText(u"Bericht"_qs);
    // The list is collected anew without running the event loop, so the check also shows that the
    // edit refreshed the page by itself.
    kinds.clear();
    for (const QVariant& r : page.overview().value(u"hints"_qs).toMap().value(u"rows"_qs).toList())
        kinds << r.toMap().value(u"kind"_qs).toString();
    EXPECT_FALSE(kinds.contains(u"reportMissing"_qs));
}

// The header shows from the opened record's patient at once, before the patient's own record is in; a
// blocker has no patient and no header.
TEST(AppointmentDetailPageValues, TheHeaderShowsTheOpenedRecordsPatientAtOnce) {
    Appointment blocker = appt(2, 0, 14);
    // details() gives the blocker a patient with an id all the same. The header is therefore
    // missing because of this flag, not for lack of a patient.
    blocker.blocker = true;
    struct Case {
        const char* name;
        Appointment appointment;
        bool patientIn;
        bool header;
    } cases[] = {{"opened", appt(1, 0, 9), false, true},
                 {"patient in", appt(1, 0, 9), true, true},
                 {"blocker", blocker, false, false}};
    for (const Case& c : cases) {
        Page p(details(c.appointment));
        if (c.patientIn) p.set({.patientWithDetails = PatientWithDetails{.patient = p.vm->state().appointment().patient}});
        AppointmentDetailPage page;
        page.open(std::move(p.vm));
        EXPECT_EQ(page.page().value(u"headerReady"_qs).toBool(), c.header) << c.name;
        // Without a header the patient values are not looked at; just headerReady counts for the
        // blocker.
        if (c.header)
            EXPECT_EQ(page.page().value(u"patient"_qs).toMap().value(u"lastName"_qs).toString(), u"Voss"_qs) << c.name;
    }
}

// Feeds that reach the page in one event-loop pass refresh its values once, after the pass, from their
// last value; an edit refreshes them at once, also while a feed's refresh waits.
TEST(AppointmentDetailPageValues, FeedsOfOnePassRefreshOnceAfterItEditsAtOnce) {
    Page p(details(appt(1, 0, 9)));
    AppointmentDetailPage page;
    page.open(std::move(p.vm));
    // Lets refreshes still waiting from open() run before the counter is connected, so that they
    // are not counted as changes of the steps below.
    QCoreApplication::processEvents();
    int changes = 0;
    QObject::connect(&page, &AppointmentDetailPage::overviewChanged, [&] { ++changes; });
    // The delete right serves as the visible sign of the role: true for the admin, false for the
    // therapist.
    const auto canDelete = [&] { return page.overview().value(u"admin"_qs).toMap().value(u"delete"_qs).toBool(); };
    ASSERT_TRUE(canDelete());
    const auto lockOf = [](UserRole role) {
        AppLockState s;
        s.effectiveRole = role;
        s.activeAccessType = ActiveAccessType::authenticatedUser;
        return s;
    };
    // Two passes: the feeds' own and the one their refresh was posted to.
    const auto twoPassesEnded = [&] {
        // Queued calls to the same object run in the order they were posted. The first marks the
        // end of the pass that delivers the feeds; a refresh posted during that pass runs ahead of
        // the second marker.
        for (int pass = 0; pass < 2; ++pass) {
            bool ended = false;
            QMetaObject::invokeMethod(&page, [&] { ended = true; }, Qt::QueuedConnection);
            if (!spinUntil([&] { return ended; })) return false;
        }
        return true;
    };

    // A therapist takes the device and hands it back within one pass: the values never show the
    // therapist's rights (refreshed one by one, they would have changed twice).
    p.lock.add(lockOf(UserRole::therapist));
    // Added before the event loop runs again, so the one refresh that follows sees the admin state
    // as the last value.
    p.lock.add(lockOf(UserRole::admin));
    ASSERT_TRUE(twoPassesEnded());
    // Zero rather than one: the overview built after the pass equals the stored one, and refresh()
    // sends no signal for equal values.
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(canDelete());

    // One feed: the values follow once its pass is over.
    p.lock.add(lockOf(UserRole::therapist));
    ASSERT_TRUE(spinUntil([&] { return !canDelete(); }));
    // Exactly one signal, although the wait may have run several passes.
    EXPECT_EQ(changes, 1);

    // An edit in the pass of a feed is shown when it returns; the feed's values follow after the pass.
    std::optional<QString> shownAtOnce;
    // Queued so that the feed and the edit happen inside one pass of the event loop. Called
    // directly, they would run outside any pass and the order under test would not arise.
    QMetaObject::invokeMethod(
        &page,
        [&] {
            p.lock.add(lockOf(UserRole::admin));
            page.viewModel()->reportController.setText(u"Gut mobilisiert."_qs);
            // Read before the queued call returns, when no refresh posted meanwhile can have run.
            // Just the immediate refresh of the edit can supply this text.
            shownAtOnce = page.page().value(u"report"_qs).toString();
        },
        Qt::QueuedConnection);
    ASSERT_TRUE(spinUntil([&] { return shownAtOnce.has_value(); }));
    EXPECT_EQ(*shownAtOnce, u"Gut mobilisiert."_qs);
    // The refresh caused by the edit must not swallow the feed's: the admin rights still arrive,
    // and the edited text outlasts that later refresh.
    ASSERT_TRUE(spinUntil([&] { return canDelete(); }));
    EXPECT_EQ(page.page().value(u"report"_qs).toString(), u"Gut mobilisiert."_qs);
}

// The page's actions against a signed-in router: what each pushes, with which arguments, and what the
// page does with the value a pushed page closes with.
struct RoutedPage {
    // The session carries a token and an office id, which the two guards get to see through the
    // session source below.
    std::optional<Session> session = [] {
        Session s;
        s.accessToken = u"token"_qs;
        s.user = Json{{"id", "u1"}, {"app_metadata", {{"office_id", 1}}}};
        return s;
    }();
    // Captures this, so the fixture has to stay where it was built; a copy or a move would leave
    // the guards reading the old object's session.
    SessionSource source = [this] { return session; };
    AppRouter router{AuthGuard(source), OfficeGuard(source)};
    QObject context;
    // Declared before the page and so destroyed after it. The view model moves into the page but
    // still refers to the lock stream and the toasts in here. It is optional because the router
    // has to be started first.
    std::optional<Page> p;
    AppointmentDetailPage page;

    explicit RoutedPage(Appointment own) {
        router.start();
        // The page gets its router through this property of the object passed to attach().
        context.setProperty("router", QVariant::fromValue(&router));
        p.emplace(details(own));
        // A report of a week ago, which the report screen is to receive as the previous one.
        Appointment earlier = appt(2, -7, 9, "completed");
        earlier.report = u"Beweglichkeit deutlich besser."_qs;
        p->withPrescription({earlier, own});
        // Changes a copy and sets it back, since the state is replaced as a whole and not edited
        // in place. The date and diagnosis end up in the report route's arguments.
        PrescriptionWithDetails rx = *p->vm->state().prescription();
        rx.prescription.date = at(-20, 0);
        rx.prescription.diagnosis = u"LWS-Syndrom"_qs;
        std::vector<PatientImage> images(3);
        for (int i = 0; i < 3; ++i) images[i].title = u"Bild "_qs + QString::number(i + 1);
        p->set({.prescription = rx, .patientImages = images});
        // The state is complete before the view model is handed over, because p->vm is empty
        // afterwards.
        page.open(std::move(p->vm));
        page.attach(&context);
    }
    // Reads the arguments of the topmost route, or null when that route has none. The pointer
    // leads into the router's entry, so it must not be used after that entry has been popped.
    template <typename Args>
    const Args* top() const {
        const auto& args = router.entries().back().route.args;
        return args ? args->as<Args>() : nullptr;
    }
};

TEST(AppointmentDetailPageActions, ReportImageViewerAndNoShowInvoiceOpenWithTheirArguments) {
    RoutedPage r(appt(1, 0, 9, "completed"));
    r.page.trigger(u"report"_qs);
    ASSERT_EQ(r.router.topRouteName(), u"ReportRoute"_qs);
    const auto* report = r.top<ReportRouteArgs>();
    ASSERT_TRUE(report);
    EXPECT_EQ(report->appointmentId, 1);
    EXPECT_EQ(report->initialReport, u""_qs);
    EXPECT_EQ(report->previousReport, u"Beweglichkeit deutlich besser."_qs);
    // Made from day offset 0 and hour 9; the prescription date below comes from offset -20, and
    // the finding is the prescription's diagnosis.
    EXPECT_EQ(report->appointmentDate, u"11.03.2026 09:00"_qs);
    EXPECT_EQ(report->prescriptionDate, u"19.02.2026"_qs);
    EXPECT_EQ(report->finding, u"LWS-Syndrom"_qs);
    EXPECT_EQ(report->appointmentStatus, u"completed"_qs);
    // The report screen closes with its text: the page's report follows, and with it the reports bar.
    r.router.pop(u"Gut mobilisiert, Schmerz 3/10."_qs);
    // Waits, because the value a page closes with may reach the opener after pop() has returned.
    ASSERT_TRUE(spinUntil([&] { return r.page.viewModel()->reportController.text() == u"Gut mobilisiert, Schmerz 3/10."_qs; }));
    EXPECT_EQ(appointmentDetailBar(*r.page.viewModel(), AppointmentDetailTab::reports, false).third->label,
              u"Bericht bearbeiten"_qs);
    // Closed without a text: the report stays.
    r.page.trigger(u"report"_qs);
    EXPECT_EQ(r.top<ReportRouteArgs>()->initialReport, u""_qs);
    r.router.pop();
    spinUntil([&] { return r.router.topRouteName() != u"ReportRoute"_qs; });
    EXPECT_EQ(r.page.viewModel()->reportController.text(), u"Gut mobilisiert, Schmerz 3/10."_qs);

    r.page.openImage(2);
    ASSERT_EQ(r.router.topRouteName(), u"PatientImageViewerRoute"_qs);
    const auto* viewer = r.top<PatientImageViewerRouteArgs>();
    ASSERT_TRUE(viewer);
    // The index and the whole list are passed on together, so the viewer opens at the third of
    // three pictures and can move to the others.
    EXPECT_EQ(viewer->initialIndex, 2);
    EXPECT_EQ(viewer->patientId, 3);
    ASSERT_EQ(viewer->initialImages.size(), 3u);
    EXPECT_EQ(viewer->initialImages[2].title, u"Bild 3"_qs);
    r.router.pop();

    // A no-show of this appointment: the invoice editor for it.
    Appointment noShow = r.page.viewModel()->state().currentAppointment();
    noShow.status = u"didNotShowUp"_qs;
    // Puts the new status into the observed appointment. The opened record keeps "completed", so
    // the action has to go by the current appointment.
    r.page.viewModel()->setState(r.page.viewModel()->state().copyWith({.observedAppointment = noShow}));
    r.page.trigger(u"noShowInvoice"_qs);
    ASSERT_EQ(r.router.topRouteName(), u"InvoiceEditorRoute"_qs);
    EXPECT_EQ(r.top<InvoiceEditorRouteArgs>()->noShowAppointmentId, 1);
    r.router.pop();

    // Another row of the prescription's appointments: a page of its own, joined with this page's patient
    // and therapist; the own row only returns to the overview.
    int overviews = 0;
    QObject::connect(&r.page, &AppointmentDetailPage::overviewRequested, [&] { ++overviews; });
    // Remembered to show that the own row pushes no route: one overviewRequested signal, and the
    // depth stays the same.
    const int depth = r.router.depth();
    r.page.openOtherAppointment(1);
    EXPECT_EQ(overviews, 1);
    EXPECT_EQ(r.router.depth(), depth);
    r.page.openOtherAppointment(2);
    ASSERT_EQ(r.router.topRouteName(), u"AppointmentDetailRoute"_qs);
    const auto* other = r.top<AppointmentDetailRouteArgs>();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->appointment.appointment.id, 2);
    EXPECT_EQ(other->appointment.patient.id, 3);
    EXPECT_EQ(other->appointment.therapist.id, 7);
    EXPECT_FALSE(other->appointment.appointment.roomId);
}

// Both actions are refused before anything is pushed. The depth proves that, and the two toasts
// prove that each refusal gives its own reason.
TEST(AppointmentDetailPageActions, ABilledPrescriptionRefusesStatusAndReportWithAToast) {
    RoutedPage r(appt(1, 0, 9, "completed"));
    r.page.viewModel()->prescriptionBilled = true;
    const int depth = r.router.depth();
    r.page.trigger(u"report"_qs);
    r.page.trigger(u"changeStatus"_qs);
    EXPECT_EQ(r.router.depth(), depth);
    // The toasts belong to the Page helper, which outlives the move of its view model.
    const auto& shown = r.p->toasts.shown;
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].message, u"Das Rezept wurde bereits abgerechnet – der Bericht kann nicht mehr bearbeitet werden."_qs);
    EXPECT_EQ(shown[1].message, u"Das Rezept wurde bereits abgerechnet – der Status kann nicht mehr geändert werden."_qs);
}

// The stored value is compared with its case: "law" has a label, while "Law" counts as unknown and
// gives the same dash as a missing value.
TEST(AppointmentDetailPageValues, InsuranceLabels) {
    const std::vector<std::pair<std::optional<QString>, QString>> cases{
        {u"private"_qs, u"Privat"_qs},       {u"law"_qs, u"Gesetzlich"_qs}, {u"selfPayer"_qs, u"Selbstzahler"_qs},
        {u"other"_qs, u"Sonstige"_qs},       {u"Law"_qs, u"-"_qs},          {std::nullopt, u"-"_qs}};
    for (const auto& [stored, expected] : cases) EXPECT_EQ(insuranceLabelOf(stored), expected);
}

}  // namespace
}  // namespace halvex
