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
    Practice practice = createPractice(u"Praxis Vertretung"_qs);
    qint64 katrin = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    qint64 daniel = addTherapist(practice, u"Daniel"_qs, u"Brückner"_qs);
    SignedInDevice d{practice.adminEmail, TimerSource::system()};
    qint64 patient = addPatientRow(*d.client, practice.officeId, "Anna", "Müller");
    TherapistServiceImpl therapists{d.sync.entities, d.sync.children, d.sync.links, d.details};
    TherapistReassignmentServiceImpl reassignment{d.appointments, therapists, d.sync.office, d.sync.entities};
    RecordingToasts toasts;
    AppointmentConflictsFlowImpl flow{{.reassignment = reassignment, .therapists = therapists, .toast = &toasts}};
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences{preferences};
    ManualTimerSource timers;
    std::unique_ptr<QObject> screen = std::make_unique<QObject>();
    std::unique_ptr<CalendarViewModel> vm;

    Team() {
        for (int weekday = 0; weekday < 7; ++weekday) {
            TherapistWorkingHour h;
            h.officeId = practice.officeId, h.therapistId = daniel, h.weekday = weekday;
            h.startTime = {8, 0}, h.endTime = {18, 0};
            EXPECT_TRUE(await(d.sync.children.add(h)));
        }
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
        EXPECT_TRUE(spinUntil([&] { return vm->state().therapists.size() == 2; }, 10000));
    }

    Therapist katrinT() const {
        for (const Therapist& t : vm->state().therapists)
            if (t.id == katrin) return t;
        return {};
    }
    qint64 book(const QDate& day, int hour) {
        Appointment a;
        a.officeId = practice.officeId, a.patientId = patient, a.therapistId = katrin;
        a.start = Timestamp::localFromParts(day, QTime(hour, 0)), a.end = a.start.addMicros(qint64(60) * 60'000'000);
        const qint64 id = *await(d.sync.entities.add(a))->id;
        EXPECT_TRUE(spinUntil([&] { return shownTherapist(id).has_value(); }, 10000));
        return id;
    }
    // The therapist whose column the calendar shows the appointment in.
    std::optional<qint64> shownTherapist(qint64 id) const {
        for (const auto& e : d.store.events())
            if (e.payload && e.payload->appointment.id == id) return e.payload->appointment.therapistId;
        return std::nullopt;
    }
    Json remote(qint64 id) { return readRow("appointment", id); }
    // Moves and cancellations of the practice whose change mails the backend has not prepared yet.
    int queuedChangeMails() const {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.appointment_change_queue WHERE office_id = %1"_qs.arg(practice.officeId))
            .trimmed()
            .toInt();
    }
    std::size_t absences() { return await(d.client->from(u"therapist_absence"_qs).select().rows()).size(); }
    QCoro::Task<void> absenceOn(const QDate& day) {
        const Timestamp midnight = Timestamp::localMidnight(day);
        return vm->saveAbsenceForSlot(katrinT(), {midnight, midnight}, u"Urlaub"_qs);
    }
};

class AppointmentConflictsFlowITest : public DialogWindowTest {};

// The calendar's flush of held change mails, at the stand-in; records how many changes were waiting at
// each call.
struct ChangeMailsAt {
    std::vector<int> waitingAtCalls;
    explicit ChangeMailsAt(Team& t) {
        Team* team = &t;
        CalendarViewModel::changeMailFunction() = [this, team]() -> QCoro::Task<void> {
            waitingAtCalls.push_back(team->queuedChangeMails());
            co_await invokeFunction(*team->d.client, u"send_appointment_change_emails"_qs);
        };
    }
    ~ChangeMailsAt() { CalendarViewModel::changeMailFunction() = {}; }
    // The flushes so far have all been called and left nothing waiting.
    bool drained(Team& t, std::size_t calls) const { return waitingAtCalls.size() == calls && t.queuedChangeMails() == 0; }
};

TEST_F(AppointmentConflictsFlowITest, TheAbsenceIsStoredFirstThenTheAppointmentMoves) {
    Team t;
    ChangeMailsAt mails(t);
    const QDate tomorrow = QDate::currentDate().addDays(1);
    const qint64 booked = t.book(tomorrow, 10);

    // Aborted: nothing is written.
    auto saving = t.absenceOn(tomorrow);
    QQuickItem* dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"autoCount"_qs).toInt(), 1);
    EXPECT_EQ(QQmlProperty::read(part(dialog, u"transferButton"_qs), u"label"_qs).toString(),
              u"An andere übertragen");
    press(dialog, "abortButton");
    await(std::move(saving));
    EXPECT_EQ(t.absences(), 0u);

    // The absence refused: the appointment stays with Katrin although the transfer was chosen.
    {
        InjectedFailure refuse(u"therapist_absence"_qs, u"INSERT"_qs, t.practice.officeId);
        saving = t.absenceOn(tomorrow);
        dialog = dialogNamed(u"appointmentConflictDialog"_qs);
        ASSERT_TRUE(dialog);
        press(dialog, "transferButton");
        await(std::move(saving));
    }
    EXPECT_TRUE(t.toasts.has(u"error"_qs, u"Abwesenheit konnte nicht erstellt werden."_qs));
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
    EXPECT_EQ(t.remote(booked)["status"], "planned");
    EXPECT_TRUE(spinUntil([&] { return t.shownTherapist(booked) == t.daniel; }, 10000));
    // The transfer has its change mail prepared at once.
    EXPECT_TRUE(spinUntil([&] { return mails.drained(t, 1); }, 10000));
    EXPECT_EQ(mails.waitingAtCalls, std::vector<int>{1});
}

