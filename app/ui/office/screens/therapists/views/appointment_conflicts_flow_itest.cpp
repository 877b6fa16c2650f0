// An absence entered in the calendar over booked appointments, through the real conflict dialogs, at
// the stand-in: the absence is stored first and only then are appointments moved or cancelled.
#include "ui/office/screens/therapists/views/appointment_conflicts_flow_impl.h"

#include "data/services/backend/functions_client.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/calendar/calendar_view_model.h"
#include "utils/date_time_formatting.h"

#include <QJSValue>
#include <QQmlProperty>
#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Katrin Engel and Daniel Brückner (working 08:00 to 18:00 every day) and a patient; the calendar of
// one admin device with the real conflict flow.
struct Team {
    // Members are built in this order and destroyed in reverse, and later ones hold references to
    // earlier ones: the device signs in with the practice's address, the services use the device,
    // and the flow uses the services. The view model comes last so that it goes first.
    Practice practice = createPractice(u"Praxis Vertretung"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    qint64 daniel = addTherapist(practice, u"Daniel"_qs, u"Brückner"_qs);
    SignedInDevice d{practice.adminEmail, TimerSource::system()};
    qint64 patient = addPatientRow(*d.client, practice.officeId, "Anna", "Müller");
    TherapistServiceImpl therapists{d.sync.entities, d.sync.children, d.sync.links, d.details};
    TherapistReassignmentServiceImpl reassignment{d.appointments, therapists, d.sync.office, d.sync.entities};
    RecordingToasts toasts;
    // Only the toasts are replaced, to be read by the tests. The dialogs are the shared host's,
    // and the change mails take the calendar's own flush, where `ChangeMailsAt` listens.
    AppointmentConflictsFlowImpl flow{{.reassignment = reassignment, .therapists = therapists, .toast = &toasts}};
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences{preferences};
    ManualTimerSource timers;
    // Held by a pointer of its own so that a test can destroy it in the middle of a flow, as if
    // the user had closed the calendar.
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    std::unique_ptr<CalendarViewModel> vm;

    Team() {
        // Daniel works on all seven weekdays because the tests book relative to today; with a day
        // off, the results would depend on the date of the run.
        for (int weekday = 0; weekday < 7; ++weekday) {
            TherapistWorkingHour h;
            h.officeId = practice.officeId, h.therapistId = daniel, h.weekday = weekday;
            h.startTime = {8, 0}, h.endTime = {18, 0};
            EXPECT_TRUE(await(d.sync.children.add(h)));
        }
        // The tables are loaded before the view model is made, so that it starts from the
        // practice's rows.
        await(d.sync.office.initialLoadFromRemote());
        for (const QString& table : {u"therapist"_qs, u"patient"_qs, u"appointment"_qs})
            await(d.sync.entities.loadTable(table));
        for (const QString& table : {u"therapist_absence"_qs, u"therapist_working_hours"_qs})
            await(d.sync.children.loadTable(table));
        vm = std::make_unique<CalendarViewModel>(
            CalendarViewModel::Dependencies{.appointments = d.appointments,
                                            .holidays = holidays,
                                            .preferences = calendarPreferences,
                                            .lockState = d.lock,
                                            .therapists = therapists.observeTherapistsWithDetails(),
                                            .office = d.sync.office.observeOffice(),
                                            .dayNotes = d.sync.entities.observe<CalendarDayNote>(),
                                            .invoices = d.sync.entities.observe<Invoice>(),
                                            .store = &d.store,
                                            .timers = &timers,
                                            .actions = {.entities = &d.sync.entities,
                                                        .children = &d.sync.children,
                                                        .appointmentDao = &d.local.db->appointmentDao(),
                                                        .office = &d.sync.office,
                                                        .permissions = &d.permissions,
                                                        .reassignment = &reassignment,
                                                        .conflicts = &flow}},
            &toasts);
        vm->attachContext(screen.get());
        // `katrinT()` reads the view model's state, so both therapists must have arrived there
        // before a test begins.
        EXPECT_TRUE(spinUntil([&] { return vm->state().therapists.size() == 2; }, 10000));
    }

    // Returns a therapist without an id when Katrin is not in the state; the wait at the end of
    // the constructor rules that out for the start of a test.
    Therapist katrinT() const {
        for (const Therapist& t : vm->state().therapists)
            if (t.id == katrin) return t;
        return {};
    }
    // Books one hour with Katrin and returns only once the calendar shows it, so that an absence
    // entered next finds the appointment.
    qint64 book(const QDate& day, int hour) {
        Appointment a;
        a.officeId = practice.officeId, a.patientId = patient, a.therapistId = katrin;
        // An hour is 3,600,000,000 microseconds, more than a 32-bit int holds, so the product is
        // computed as qint64.
        a.start = Timestamp::localFromParts(day, QTime(hour, 0)), a.end = a.start.addMicros(qint64(60) * 60'000'000);
        const qint64 id = *await(d.sync.entities.add(a))->id;
        EXPECT_TRUE(spinUntil([&] { return shownTherapist(id).has_value(); }, 10000));
        return id;
    }
    // The therapist whose column the calendar shows the appointment in.
    std::optional<qint64> shownTherapist(qint64 id) const {
        // Not each calendar event carries an appointment, so those without a payload are passed
        // over. None means that the appointment is not shown at all.
        for (const auto& e : d.store.events())
            if (e.payload && e.payload->appointment.id == id) return e.payload->appointment.therapistId;
        return std::nullopt;
    }
    Json remote(qint64 id) { return readRow("appointment", id); }
    // Moves and cancellations of the practice whose change mails the backend has not prepared yet.
    int queuedChangeMails() const {
        // Counts this practice's rows only, so changes queued by other tests' practices do not
        // disturb the numbers.
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.appointment_change_queue WHERE office_id = %1"_qs.arg(practice.officeId))
            .trimmed()
            .toInt();
    }
    std::size_t absences() { return await(d.client->from(u"therapist_absence"_qs).select().rows()).size(); }
    // Hands back the running task instead of waiting for it, because the save stops at the dialogs
    // and the test has to answer them first. Both ends are the same midnight, yet the day counts
    // as a whole: appointments at 10:00 and at 19:00 are found as conflicts.
    QCoro::Task<void> absenceOn(const QDate& day) {
        const Timestamp midnight = Timestamp::localMidnight(day);
        return vm->saveAbsenceForSlot(katrinT(), {midnight, midnight}, u"Urlaub"_qs);
    }
};

class AppointmentConflictsFlowITest : public DialogWindowTest {};

// "Mo., 04.01. 09:00" of a local day and hour.
QString atText(const QDate& day, int hour) {
    // Uses the formatter of the production texts, so the expected messages follow the day of the
    // run.
    return DateTimeFormatting::formattedWeekdayWithDateTime(QDateTime(day, QTime(hour, 0)));
}

// The calendar's flush of held change mails, at the stand-in; records how many changes were waiting at
// each call.
struct ChangeMailsAt {
    // One entry per flush. A 1 means that the move or cancellation was already queued when the
    // flush came; a 0 would mean that it came too early.
    std::vector<int> waitingAtCalls;
    explicit ChangeMailsAt(Team& t) {
        Team* team = &t;
        // The hook is static and the lambda keeps pointers to this object and the team. The object
        // must therefore stay where it is and be declared after the team, so that it is destroyed
        // first.
        CalendarViewModel::changeMailFunction() = [this, team]() -> QCoro::Task<void> {
            // Counted before the function is invoked, since the call is what empties the queue.
            waitingAtCalls.push_back(team->queuedChangeMails());
            co_await invokeFunction(*team->d.client, u"send_appointment_change_emails"_qs);
        };
    }
    // Without this reset the next test's calendar would call into a destroyed object.
    ~ChangeMailsAt() { CalendarViewModel::changeMailFunction() = {}; }
    // The flushes so far have all been called and left nothing waiting.
    bool drained(Team& t, std::size_t calls) const { return waitingAtCalls.size() == calls && t.queuedChangeMails() == 0; }
};

// Runs the same absence three times over one appointment: aborted, refused by the backend, then
// stored. The first two must leave everything as it was, which is also what lets the next run
// start from the same state.
TEST_F(AppointmentConflictsFlowITest, TheAbsenceIsStoredFirstThenTheAppointmentMoves) {
    Team t;
    ChangeMailsAt mails(t);
    const QDate tomorrow = QDate::currentDate().addDays(1);
    // 10:00 to 11:00 lies within Daniel's 08:00 to 18:00 and he has nothing booked, so the plan
    // places it by itself and `autoCount` is 1.
    const qint64 booked = t.book(tomorrow, 10);

    // Aborted: nothing is written.
    auto saving = t.absenceOn(tomorrow);
    QQuickItem* dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"autoCount"_qs).toInt(), 1);
    EXPECT_EQ(QQmlProperty::read(part(dialog, u"transferButton"_qs), u"label"_qs).toString(),
              u"An andere übertragen");
    press(dialog, "abortButton");
    // The press only answers the dialog. The task has to end before the absences are counted, or a
    // late write would be missed.
    await(std::move(saving));
    EXPECT_EQ(t.absences(), 0u);

    // The absence refused: the appointment stays with Katrin although the transfer was chosen.
    {
        // Fails the insert of an absence for this practice while the block lasts, so the third run
        // below can store its own.
        InjectedFailure refuse(u"therapist_absence"_qs, u"INSERT"_qs, t.practice.officeId);
        saving = t.absenceOn(tomorrow);
        dialog = dialogNamed(u"appointmentConflictDialog"_qs);
        ASSERT_TRUE(dialog);
        press(dialog, "transferButton");
        await(std::move(saving));
    }
    EXPECT_TRUE(t.toasts.has(u"error"_qs, u"Abwesenheit konnte nicht erstellt werden."_qs));
    // Read from the backend's row and not from the calendar, which shows that the transfer was not
    // written there either.
    EXPECT_EQ(t.remote(booked)["therapist_id"], t.katrin);
    EXPECT_EQ(t.absences(), 0u);

    // Transferred: the absence stored, the appointment in Daniel's column.
    saving = t.absenceOn(tomorrow);
    dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    press(dialog, "transferButton");
    await(std::move(saving));
    EXPECT_TRUE(t.toasts.has(u"info"_qs, u"Abwesenheit erstellt."_qs));
    EXPECT_EQ(t.absences(), 1u);
    EXPECT_EQ(t.remote(booked)["therapist_id"], t.daniel);
    // A transfer changes the therapist and leaves the status alone.
    EXPECT_EQ(t.remote(booked)["status"], "planned");
    // The calendar learns of the move after the write, so its column is waited for and not read at
    // once.
    EXPECT_TRUE(spinUntil([&] { return t.shownTherapist(booked) == t.daniel; }, 10000));
    // The transfer has its change mail prepared at once.
    EXPECT_TRUE(spinUntil([&] { return mails.drained(t, 1); }, 10000));
    // One call in the whole test: the aborted and the refused run flushed nothing, and the
    // transfer flushed once with its single move already waiting.
    EXPECT_EQ(mails.waitingAtCalls, std::vector<int>{1});
}

// Goes through all three dialogs for an appointment no colleague is free for, then through a
// partly refused cancellation, then through a screen closed in mid-dialog. Each part uses a day of
// its own, so earlier appointments are no conflicts in later ones.
TEST_F(AppointmentConflictsFlowITest, APickedColleagueWhoIsNotFreeAndTheCancellation) {
    Team t;
    ChangeMailsAt mails(t);
    const QDate day = QDate::currentDate().addDays(2);
    const qint64 evening = t.book(day, 19);  // after Daniel's hours: no automatic target

    auto saving = t.absenceOn(day);
    QQuickItem* dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    // 19:00 to 20:00 is past the end of Daniel's day at 18:00, so he does not qualify and the
    // appointment stays unassigned. The transfer button then reads "übergeben" instead of
    // "übertragen".
    EXPECT_EQ(QQmlProperty::read(dialog, u"unassignedCount"_qs).toInt(), 1);
    EXPECT_EQ(QQmlProperty::read(part(dialog, u"transferButton"_qs), u"label"_qs).toString(),
              u"An andere übergeben");
    press(dialog, "transferButton");
    dialog = dialogNamed(u"transferTargetDialog"_qs);
    ASSERT_TRUE(dialog);
    const QVariantList offered = QQmlProperty::read(dialog, u"therapists"_qs).toList();
    // Katrin is active as well, but as the absent therapist she must be missing from the list.
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].toMap().value(u"name"_qs).toString(), u"Daniel Brückner");
    // Confirmed without touching a row, and the flow goes on with Daniel, the only one offered.
    press(dialog, "confirmButton");
    dialog = dialogNamed(u"transferUnfitDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"message"_qs).toString(),
              u"Ein Termin liegt bei Daniel Brückner außerhalb der Arbeitszeit, in einer Abwesenheit, in einem Meeting "
              u"oder auf einem bestehenden Termin. Trotzdem übergeben?"_qs);
    QMetaObject::invokeMethod(dialog, "confirm");
    await(std::move(saving));
    EXPECT_EQ(t.absences(), 1u);
    // Working hours only lead to the question: after the yes, the appointment is written to Daniel
    // although it lies outside them.
    EXPECT_EQ(t.remote(evening)["therapist_id"], t.daniel);
    // The queue must be empty before the next part, or its flush would count this move as well.
    ASSERT_TRUE(spinUntil([&] { return mails.drained(t, 1); }, 10000));

    // "Alle absagen" with one row refused: the absence stands, the other is cancelled, the error shown.
    const QDate later = day.addDays(1);
    const qint64 morning = t.book(later, 9), noon = t.book(later, 12);
    {
        // Bound to the morning row, so of the two updates in the same cancellation only this one
        // fails.
        InjectedFailure refuse(u"appointment"_qs, u"UPDATE"_qs, t.practice.officeId, morning);
        saving = t.absenceOn(later);
        dialog = dialogNamed(u"appointmentConflictDialog"_qs);
        ASSERT_TRUE(dialog);
        press(dialog, "cancelAllButton");
        await(std::move(saving));
    }
    // The absence of the first part and this one. A failed cancellation does not take the stored
    // absence back.
    EXPECT_EQ(t.absences(), 2u);
    EXPECT_EQ(t.remote(morning)["status"], "planned");
    EXPECT_EQ(t.remote(noon)["status"], "canceledByOffice");
    // Cancelling keeps the appointment with its therapist; only the status changes.
    EXPECT_EQ(t.remote(noon)["therapist_id"], t.katrin);
    const QString failed = u"1 Termin abgesagt. Der Termin von Anna Müller am "_qs + atText(later, 9) +
                           u" konnte nicht abgesagt werden und bleibt bestehen."_qs;
    EXPECT_TRUE(t.toasts.has(u"error"_qs, failed));
    // A write that failed for no rule is a fault: reported with its toast.
    EXPECT_TRUE(t.toasts.reported.contains(failed));
    // The one moved and the one cancelled each have their change mail prepared at once.
    EXPECT_TRUE(spinUntil([&] { return mails.drained(t, 2); }, 10000));
    // Two rows were to be cancelled, but the refused one was not queued, so the second flush finds
    // one change and not two.
    EXPECT_EQ(mails.waitingAtCalls, (std::vector<int>{1, 1}));

    // The screen closed while the dialog was open: nothing more is written.
    const QDate last = later.addDays(1);
    const qint64 kept = t.book(last, 9);
    saving = t.absenceOn(last);
    dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    // Destroyed before the button is pressed, so the dialog still delivers "transfer". The flow
    // then finds its screen gone and stops before it stores the absence.
    t.screen.reset();
    press(dialog, "transferButton");
    await(std::move(saving));
    // Still the two from before: closing the screen keeps back the absence itself, not only the
    // transfer.
    EXPECT_EQ(t.absences(), 2u);
    EXPECT_EQ(t.remote(kept)["therapist_id"], t.katrin);
}