TEST_F(AppointmentConflictsFlowITest, APickedColleagueWhoIsNotFreeAndTheCancellation) {
    Team t;
    ChangeMailsAt mails(t);
    const QDate day = QDate::currentDate().addDays(2);
    const qint64 evening = t.book(day, 19);  // after Daniel's hours: no automatic target

    auto saving = t.absenceOn(day);
    QQuickItem* dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"unassignedCount"_qs).toInt(), 1);
    EXPECT_EQ(QQmlProperty::read(part(dialog, u"transferButton"_qs), u"label"_qs).toString(),
              u"An andere übergeben");
    press(dialog, "transferButton");
    dialog = dialogNamed(u"transferTargetDialog"_qs);
    ASSERT_TRUE(dialog);
    const QVariantList offered = QQmlProperty::read(dialog, u"therapists"_qs).toList();
    ASSERT_EQ(offered.size(), 1);
    EXPECT_EQ(offered[0].toMap().value(u"name"_qs).toString(), u"Daniel Brückner");
    press(dialog, "confirmButton");
    dialog = dialogNamed(u"transferUnfitDialog"_qs);
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"message"_qs).toString(),
              u"Ein Termin liegt bei Daniel Brückner außerhalb der Arbeitszeit, in einer Abwesenheit, in einem Meeting "
              u"oder auf einem bestehenden Termin. Trotzdem übergeben?"_qs);
    QMetaObject::invokeMethod(dialog, "confirm");
    await(std::move(saving));
    EXPECT_EQ(t.absences(), 1u);
    EXPECT_EQ(t.remote(evening)["therapist_id"], t.daniel);
    ASSERT_TRUE(spinUntil([&] { return mails.drained(t, 1); }, 10000));

    // "Alle absagen" with one row refused: the absence stands, the other is cancelled, the error shown.
    const QDate later = day.addDays(1);
    const qint64 morning = t.book(later, 9), noon = t.book(later, 12);
    {
        InjectedFailure refuse(u"appointment"_qs, u"UPDATE"_qs, t.practice.officeId, morning);
        saving = t.absenceOn(later);
        dialog = dialogNamed(u"appointmentConflictDialog"_qs);
        ASSERT_TRUE(dialog);
        press(dialog, "cancelAllButton");
        await(std::move(saving));
    }
    EXPECT_EQ(t.absences(), 2u);
    EXPECT_EQ(t.remote(morning)["status"], "planned");
    EXPECT_EQ(t.remote(noon)["status"], "canceledByOffice");
    EXPECT_EQ(t.remote(noon)["therapist_id"], t.katrin);
    EXPECT_TRUE(t.toasts.has(u"error"_qs, u"Termine konnten nicht abgesagt werden."_qs));
    // The one moved and the one cancelled each have their change mail prepared at once.
    EXPECT_TRUE(spinUntil([&] { return mails.drained(t, 2); }, 10000));
    EXPECT_EQ(mails.waitingAtCalls, (std::vector<int>{1, 1}));

    // The screen closed while the dialog was open: nothing more is written.
    const QDate last = later.addDays(1);
    const qint64 kept = t.book(last, 9);
    saving = t.absenceOn(last);
    dialog = dialogNamed(u"appointmentConflictDialog"_qs);
    ASSERT_TRUE(dialog);
    t.screen.reset();
    press(dialog, "transferButton");
    await(std::move(saving));
    EXPECT_EQ(t.absences(), 2u);
    EXPECT_EQ(t.remote(kept)["therapist_id"], t.katrin);
}

TEST(AppointmentConflictsFlow, TargetRowsTakeThePaletteRemainder) {
    struct Case {
        qint64 color;
        quint32 argb;
    };
    for (const Case& c : {Case{3, 0xFF577DBA}, {13, 0xFF577DBA}, {-1, 0xFF9B5B8F}}) {
        Therapist t;
        t.id = 4, t.firstName = u" Lea"_qs, t.lastName = u"Sommer "_qs, t.color = c.color;
        const QVariantMap row = transferTargetRows({t}).value(0).toMap();
        EXPECT_EQ(row.value(u"color"_qs).value<QColor>(), QColor::fromRgba(c.argb)) << c.color;
        EXPECT_EQ(row.value(u"name"_qs).toString(), u"Lea Sommer");
        EXPECT_EQ(row.value(u"id"_qs).toLongLong(), 4);
    }
}

}  // namespace
}  // namespace halvex