// Three of Katrin's appointments handed to Daniel, one of them over an appointment of his: the two
// others move, the third stays with Katrin, and the message names it and the reason.
TEST_F(AppointmentConflictsFlowITest, ATransferRefusedInPartNamesWhatStayed) {
    // The day is four days ahead, and Katrin's three appointments follow each other without gaps
    // from 9:00 to 12:00.
    Team t;
    ChangeMailsAt mails(t);
    const QDate day = QDate::currentDate().addDays(4);
    const qint64 nine = t.book(day, 9), ten = t.book(day, 10), eleven = t.book(day, 11);
    // Daniel's own appointment over the ten o'clock, with another patient.
    Appointment his;
    his.officeId = t.practice.officeId, his.therapistId = t.daniel;
    his.patientId = addPatientRow(*t.d.client, t.practice.officeId, "Jonas", "Weber");
    // The patient was added through the client and not through the local services, so the table is
    // loaded again to bring the row to the device.
    await(t.d.sync.entities.loadTable(u"patient"_qs));
    // 10:15 to 10:45 lies inside Katrin's 10:00 to 11:00. Her nine o'clock ends at 10:00 and her
    // eleven o'clock starts at 11:00, so neither touches it: two automatic targets and one
    // unassigned.
    his.start = Timestamp::localFromParts(day, QTime(10, 15)), his.end = his.start.addMicros(qint64(30) * 60'000'000);
    const qint64 hisId = *await(t.d.sync.entities.add(his))->id;
    // Daniel's appointment must be known to the calendar before the absence is entered, or the
    // plan could take him as free at ten.
    ASSERT_TRUE(spinUntil([&] { return t.shownTherapist(hisId) == t.daniel; }, 10000));

    auto saving = t.absenceOn(day);
    QQuickItem* dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"autoCount"_qs).toInt(), 2);
    EXPECT_EQ(QQmlProperty::read(dialog, u"unassignedCount"_qs).toInt(), 1);
    press(dialog, "transferButton");
    dialog = dialogNamed(u"transferTargetDialog"_qs);
    ASSERT_TRUE(dialog);
    // The colleague offered for the ten o'clock is again Daniel, who already takes the other two
    // by plan.
    press(dialog, "confirmButton");
    dialog = dialogNamed(u"transferUnfitDialog"_qs);
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "confirm");  // "Trotzdem übergeben"
    await(std::move(saving));

    EXPECT_EQ(t.absences(), 1u);
    EXPECT_EQ(t.remote(nine)["therapist_id"], t.daniel);
    EXPECT_EQ(t.remote(eleven)["therapist_id"], t.daniel);
    // The user's yes does not override an overlap: unlike the appointment outside working hours in
    // the test above, this one is refused when written and stays with Katrin.
    EXPECT_EQ(t.remote(ten)["therapist_id"], t.katrin);
    const QString told = u"2 Termine übertragen. Der Termin von Anna Müller am "_qs + atText(day, 10) +
                         u" überschneidet sich bei Daniel Brückner mit einem Termin und bleibt bei Katrin Engel."_qs;
    EXPECT_TRUE(t.toasts.has(u"error"_qs, told));
    // A refusal by the colleague's own appointment is told, and is no fault of the program to report.
    EXPECT_FALSE(t.toasts.reported.contains(told));
    // That sentence is meant for outcomes in which nothing was written; here two were.
    EXPECT_FALSE(t.toasts.has(u"error"_qs, u"Termine konnten nicht übertragen werden."_qs));
    // The two moved have their change mails prepared; the absence's conflicts are now the one left.
    EXPECT_TRUE(spinUntil([&] { return mails.drained(t, 1); }, 10000));
    // Both moves must have reached the calendar before the conflicts are worked out again, or the
    // moved appointments might still count as Katrin's.
    ASSERT_TRUE(spinUntil([&] { return t.shownTherapist(nine) == t.daniel && t.shownTherapist(eleven) == t.daniel; }, 10000));
    const Timestamp midnight = Timestamp::localMidnight(day);
    const std::vector<AppointmentWithDetails> left =
        await(t.reassignment.conflictsForAbsence(t.katrin, {midnight, midnight}));
    // Nine and eleven now belong to Daniel, so entering the absence again would ask about the ten
    // o'clock alone.
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0].appointment.id, ten);
}

// Checks the texts on outcomes made by hand, without a backend or dialogs, so the counts and
// reasons can be combined freely.
TEST(AppointmentConflictsFlow, OutcomeTextsCountTheWrittenAndNameTheRefused) {
    Therapist katrin, daniel;
    katrin.firstName = u"Katrin"_qs, katrin.lastName = u"Engel"_qs;
    daniel.firstName = u"Daniel"_qs, daniel.lastName = u"Brückner"_qs;
    // The target is set in each refusal, so the flag alone decides between the overlap sentence
    // and the general one. The fixed date, a Monday, allows the expected text to be written out.
    auto refused = [&](const char* first, int hour, bool overlaps) {
        AppointmentWithDetails d;
        d.patient.firstName = QString::fromUtf8(first), d.patient.lastName = u"Sommer"_qs;
        d.appointment.start = Timestamp::localFromParts(QDate(2027, 1, 4), QTime(hour, 0));
        return AppointmentWritesOutcome::Refused{.appointment = d, .target = daniel, .overlapsAtTarget = overlaps};
    };
    const QString at9 = u"Der Termin von Lea Sommer am Mo., 04.01. 09:00"_qs;
    struct Case {
        AppointmentWritesOutcome outcome;
        QString transfer, cancel;
    };
    // Each outcome goes through both functions. The overlap in the second case changes the
    // transfer text only; the cancellation reads the same as for any other refusal.
    const std::vector<Case> cases{
        {{.written = 0, .refused = {refused("Lea", 9, false)}},
         u"Termine konnten nicht übertragen werden. "_qs + at9 + u" konnte nicht übertragen werden und bleibt bei Katrin Engel."_qs,
         u"Termine konnten nicht abgesagt werden. "_qs + at9 + u" konnte nicht abgesagt werden und bleibt bestehen."_qs},
        {{.written = 1, .refused = {refused("Lea", 9, true)}},
         u"1 Termin übertragen. "_qs + at9 + u" überschneidet sich bei Daniel Brückner mit einem Termin und bleibt bei Katrin Engel."_qs,
         u"1 Termin abgesagt. "_qs + at9 + u" konnte nicht abgesagt werden und bleibt bestehen."_qs},
        {{.written = 3}, u"3 Termine übertragen."_qs, u"3 Termine abgesagt."_qs},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(transferOutcomeText(c.outcome, katrin), c.transfer);
        EXPECT_EQ(cancelOutcomeText(c.outcome), c.cancel);
    }
    // Past three the rest are counted.
    AppointmentWritesOutcome many{.written = 2};
    // Five refusals from 8:00 to 12:00: those at 8, 9 and 10 are named, those at 11 and 12 only
    // counted.
    for (int hour : {8, 9, 10, 11, 12}) many.refused.push_back(refused("Lea", hour, true));
    const QString text = cancelOutcomeText(many);
    EXPECT_TRUE(text.startsWith(u"2 Termine abgesagt. Der Termin von Lea Sommer am Mo., 04.01. 08:00"_qs)) << text.toStdString();
    // The leading space in the expected ending also checks that the counted rest is set apart from
    // the last named sentence.
    EXPECT_TRUE(text.endsWith(u" 2 weitere Termine ebenfalls nicht."_qs)) << text.toStdString();
    // 11:00 is the first one past the limit, so its time showing up would mean that a fourth was
    // named.
    EXPECT_FALSE(text.contains(u"11:00"_qs));
}

// Colour numbers outside the palette must still give a colour: 3 and 13 share one, and a negative
// number such as -1 gets one too.
TEST(AppointmentConflictsFlow, TargetRowsTakeThePaletteRemainder) {
    struct Case {
        qint64 color;
        quint32 argb;
    };
    for (const Case& c : {Case{3, 0xFF577DBA}, {13, 0xFF577DBA}, {-1, 0xFF9B5B8F}}) {
        Therapist t;
        // The stray spaces are on the outside of the joined name " Lea Sommer ", so trimming gives
        // "Lea Sommer".
        t.id = 4, t.firstName = u" Lea"_qs, t.lastName = u"Sommer "_qs, t.color = c.color;
        // `value(0)` gives an empty QVariant if there is no row, so a missing one fails the checks
        // below instead of crashing the test.
        const QVariantMap row = transferTargetRows({t}).value(0).toMap();
        EXPECT_EQ(row.value(u"color"_qs).value<QColor>(), QColor::fromRgba(c.argb)) << c.color;
        EXPECT_EQ(row.value(u"name"_qs).toString(), u"Lea Sommer");
        EXPECT_EQ(row.value(u"id"_qs).toLongLong(), 4);
    }
}

}  // namespace
}  // namespace halvex
