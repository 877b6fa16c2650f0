// The calendar's actions over the encrypted local cache with a backend nobody answers (every write is
// refused): local writes at once and their roll-back, the guards, the tap tracking, the resize checks,
// the day-note rules, the prints and the hand-offs. Dialogs open in a real window.
#include "ui/office/screens/calendar/calendar_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/services/app_context/app_context.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/day_plan_pdf/day_plan_pdf.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/calendar/change_mail_flush.h"
#include "ui/office/screens/calendar/quickview/quick_view_rules.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/routes.h"
#include "ui/shared/views/event/appointment_tile_values.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QJSValue>
#include <qcoro/qcorosignal.h>
#include <QQmlProperty>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

const QDate kDay(2026, 3, 25);  // a Wednesday

// Builds the instant from local wall-clock parts, so the expected hours hold in whatever time zone
// the tests run.
Timestamp at(const QDate& d, int hour, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }

// Patient 10 and office 1 are rows that Practice seeds; only the therapist varies from test to
// test.
Appointment appointment(qint64 id, qint64 therapistId, Timestamp start, int minutes, QString status = u"planned"_qs) {
    Appointment a;
    a.id = id, a.patientId = 10, a.therapistId = therapistId, a.officeId = 1, a.start = start, a.status = status;
    // The cast comes before the multiplication: in 32 bits the product would overflow from 36
    // minutes on (36 × 60,000,000 = 2,160,000,000).
    a.end = start.addMicros(qint64(minutes) * 60'000'000);
    return a;
}

// Records the toasts with their actions, so that "Rückgängig" can be pressed.
struct ActionToasts : RecordingToasts {
    std::vector<std::function<void()>> actions;
    void logInfoWithAction(QObject* c, const QString& m, const QString& l, std::function<void()> a,
                           std::optional<QString> l2, std::function<void()> a2) override {
        // The base class gets a copy of the action first; only then is it moved into the list.
        RecordingToasts::logInfoWithAction(c, m, l, a, l2, a2);
        actions.push_back(std::move(a));
    }
};

// Keeps the arguments of the last call. The two switches choose the outcome: result false is a
// print that did not work, fail is one that throws.
struct FakeDayPlan : DayPlanPdfService {
    std::vector<AppointmentWithDetails> appointments;
    std::vector<TherapistWithDetails> therapists;
    std::optional<QDate> date;
    int calls = 0;
    bool result = true;
    bool fail = false;
    QCoro::Task<bool> printDayPlan(std::vector<AppointmentWithDetails> a, QDate d, std::vector<TherapistWithDetails> t) override {
        ++calls, appointments = std::move(a), date = d, therapists = std::move(t);
        // The arguments are already recorded here. Inside a coroutine the exception is kept in the
        // task and reaches the caller at its co_await, not at the call.
        if (fail) throw std::runtime_error("printer gone");
        co_return bool(result);
    }
    QCoro::Task<std::optional<QByteArray>> buildPdf(std::vector<AppointmentWithDetails>, QDate,
                                                    std::vector<TherapistWithDetails>) override {
        co_return std::nullopt;
    }
};

struct FakePrescriptionList : PrescriptionAppointmentsPdfService {
    std::vector<AppointmentWithDetails> canceled, active;
    // Starts at -1, so that a print that never happened differs from a prescription with the
    // number 0.
    qint64 number = -1;
    QCoro::Task<bool> printAppointments(std::vector<AppointmentWithDetails> c, qint64 n, PatientWithDetails,
                                        std::vector<AppointmentWithDetails> a, PrescriptionWithDetails) override {
        canceled = std::move(c), number = n, active = std::move(a);
        co_return true;
    }
};

// Two therapists (Katrin Engel 8–12:30 and 14–19:15 on weekdays, Daniel Brückner 9–17) with a weekly
// Wednesday meeting 13–14, a patient with e-mail, a prescription of two appointments, one billed.
struct Practice : LocalSyncServices {
    // Shared by the appointment service and the view models; shown() reads it to see what the
    // calendar sees. Members are destroyed in reverse order, so whatever refers to an earlier one
    // goes first.
    AppointmentEventStore store;
    std::unique_ptr<AppointmentServiceImpl> appointments;
    TherapistServiceImpl therapistService{entities, children, links, details};
    LocalOfficeService office{localOfficeId(*db, client), client, db->officeDao()};
    HolidayServiceImpl holidays;
    InMemoryPreferences preferences;
    CalendarPreferencesService calendarPreferences{preferences};
    // A replaying stream hands its latest state to a late listener. Tests set the role before they
    // open a view model, which would otherwise miss it.
    Stream<AppLockState> lock = Stream<AppLockState>::replaying();
    // Replaced as a whole by setRole.
    std::unique_ptr<PermissionService> permissions;
    ManualTimerSource timers;
    ActionToasts toasts;
    RecordingCrashReporter crash;
    FakeDayPlan dayPlan;
    FakePrescriptionList prescriptionList;
    PrescriptionServiceImpl prescriptions{entities, links, details};
    std::vector<RouteValue> routes;
    // Stands in for the mounted screen: a plain QObject is enough as the context of the toasts.
    QObject screen;

    Practice() {
        // The view mode belongs to the session and not to an instance, so an earlier test's choice
        // would carry over without this line.
        CalendarViewModel::setSessionViewMode(CalendarViewMode::week);
        // One attempt only: a write to the backend nobody answers should come back as refused
        // without waiting for retries.
        entities.setRetryPolicy({.attempts = 1, .timeoutMs = 2000, .firstDelayMs = 10});
        Office o;
        o.id = 1, o.name = u"Praxis am Park"_qs, o.zip = u"79098"_qs, o.slotLength = 30;
        // Each insert is awaited, so rows that refer to others find them already in place.
        await(db->officeDao().insertAll({o}));
        Therapist katrin, daniel;
        katrin.id = 1, katrin.firstName = u"Katrin"_qs, katrin.lastName = u"Engel"_qs, katrin.officeId = 1, katrin.active = true;
        daniel.id = 2, daniel.firstName = u"Daniel"_qs, daniel.lastName = u"Brückner"_qs, daniel.officeId = 1, daniel.active = true;
        daniel.color = 3;
        await(db->therapistDao().insertAll({katrin, daniel}));
        std::vector<TherapistWorkingHour> week;
        auto hours = [](qint64 id, qint64 therapistId, int weekday, int fromH, int fromM, int toH, int toM) {
            TherapistWorkingHour h;
            h.id = id, h.therapistId = therapistId, h.officeId = 1, h.weekday = weekday;
            h.startTime = {fromH, fromM}, h.endTime = {toH, toM};
            return h;
        };
        // Weekdays count from 0 for Monday, so 0 to 4 covers Monday to Friday and the meeting's 2
        // is Wednesday. Saturday and Sunday get no hours at all. The id ranges 10–14, 20–24 and
        // 30–34 do not collide.
        for (int d = 0; d < 5; ++d) {
            week.push_back(hours(10 + d, 1, d, 8, 0, 12, 30));
            week.push_back(hours(20 + d, 1, d, 14, 0, 19, 15));
            week.push_back(hours(30 + d, 2, d, 9, 0, 17, 0));
        }
        await(db->therapistWorkingHoursDao().insertAll(week));
        TherapistMeeting meeting;
        meeting.id = 1, meeting.officeId = 1, meeting.weekday = 2, meeting.startTime = {13, 0}, meeting.endTime = {14, 0};
        meeting.createdAt = at(QDate(2026, 1, 1), 8);
        await(db->therapistMeetingDao().insertAll({meeting}));
        Patient anna;
        anna.id = 10, anna.officeId = 1, anna.firstName = u"Anna"_qs, anna.lastName = u"Müller"_qs;
        // With an address on file, whether a change mail is expected depends only on when the
        // appointment ends.
        anna.email = u"anna.mueller@example.de"_qs;
        await(db->patientsDao().insertAll({anna}));
        // Number 50 has just two places, so two appointments fill it; number 51 has room left and
        // is there for the billed check.
        Prescription full, billed;
        full.id = 50, full.patientId = 10, full.officeId = 1, full.numberOfAppointments = 2;
        billed.id = 51, billed.patientId = 10, billed.officeId = 1, billed.numberOfAppointments = 6;
        await(db->prescriptionDao().insertAll({full, billed}));
        Invoice invoice;
        // This invoice is what puts prescription 51 into the view model's billed set, for which
        // open() waits.
        invoice.id = 70, invoice.officeId = 1, invoice.patientId = 10, invoice.prescriptionId = 51;
        invoice.status = u"issued"_qs, invoice.type = u"invoice"_qs;
        await(db->invoiceDao().insertAll({invoice}));
        appointments = std::make_unique<AppointmentServiceImpl>(entities, links, details, db->appointmentDao(), store);
        setRole(UserRole::admin);
    }

    // Who uses the device: a signed-in role, or a therapist's own access.
    void setRole(std::optional<UserRole> role, std::optional<qint64> therapistId = std::nullopt) {
        // Without a role the state names no user either; tests use it for a device that may not
        // change times.
        AppLockState s;
        if (role) {
            UserProfile me;
            me.id = 1;
            s.authenticatedUser = me;
            s.effectiveRole = role;
        }
        // The access type follows the therapist id, not the role: a role given together with an id
        // counts as that therapist's own access.
        s.activeAccessType = therapistId ? ActiveAccessType::therapist : ActiveAccessType::authenticatedUser;
        s.activeTherapistId = therapistId;
        // The earlier service is destroyed here, while dependencies handed out before hold a plain
        // pointer to it. After changing the role a test has to make a new view model and ask that
        // one.
        permissions = std::make_unique<PermissionService>(Stream<AppLockState>(lock), std::nullopt);
        lock.add(s);
    }

    // Hands out references and pointers to this object's members, so the practice must outlive
    // every view model made from it. The tests declare it first for that reason.
    CalendarViewModel::Dependencies deps() {
        return {.appointments = *appointments,
                .holidays = holidays,
                .preferences = calendarPreferences,
                .lockState = lock,
                .therapists = therapistService.observeTherapistsWithDetails(),
                .office = office.observeOffice(),
                .dayNotes = entities.observe<CalendarDayNote>(),
                .invoices = entities.observe<Invoice>(),
                .crashReporter = &crash,
                .store = &store,
                .timers = &timers,
                .actions = {.entities = &entities,
                            .children = &children,
                            .appointmentDao = &db->appointmentDao(),
                            .dayNoteDao = &db->calendarDayNoteDao(),
                            .office = &office,
                            .permissions = permissions.get(),
                            .dayPlan = &dayPlan,
                            .prescriptionList = &prescriptionList,
                            .prescriptions = &prescriptions,
                            .navigate = [this](const RouteValue& r) { routes.push_back(r); }}};
    }

    // Waits until therapists, office and the billed prescriptions have arrived. Without the last
    // condition a tap on a billed appointment could slip past its guard.
    std::unique_ptr<CalendarViewModel> open() {
        auto vm = std::make_unique<CalendarViewModel>(deps(), &toasts);
        vm->attachContext(&screen);
        EXPECT_TRUE(spinUntil([&] {
            return vm->state().therapists.size() == 2 && vm->officeId() && !vm->billedPrescriptionIdSet().isEmpty();
        }));
        return vm;
    }

    void add(std::vector<Appointment> list) { await(db->appointmentDao().insertAll(std::move(list))); }
    // Reads the local table, not the calendar's store. The row has to exist, because the result is
    // dereferenced unchecked.
    Appointment stored(qint64 id) { return *await(db->appointmentDao().getById(id)); }
    // Waits until the calendar's store holds the appointment and returns it with its details. If
    // it never arrives the result is an empty record, which is why some tests assert the id first.
    AppointmentWithDetails shown(qint64 id) {
        std::optional<AppointmentWithDetails> out;
        spinUntil([&] {
            for (const auto& e : store.events())
                if (e.payload && e.payload->appointment.id == id) out = *e.payload;
            return out.has_value();
        });
        return out.value_or(AppointmentWithDetails{});
    }
};

TEST(CalendarActions, StatusWritesShowAtOnceAndComeBackWhenTheBackendRefuses) {
    // At 16:00 the day's appointments are all over: they count as past planned ones, qualify for
    // the bulk completion and expect no change mail.
    ScopedFixedClock clock(at(kDay, 16));
    Practice p;
    p.add({appointment(1, 1, at(kDay, 9), 30), appointment(2, 1, at(kDay, 10), 30, u"canceledByOffice"_qs)});
    auto vm = p.open();

    // The cycle: completed locally and busy before the backend answers; planned again after the refusal.
    await(vm->cycleAppointmentStatus(p.shown(1)));
    // Read before anything else waits, since any wait lets the refusal arrive and take the mark
    // off. The value is checked at the end.
    const bool sawBusy = statusBusyAppointmentIds().value().contains(1);
    EXPECT_EQ(p.stored(1).status, u"completed");
    EXPECT_TRUE(p.toasts.has(u"info"_qs, u"Status erfolgreich geändert."_qs));
    // This toast only comes after the row is restored, and the busy mark goes after the toast, so
    // the next line waits for both.
    ASSERT_TRUE(spinUntil([&] { return p.toasts.has(u"error"_qs, u"Status konnte nicht geändert werden."_qs); }));
    EXPECT_TRUE(spinUntil([&] { return p.stored(1).status == u"planned" && !statusBusyAppointmentIds().value().contains(1); }));
    EXPECT_TRUE(sawBusy);

    // The drop on "Absagen": cancelled by the patient at once; a past appointment expects no mail.
    AppValues::instance().setHeldMailTriggeredByUser(false);
    await(vm->cancelAppointment(p.shown(1)));
    EXPECT_EQ(p.stored(1).status, u"canceledByPatient");
    // Anna has an address, but 09:30 lies before the clock's 16:00, so the flag keeps the false
    // set above.
    EXPECT_FALSE(AppValues::instance().heldMailTriggeredByUser());
    EXPECT_TRUE(p.toasts.has(u"info"_qs, u"Termin abgesagt."_qs));
    ASSERT_TRUE(spinUntil([&] { return p.toasts.has(u"error"_qs, u"Termin konnte nicht abgesagt werden."_qs); }));
    EXPECT_TRUE(spinUntil([&] { return p.stored(1).status == u"planned"; }));

    // Bulk completion: both past planned ones of the day fail one by one and come back.
    p.add({appointment(3, 1, at(kDay, 11), 30)});
    ASSERT_EQ(p.shown(3).appointment.id, 3);
    // Returns only after the refused rows are restored, so the checks below need no further
    // waiting, unlike those after a single tap.
    await(vm->markAllAppointmentsCompletedForDay(kDay));
    // Two and not three: appointment 2 is cancelled and never becomes a candidate.
    EXPECT_TRUE(p.toasts.has(u"error"_qs, u"2 Termine konnten nicht aktualisiert werden."_qs));
    EXPECT_EQ(p.stored(1).status, u"planned");
    EXPECT_EQ(p.stored(3).status, u"planned");
    // No mark may stay behind, neither from the single writes nor from the bulk one.
    EXPECT_TRUE(statusBusyAppointmentIds().value().isEmpty());
}

TEST(CalendarActions, TheCycleGuardsBilledCancelledAndRequestedAppointments) {
    ScopedFixedClock clock(at(kDay, 16));
    Practice p;
    Appointment billed = appointment(1, 1, at(kDay, 9), 30);
    // Prescription 51 carries the issued invoice, so the very first guard stops this tap.
    billed.prescriptionId = 51;
    Appointment cancelled = appointment(2, 1, at(kDay, 10), 30, u"canceledLate"_qs);
    cancelled.prescriptionId = 50;
    Appointment requested = appointment(3, 2, at(kDay, 11), 30, u"requested"_qs);
    // The prescription of two already has two appointments that were not cancelled.
    Appointment other1 = appointment(4, 1, at(kDay.addDays(1), 9), 30), other2 = appointment(5, 1, at(kDay.addDays(2), 9), 30);
    // Together they fill prescription 50, which has two places.
    other1.prescriptionId = other2.prescriptionId = 50;
    p.add({billed, cancelled, requested, other1, other2});
    auto vm = p.open();

    await(vm->cycleAppointmentStatus(p.shown(1)));
    // The list of toasts grows over the whole test, so only the last blocked one belongs to this
    // call.
    EXPECT_EQ(p.toasts.of(u"blocked"_qs).last(),
              u"Das Rezept wurde bereits abgerechnet – der Termin kann nicht mehr geändert werden."_qs);
    await(vm->cycleAppointmentStatus(p.shown(2)));
    EXPECT_EQ(p.toasts.of(u"blocked"_qs).last(),
              u"Das Rezept ist bereits voll — der abgesagte Termin kann nicht reaktiviert werden."_qs);
    EXPECT_EQ(p.stored(2).status, u"canceledLate");

    // Without the right to change times neither a cancelled nor a requested appointment is reactivated.
    p.setRole(std::nullopt);
    // Made by hand because the first view model keeps its old dependencies. Waiting for the
    // therapists is enough here, as neither remaining appointment is on the billed prescription.
    auto restricted = std::make_unique<CalendarViewModel>(p.deps(), &p.toasts);
    restricted->attachContext(&p.screen);
    ASSERT_TRUE(spinUntil([&] { return restricted->state().therapists.size() == 2; }));
    // One cancelled and one requested appointment. The right is checked before the prescription,
    // so number 2 now gets this message although its prescription is still full.
    for (qint64 id : {2, 3}) {
        await(restricted->cycleAppointmentStatus(p.shown(id)));
        EXPECT_EQ(p.toasts.of(u"blocked"_qs).last(),
                  u"Termine erstellen, verschieben oder absagen — dafür fehlt dieser Rolle das Recht."_qs);
    }
    EXPECT_EQ(p.stored(3).status, u"requested");
    // Cancelling by drop has its own guard, which asks for the same right.
    await(restricted->cancelAppointment(p.shown(3)));
    EXPECT_EQ(p.stored(3).status, u"requested");
}

TEST(CalendarActions, TwoQuickTapsOnADayWithOneLeftSetTheBulkHint) {
    // The two gaps lie on either side of the 45 second limit: 40 continues the series, 50 starts a
    // new one.
    for (const int gapSeconds : {40, 50}) {
        SCOPED_TRACE(gapSeconds);
        ScopedFixedClock clock(at(kDay, 16));
        Practice p;
        p.add({appointment(1, 1, at(kDay, 9), 30), appointment(2, 1, at(kDay, 10), 30)});
        auto vm = p.open();
        // Shared by the whole process, so the first round's hint would otherwise still be there in
        // the second.
        bulkStatusHintDay().set(std::nullopt);
        // The first tap's appointment is already completed when the second tap counts.
        await(vm->cycleAppointmentStatus(p.shown(1)));
        // The backend refuses and the row returns to planned. That roll-back has to be over before
        // the next line, or it would overwrite the completed row written there.
        ASSERT_TRUE(spinUntil([&] { return !statusBusyAppointmentIds().value().contains(1); }));
        await(p.db->appointmentDao().insertOrUpdate(appointment(1, 1, at(kDay, 9), 30, u"completed"_qs)));
        // The count reads the store, which follows the table with a delay.
        ASSERT_TRUE(spinUntil([&] { return p.shown(1).appointment.status == u"completed"; }));
        // The clock is fixed, so waiting did not move it and the distance between the taps is
        // exactly this gap.
        clock.advanceMicros(qint64(gapSeconds) * 1'000'000);
        await(vm->cycleAppointmentStatus(p.shown(2)));
        // Appointment 2 is still planned while its own tap counts, which makes one left. The hint
        // therefore depends on the gap alone.
        EXPECT_EQ(bulkStatusHintDay().value() == kDay, gapSeconds == 40);
        // Lets the last write end before the view model and the practice are destroyed at the end
        // of the round.
        ASSERT_TRUE(spinUntil([&] { return statusBusyAppointmentIds().value().isEmpty(); }));
    }
}

TEST(CalendarActions, MovesAndResizesAreGuardedAndWriteNothingBeforeTheAnswer) {
    ScopedFixedClock clock(at(kDay, 8));
    Practice p;
    // Completed the day before, so a move has to stop at the guard for concluded appointments.
    Appointment done = appointment(1, 1, at(kDay.addDays(-1), 9), 30, u"completed"_qs);
    Appointment later = appointment(2, 1, at(kDay, 10), 30);
    later.statusReason = u"Wunsch"_qs;
    TherapistAbsence off;
    off.id = 1, off.therapistId = 1, off.officeId = 1, off.reason = u"Urlaub"_qs;
    // Start and end name the same midnight, and that stands for the whole day: 10:00 to 11:00 is
    // blocked below.
    off.startDate = at(kDay.addDays(1), 0), off.endDate = at(kDay.addDays(1), 0);
    TherapistAbsence asked = off;
    asked.id = 2, asked.startDate = at(kDay.addDays(2), 0), asked.endDate = at(kDay.addDays(2), 0);
    // Differs from the first absence only in its day and in being a request, so the case for this
    // day shows the effect of the status.
    asked.status = u"requested"_qs;
    await(p.db->therapistAbsenceDao().insertAll({off, asked}));
    p.add({done, later});
    auto vm = p.open();
    // Both absences must be loaded; otherwise the request would seem to block nothing simply
    // because it is not there yet.
    ASSERT_TRUE(spinUntil([&] { return vm->therapistsWithDetails().size() == 2 && vm->therapistsWithDetails()[0].absences.size() == 2; }));
    Therapist daniel = vm->state().therapists[1];

    await(vm->rescheduleAppointment(p.shown(1), at(kDay, 11), daniel));
    EXPECT_EQ(p.toasts.of(u"blocked"_qs).last(), u"Termine mit Status \"Stattgefunden\" können nicht verschoben werden."_qs);

    // A refused move changes nothing locally.
    await(vm->rescheduleAppointment(p.shown(2), at(kDay, 15), daniel));
    // The plain sentence without any detail: an unanswered backend does not count as a Rest error.
    EXPECT_EQ(p.toasts.of(u"error"_qs).last(), u"Fehler beim Verschieben des Termins."_qs);
    // Holds without waiting, because a move writes nothing to the cache before the backend agrees.
    EXPECT_EQ(p.stored(2).start, at(kDay, 10));
    EXPECT_EQ(p.stored(2).therapistId, 1);

    // These two calls must end without any toast, so the number of toasts is compared and not
    // their text.
    const std::size_t before = p.toasts.shown.size();
    await(vm->resizeAppointment(p.shown(2), at(kDay, 10), at(kDay, 10)));           // end not after start
    await(vm->resizeAppointment(p.shown(2), at(kDay, 10), at(kDay, 10, 30)));       // unchanged
    EXPECT_EQ(p.toasts.shown.size(), before);

    struct Case {
        Timestamp start, end;
        QString reason;  // empty: sent (and refused here)
    };
    // The first range also lies outside Katrin's hours, but meetings are checked before hours. The
    // second misses the meeting and runs past 12:30, the end of her morning. The third fits her
    // hours, so only the absence can stop it.
    const Case cases[] = {
        {at(kDay, 12), at(kDay, 13, 30), u"Meeting"_qs},
        {at(kDay, 11, 30), at(kDay, 12, 45), u"Keine Arbeitszeit"_qs},
        {at(kDay.addDays(1), 10), at(kDay.addDays(1), 11), u"Urlaub"_qs},
        {at(kDay.addDays(2), 10), at(kDay.addDays(2), 11), QString()},  // a request blocks nothing
        {at(kDay.addDays(4), 9), at(kDay.addDays(4), 10), QString()},  // Sunday: no hours, no check
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start.toIsoString().toStdString());
        const std::size_t n = p.toasts.shown.size();
        await(vm->resizeAppointment(p.shown(2), c.start, c.end));
        // Asserted before the last toast is read, since without a new one that would belong to the
        // previous case.
        ASSERT_GT(p.toasts.shown.size(), n);
        // An error toast means that the range passed the local checks and was refused by the
        // backend.
        if (c.reason.isEmpty()) EXPECT_EQ(p.toasts.shown.back().kind, u"error");
        else EXPECT_EQ(p.toasts.shown.back(), (RecordedToast{u"blocked"_qs, u"Termindauer: "_qs + c.reason}));
    }
}

TEST(CalendarActions, RefusedMovesGetTheirGermanMessage) {
    using K = BackendException::Kind;
    struct Case {
        std::exception_ptr error;
        QString message;
    };
    // The first two agree in kind, status and code, so only the message tells patient from
    // therapist. The third is a Rest error without overlap and has its text appended; a network
    // failure and a foreign exception get the general sentence.
    const Case cases[] = {
        {std::make_exception_ptr(BackendException(K::Rest, 409, u"23P01"_qs, u"Overlapping appointment for patient 10"_qs)),
         u"Der Patient hat zu dieser Zeit bereits einen Termin — auch bei einem anderen Therapeuten."_qs},
        {std::make_exception_ptr(BackendException(K::Rest, 409, u"23P01"_qs, u"overlapping appointments of therapist"_qs)),
         u"Der Zielzeitpunkt überschneidet sich mit einem anderen Termin dieses Therapeuten."_qs},
        {std::make_exception_ptr(BackendException(K::Rest, 400, u"22P02"_qs, u"invalid input"_qs)),
         u"Fehler beim Verschieben des Termins: invalid input"_qs},
        {std::make_exception_ptr(BackendException::network(u"offline"_qs)), u"Fehler beim Verschieben des Termins."_qs},
        {std::make_exception_ptr(std::logic_error("no row")), u"Fehler beim Verschieben des Termins."_qs},
    };
    // The function is static, so the messages are checked without a practice or a view model.
    for (const Case& c : cases) EXPECT_EQ(CalendarViewModel::rescheduleErrorMessage(c.error), c.message);
}

TEST(CalendarActions, DayNotesNeedThePracticeAndWriteNothingForEmptyText) {
    Practice p;
    CalendarViewModel::Dependencies d = p.deps();
    // Never receives a value, so this view model has no office to attach a note to.
    auto noOffice = Stream<std::optional<Office>>::replaying();
    d.office = noOffice;
    // Built directly, because open() would wait in vain for the office.
    CalendarViewModel vm(d, &p.toasts);
    vm.attachContext(&p.screen);
    await(vm.saveDayNote(kDay, u"Praxis ab 12 Uhr geschlossen"_qs));
    EXPECT_EQ(p.toasts.shown.back(), (RecordedToast{u"error"_qs, u"Praxisdaten konnten nicht geladen werden."_qs}));

    auto withOffice = p.open();
    const std::size_t n = p.toasts.shown.size();
    // Nothing is left after trimming, and this ends without a toast.
    await(withOffice->saveDayNote(kDay, u"   "_qs));
    EXPECT_EQ(p.toasts.shown.size(), n);
    // A refused insert leaves the table as it was.
    await(withOffice->saveDayNote(kDay, u" Praxis ab 12 Uhr geschlossen "_qs));
    EXPECT_EQ(p.toasts.shown.back(), (RecordedToast{u"error"_qs, u"Tagesnotiz konnte nicht gespeichert werden."_qs}));
    // The table stays empty since the note is not kept locally when the backend refuses it.
    EXPECT_TRUE(await(p.db->calendarDayNoteDao().getAll()).empty());
    // Day and month are padded to two digits.
    EXPECT_EQ(CalendarViewModel::dayNoteDialogTitle(QDate(2025, 5, 3)), u"Tagesnotiz 03.05.2025");
}

TEST(CalendarActions, PrintsHandTheirArgumentsOnAndReportTheOutcome) {
    ScopedFixedClock clock(at(kDay, 8));
    Practice p;
    // The earlier appointment belongs to therapist 2, so the order by therapist id below cannot
    // come from the start times.
    Appointment a1 = appointment(1, 2, at(kDay, 9), 30), a2 = appointment(2, 1, at(kDay, 10), 30, u"canceledLate"_qs);
    p.add({a1, a2, appointment(3, 1, at(kDay.addDays(1), 9), 30)});
    auto vm = p.open();
    // Waits for the appointment of the following day, so that its absence from the print means
    // something.
    ASSERT_EQ(p.shown(3).appointment.id, 3);
    vm->filter(u"zzz"_qs);  // the search hides everything; the print does not care

    await(vm->printDayPlan(kDay));
    ASSERT_EQ(p.dayPlan.therapists.size(), 2u);
    EXPECT_EQ(p.dayPlan.therapists[0].therapist.id, 1);  // by id
    EXPECT_EQ(p.dayPlan.appointments.size(), 2u);     // the cancelled one too
    EXPECT_EQ(p.dayPlan.date, kDay);

    // Taking Katrin out of the column filter does affect the print, unlike the text search: only
    // Daniel and his appointment 1 remain.
    vm->removeFromFilter(1);
    await(vm->printDayPlan(kDay));
    ASSERT_EQ(p.dayPlan.therapists.size(), 1u);
    ASSERT_EQ(p.dayPlan.appointments.size(), 1u);
    EXPECT_EQ(p.dayPlan.appointments[0].appointment.id, 1);

    // A print that reports false and one that throws have different messages.
    p.dayPlan.result = false;
    await(vm->printDayPlan(kDay));
    EXPECT_EQ(p.toasts.shown.back(), (RecordedToast{u"error"_qs, u"Tagesplan konnte nicht erstellt werden."_qs}));
    p.dayPlan.fail = true;
    await(vm->printDayPlan(kDay));
    EXPECT_EQ(p.toasts.shown.back(), (RecordedToast{u"error"_qs, u"Drucken des Tagesplans fehlgeschlagen."_qs}));
    // The flag must also fall after an exception, or the day plan would count as printing for
    // good.
    EXPECT_FALSE(vm->isPrintingDayPlan());

    // Three planned, one completed, two cancelled and a deleted one.
    PrescriptionWithDetails rx;
    rx.prescription.id = 50, rx.prescription.numberOfAppointments = 6;
    for (int i = 0; i < 7; ++i) {
        // Indices 0 to 2 are planned, 3 is completed, 4 and 5 are cancelled, 6 is deleted below.
        // That gives 4 active ones and 2 cancelled ones. Index 0 belongs to Daniel, the rest to
        // Katrin.
        Appointment a = appointment(100 + i, i == 0 ? 2 : 1, at(kDay.addDays(i), 9), 30,
                                    i == 3 ? u"completed"_qs : i >= 4 && i < 6 ? u"canceledByPatient"_qs : u"planned"_qs);
        a.deleted = i == 6;
        rx.appointments.push_back(a);
    }
    // Puts the content in directly, without opening the panel by a tap.
    vm->setQuickView(p.shown(1), rx);
    await(vm->printQuickViewAppointments());
    EXPECT_EQ(p.prescriptionList.active.size(), 4u);
    EXPECT_EQ(p.prescriptionList.canceled.size(), 2u);
    // The prescription's number of appointments, not the count of those in the list.
    EXPECT_EQ(p.prescriptionList.number, 6);
    // The prescription's rows hold only therapist ids; the name has to come from the therapists
    // the calendar has loaded.
    EXPECT_EQ(p.prescriptionList.active[0].therapist.lastName, u"Brückner");
    EXPECT_EQ(p.toasts.shown.back(), (RecordedToast{u"info"_qs, u"Terminübersicht abgelegt unter den Dokumenten des Patienten."_qs}));
}

TEST(CalendarActions, OpenPendingMailsWaitsAtMostTwoSecondsForTheFlush) {
    CalendarViewModel::changeMailFunction() = []() -> QCoro::Task<void> {
        // A local flush that nobody finishes: the replaced call takes ten seconds, far longer than
        // the limit of openPendingMails.
        ChangeMailFlush never;
        co_await qCoro(&never, &ChangeMailFlush::finished, std::chrono::milliseconds(10000));
    };
    // Returns at once while the call is still waiting.
    auto flush = CalendarViewModel::flushPendingChangeMails();
    QElapsedTimer timer;
    timer.start();
    await(CalendarViewModel::openPendingMails());
    // The wait is a coarse timer, which may fire up to 5 % early.
    EXPECT_GE(timer.elapsed(), 1800);
    // Well below the ten seconds of the call, so it was the time limit that ended the wait.
    EXPECT_LT(timer.elapsed(), 4000);
    EXPECT_FALSE(flush->isFinished());
    // A failing call is swallowed and still ends the flush.
    CalendarViewModel::changeMailFunction() = []() -> QCoro::Task<void> {
        throw std::runtime_error("down");
        // Never reached, but it makes the lambda a coroutine, so the exception ends up in the task
        // and not at the call itself.
        co_return;
    };
    auto failed = CalendarViewModel::flushPendingChangeMails();
    EXPECT_TRUE(spinUntil([&] { return failed->isFinished(); }));
    // The replacement lives in a static, so later tests would keep calling the failing one.
    CalendarViewModel::changeMailFunction() = {};
}

class CalendarActionDialogs : public DialogWindowTest {};

TEST_F(CalendarActionDialogs, SlotHandOffsAskInAColleaguesColumnAndBlockersOpenTheirDialog) {
    ScopedFixedClock clock(at(kDay, 8));
    Practice p;
    Appointment blocker = appointment(1, 1, at(kDay, 10), 45);
    // Without a patient and with a note of spaces only, for the dialog's text further down.
    blocker.patientId = 0, blocker.blocker = true, blocker.note = u"  "_qs;
    p.add({blocker, appointment(2, 1, at(kDay, 12), 30)});
    // Set before the view model opens, so that it gets the therapist's permission service.
    p.setRole(UserRole::therapist, 1);
    auto vm = p.open();
    ASSERT_TRUE(spinUntil([&] { return vm->isTherapistAccess(); }));
    // Taken from her own appointment, so she has the id of the signed-in therapist; Daniel is the
    // colleague.
    Therapist katrin = p.shown(2).therapist, daniel;
    daniel.id = 2, daniel.firstName = u"Daniel"_qs, daniel.lastName = u"Brückner"_qs;

    // Own column: straight to the patient selection.
    await(vm->openPatientSelectionForSlot(at(kDay, 15), katrin, 30));
    // The route arrived without any question, as the slot is in the therapist's own column.
    ASSERT_EQ(p.routes.size(), 1u);
    EXPECT_EQ(p.routes[0].name, u"PatientSelectionRoute");

    // A colleague's column: asked first; "Abbrechen" stays.
    auto asked = vm->openPatientSelectionForSlot(at(kDay, 15), daniel, 30);
    // The task above is not awaited yet: it ends only when the dialog is answered, which happens a
    // few lines below.
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"otherTherapistDialog");
    EXPECT_EQ(QQmlProperty::read(dialog, u"title"_qs).toString(), u"Anderer Therapeut");
    EXPECT_EQ(QQmlProperty::read(dialog, u"message"_qs).toString(),
              u"Du bist als anderer Therapeut eingeloggt. Möchtest du trotzdem einen Termin für Daniel Brückner anlegen?");
    QMetaObject::invokeMethod(dialog, "confirm");
    await(std::move(asked));
    // Confirming leads to the same selection, so the count rises from 1 to 2.
    EXPECT_EQ(p.routes.size(), 2u);

    // A blocker opens its dialog (never the detail page); a blank label shows no quote.
    auto opened = vm->openAppointment(p.shown(1));
    dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"blockerDialog");
    // The end at 10:45 comes from the 45 minutes above.
    EXPECT_EQ(QQmlProperty::read(dialog, u"message"_qs).toString(),
              u"Katrin Engel · 25.03.2026, 10:00 – 10:45 Uhr\n\nDer Zeitraum ist blockiert, ohne dass ein Patient eingetragen ist.");
    // Closing the dialog lets the pending task end, which the next line awaits.
    DialogHost::shared().dismissAll();
    await(std::move(opened));
    await(vm->openAppointment(p.shown(2)));
    EXPECT_EQ(p.routes.back().name, u"AppointmentDetailRoute");

    // The therapist without the absence right: a colleague is refused, the own column is a request.
    EXPECT_TRUE(vm->absenceIsRequestOnly());
    // Refused before any dialog opens, so this call can be awaited directly.
    await(vm->openAbsenceDialogForSlot(at(kDay, 15), at(kDay, 16), daniel));
    EXPECT_EQ(p.toasts.of(u"blocked"_qs).last(), u"Abwesenheiten für Kollegen anlegen — dafür fehlt dieser Rolle das Recht.");
    // The own column is allowed, but the title asks for an absence instead of entering one.
    auto absence = vm->openAbsenceDialogForSlot(at(kDay, 15), at(kDay, 16), katrin);
    dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(QQmlProperty::read(dialog, u"title"_qs).toString(), u"Abwesenheit beantragen");
    DialogHost::shared().dismissAll();
    await(std::move(absence));
}

TEST_F(CalendarActionDialogs, TheStatusDialogWritesTheChosenStatusAndGuardsAFullPrescription) {
    ScopedFixedClock clock(at(kDay, 16));
    Practice p;
    // A late cancellation: the one the calendar still shows.
    Appointment cancelled = appointment(2, 1, at(kDay, 10), 30, u"canceledLate"_qs);
    cancelled.prescriptionId = 50;
    p.add({appointment(1, 1, at(kDay, 9), 30), cancelled});
    auto vm = p.open();

    // A cancellation chosen in the dialog: written at once, the held mail expected, then rolled back
    // when the backend refuses.
    AppValues::instance().setHeldMailTriggeredByUser(false);
    // No initial status is given, so the dialog starts with the one the appointment has.
    auto choosing = vm->changeAppointmentStatus(p.shown(1), std::nullopt, std::nullopt);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->property("selectedStatus").toString(), u"planned"_qs);
    // A cancellation asks for its reason: "Speichern" without one.
    QMetaObject::invokeMethod(dialog, "choose", Q_ARG(QVariant, u"canceledByPatient"_qs));
    auto* save = dialog->property("confirmButton").value<QQuickItem*>();
    ASSERT_TRUE(save);
    // Calls the button's script action directly instead of imitating a click.
    save->property("pressAction").value<QJSValue>().call();
    await(std::move(choosing));
    // Needs a wait: applyDialogStatus starts the local write without awaiting it.
    ASSERT_TRUE(spinUntil([&] { return p.stored(1).status == u"canceledByPatient"; }));
    // True although the appointment is already over at 16:00: the dialog raises the flag for every
    // new cancellation, while the cancel by drop first looks at the end time.
    EXPECT_TRUE(AppValues::instance().heldMailTriggeredByUser());
    EXPECT_TRUE(p.toasts.has(u"info"_qs, u"Status erfolgreich geändert."_qs));
    ASSERT_TRUE(spinUntil([&] { return p.toasts.has(u"error"_qs, u"Status konnte nicht geändert werden."_qs); }));
    EXPECT_TRUE(spinUntil([&] { return p.stored(1).status == u"planned"; }));

    // Back to planned on a prescription of two that has two others: refused, nothing written.
    PrescriptionWithDetails full;
    // The limit is checked on this object, which the caller hands in. Appointments 4 and 5 are not
    // in the table at all.
    full.prescription.id = 50, full.prescription.numberOfAppointments = 2;
    full.appointments = {appointment(4, 1, at(kDay.addDays(1), 9), 30), appointment(5, 1, at(kDay.addDays(2), 9), 30),
                         cancelled};
    auto reactivating = vm->changeAppointmentStatus(p.shown(2), std::nullopt, full);
    dialog = topView();
    ASSERT_TRUE(dialog);
    QMetaObject::invokeMethod(dialog, "choose", Q_ARG(QVariant, u"planned"_qs));
    // Going back to planned needs no "Speichern": the choice alone ends the dialog, so the task
    // can be awaited right away.
    await(std::move(reactivating));
    ASSERT_FALSE(p.toasts.of(u"blocked"_qs).isEmpty());
    EXPECT_EQ(p.toasts.of(u"blocked"_qs).last(),
              u"Das Rezept ist bereits voll — der abgesagte Termin kann nicht reaktiviert werden."_qs);
    EXPECT_EQ(p.stored(2).status, u"canceledLate");
}

// ---- Quick view

AppointmentWithDetails tile(qint64 id, qint64 therapistId, Timestamp start, std::optional<qint64> prescriptionId = 52) {
    // Only the therapist's id is filled in, which is what the column order goes by. A tile without
    // a prescription is made by passing nullopt.
    AppointmentWithDetails d;
    d.appointment = appointment(id, therapistId, start, 30);
    d.appointment.prescriptionId = prescriptionId;
    d.therapist.id = therapistId;
    return d;
}

std::vector<qint64> idsOf(const std::vector<AppointmentWithDetails>& tiles) {
    std::vector<qint64> out;
    // A tile without an id shows up as 0, which matches none of the expected lists.
    for (const auto& t : tiles) out.push_back(t.appointment.id.value_or(0));
    return out;
}

TEST(QuickViewRules, TilesInSteppingOrderAndTheNearestByTimeOfDay) {
    // Both start at 8:00 and would come near the front if they were not dropped.
    AppointmentWithDetails blocker = tile(5, 1, at(kDay, 8)), deleted = tile(6, 1, at(kDay, 8));
    blocker.appointment.blocker = true, deleted.appointment.deleted = true;
    // Equal starts by column index, an unknown therapist after every column; blockers, deleted ones and
    // those without prescription left out.
    const auto ordered = orderedQuickViewTiles(
        {tile(1, 9, at(kDay, 9)), tile(2, 2, at(kDay, 9)), tile(3, 1, at(kDay, 9)), tile(4, 1, at(kDay, 8)), blocker,
         deleted, tile(7, 1, at(kDay, 7), std::nullopt)},
        {1, 2});
    // Tile 4 leads with 8:00. The three at 9:00 follow by column: therapist 1, therapist 2, then
    // the unknown therapist 9. Tile 7 would be the earliest but has no prescription.
    EXPECT_EQ(idsOf(ordered), (std::vector<qint64>{4, 3, 2, 1}));

    // The third tile lies three days later, since only the time of day may count.
    const std::vector<AppointmentWithDetails> column{tile(1, 1, at(kDay, 9, 30)), tile(2, 1, at(kDay, 10, 30)),
                                                     tile(3, 1, at(kDay.addDays(3), 12))};
    struct Case {
        int minute;
        std::size_t nearest;
    } cases[] = {{10 * 60, 0}, {10 * 60 + 1, 1}, {0, 0}, {12 * 60, 2}, {23 * 60, 2}};
    // At 10:00 both neighbours are 30 minutes away and the earlier wins; at 10:01 it is 31 against
    // 29 and the second wins. Noon hits the third exactly, and times before the first or after the
    // last take the tile at that end.
    for (const Case& c : cases) EXPECT_EQ(nearestTileByTimeOfDay(column, c.minute), c.nearest) << c.minute;
}

TEST(QuickViewRules, SummaryLineHintsAndRowDetails) {
    PrescriptionWithDetails p;
    p.prescription.therapyType = u"sporttherapie"_qs;
    // Without a date and a number those parts are left out, and the type gets a capital letter.
    EXPECT_EQ(quickViewSummaryLine(p), u"Sporttherapie");
    p.prescription.date = at(QDate(2026, 3, 2), 0);
    p.prescription.numberOfAppointments = 10;
    // Three of the four count: the late cancellation is left out, while the completed one stays
    // in.
    p.appointments = {appointment(1, 1, at(kDay, 9), 30), appointment(2, 1, at(kDay, 10), 30, u"canceledLate"_qs),
                      appointment(3, 1, at(kDay, 11), 30), appointment(4, 1, at(kDay, 12), 30, u"completed"_qs)};
    EXPECT_EQ(quickViewSummaryLine(p), u"Rezept vom 02.03.2026 · Sporttherapie · 3 von 10 Terminen");

    using P = AppointmentIndicatorPriority;
    const std::vector<AppointmentIndicator> mixed{{1, P::normal, u"a"_qs}, {2, P::critical, u"b"_qs}, {3, P::normal, u"c"_qs}};
    std::vector<int> icons;
    for (const auto& i : quickViewHintsFor(mixed)) icons.push_back(i.icon);
    // The critical one moves to the front and the others keep their order.
    EXPECT_EQ(icons, (std::vector<int>{2, 1, 3}));
    const std::vector<AppointmentIndicator> allCritical{{1, P::critical, {}}, {2, P::critical, {}}};
    // With nothing but critical hints the list stays as it was.
    EXPECT_EQ(quickViewHintsFor(allCritical), allCritical);

    AppointmentWithDetails shown = tile(1, 1, at(kDay, 9));
    shown.patient.firstName = u"Anna"_qs, shown.patient.lastName = u"Müller"_qs;
    // The unsigned documents belong to the patient and hold for every row; the held mail and the
    // first appointment belong to this one appointment and must not carry over.
    shown.patientHasUnsignedDocuments = shown.hasHeldMail = shown.isFirstAppointment = true;
    shown.therapist.firstName = u"Katrin"_qs;
    Therapist daniel;
    daniel.id = 2, daniel.firstName = u"Daniel"_qs;
    const AppointmentWithDetails other = quickViewRowDetails(appointment(9, 2, at(kDay, 10), 30), shown, {daniel});
    EXPECT_EQ(other.therapist.firstName, u"Daniel");
    EXPECT_EQ(other.patient.firstName, u"Anna");
    EXPECT_TRUE(other.patientHasUnsignedDocuments);
    EXPECT_FALSE(other.hasHeldMail || other.isFirstAppointment);
    // Therapist 7 is not in the list, so the row keeps the therapist of the appointment that is
    // shown.
    EXPECT_EQ(quickViewRowDetails(appointment(9, 7, at(kDay, 10), 30), shown, {daniel}).therapist.firstName, u"Katrin");
}

// A prescription of ten (52) with four appointments on the day and the next, one of them cancelled
// and one deleted, an orphan prescription (53), and a blocker.
void seedQuickViewPractice(Practice& p) {
    Prescription ten, orphan;
    ten.id = 52, ten.patientId = 10, ten.officeId = 1, ten.numberOfAppointments = 10, ten.date = at(QDate(2026, 3, 2), 0);
    // The type makes this one special: its appointments open the detail page and not the quick
    // view.
    orphan.id = 53, orphan.patientId = 10, orphan.officeId = 1, orphan.type = u"orphan"_qs;
    await(p.db->prescriptionDao().insertAll({ten, orphan}));
    auto with = [](Appointment a, std::optional<qint64> prescription) {
        a.prescriptionId = prescription;
        return a;
    };
    // Placed in Daniel's column to show that a blocker is never a tile for the quick view.
    Appointment blocker = appointment(20, 2, at(kDay, 11), 30);
    blocker.blocker = true, blocker.patientId = 0;
    // On the same prescription as the others, so only the deleted mark can keep it out of rows and
    // counts.
    Appointment deleted = with(appointment(21, 1, at(kDay, 12), 30), 52);
    deleted.deleted = true;
    // The arrow key test relies on these times. On the day Katrin has 9:00, 10:00, 15:00 (orphan)
    // and 16:00 (no prescription), Daniel 9:30 (cancelled) and 10:30; the next day has only
    // Katrin's 14:00.
    p.add({with(appointment(1, 1, at(kDay, 9), 30), 52), with(appointment(2, 1, at(kDay, 10), 30), 52),
           with(appointment(3, 2, at(kDay, 9, 30), 30, u"canceledLate"_qs), 52), with(appointment(4, 2, at(kDay, 10, 30), 30), 52),
           with(appointment(5, 1, at(kDay.addDays(1), 14), 30), 52), with(appointment(6, 1, at(kDay, 15), 30), 53),
           appointment(7, 1, at(kDay, 16), 30), blocker, deleted});
}

class CalendarQuickView : public DialogWindowTest {};

TEST_F(CalendarQuickView, OpensThePanelOrHandsTheAppointmentOn) {
    ScopedFixedClock clock(at(kDay, 8));
    Practice p;
    seedQuickViewPractice(p);
    auto vm = p.open();
    ASSERT_EQ(p.shown(20).appointment.id, 20);

    // A blocker opens its dialog; without a prescription or with the orphan one the detail page opens.
    auto blocker = vm->openAppointmentQuickView(p.shown(20), true);
    QQuickItem* dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"blockerDialog");
    DialogHost::shared().dismissAll();
    await(std::move(blocker));
    await(vm->openAppointmentQuickView(p.shown(7), true));
    await(vm->openAppointmentQuickView(p.shown(6), true));
    // Appointment 7 has no prescription and 6 has the orphan one: both lead to the detail page and
    // leave the panel closed.
    ASSERT_EQ(p.routes.size(), 2u);
    EXPECT_EQ(p.routes[0].name, u"AppointmentDetailRoute");
    EXPECT_EQ(p.routes[1].name, u"AppointmentDetailRoute");
    EXPECT_FALSE(vm->isQuickViewOpen());

    // The panel: the anchor of the last tap, the rows by start without the deleted one, the
    // cancellation struck through, the shown one marked.
    lastAppointmentTapX().set(700.0);
    await(vm->openAppointmentQuickView(p.shown(2), true));
    ASSERT_TRUE(vm->isQuickViewOpen());
    // One slot for the whole application, so the open panel's view model can be found from
    // outside.
    EXPECT_EQ(CalendarViewModel::activeQuickView(), vm.get());
    EXPECT_EQ(vm->quickViewAnchorX(), 700.0);
    const QVariantMap content = vm->quickViewMap();
    EXPECT_EQ(content.value(u"title"_qs).toString(), u"Anna Müller");
    // The four are 1, 2, 4 and 5; the cancelled 3 and the deleted 21 do not count.
    EXPECT_EQ(content.value(u"summary"_qs).toString(), u"Rezept vom 02.03.2026 · Physiotherapie · 4 von 10 Terminen");
    QStringList rows;
    // Packs each row into one string: " ~" marks a cancelled row and " *" the shown one, so a
    // single comparison covers order, marks and names.
    for (const QVariant& r : content.value(u"rows"_qs).toList()) {
        const QVariantMap m = r.toMap();
        rows << m.value(u"startText"_qs).toString() + (m.value(u"struck"_qs).toBool() ? u" ~"_qs : QString()) +
                    (m.value(u"current"_qs).toBool() ? u" *"_qs : QString()) + u" "_qs + m.value(u"therapistName"_qs).toString();
    }
    // Five rows against four counted appointments, as the cancelled one stays in the list.
    EXPECT_EQ(rows, (QStringList{u"25.03.2026 09:00 Katrin Engel"_qs, u"25.03.2026 09:30 ~ Daniel Brückner"_qs,
                                 u"25.03.2026 10:00 * Katrin Engel"_qs, u"25.03.2026 10:30 Daniel Brückner"_qs,
                                 u"26.03.2026 14:00 Katrin Engel"_qs}));

    // The prescription's stream keeps the panel current.
    Appointment moved = p.stored(1);
    moved.status = u"canceledByOffice"_qs;
    // Written straight to the table without telling the view model, so only the stream can bring
    // the new count. It falls from 4 to 3.
    await(p.db->appointmentDao().insertOrUpdate(moved));
    EXPECT_TRUE(spinUntil([&] {
        return vm->quickViewMap().value(u"summary"_qs).toString().endsWith(u"3 von 10 Terminen"_qs);
    }));

    // Escape through the application closes it; a second Escape is not the quick view's.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    // Goes to the window and not to the handler, which tests that the open panel gets keys on
    // their way through the application.
    QCoreApplication::sendEvent(window.get(), &escape);
    EXPECT_FALSE(vm->isQuickViewOpen());
    EXPECT_EQ(CalendarViewModel::activeQuickView(), nullptr);
    // False leaves the key to whoever else wants it.
    EXPECT_FALSE(vm->handleQuickViewKey(Qt::Key_Escape));
    // Closing the panel does not clear the anchor.
    EXPECT_EQ(vm->quickViewAnchorX(), 700.0);

    // The portrait form: a dialog that keeps nothing in the view model.
    auto portrait = vm->openAppointmentQuickView(p.shown(2), false);
    // The portrait form is a dialog, so its task also stays open until it is dismissed.
    dialog = topView();
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->objectName(), u"quickViewDialog");
    EXPECT_EQ(QQmlProperty::read(dialog, u"title"_qs).toString(), u"Termine des Rezepts");
    EXPECT_FALSE(vm->isQuickViewOpen());
    DialogHost::shared().dismissAll();
    await(std::move(portrait));
}

TEST_F(CalendarQuickView, ArrowKeysStepWithinAndAcrossColumnsAndDays) {
    ScopedFixedClock clock(at(kDay, 8));
    Practice p;
    seedQuickViewPractice(p);
    auto vm = p.open();
    // The step to the next day needs this appointment, so it must be loaded before any key is
    // pressed.
    ASSERT_EQ(p.shown(5).appointment.id, 5);
    await(vm->openAppointmentQuickView(p.shown(2), true));
    ASSERT_TRUE(vm->isQuickViewOpen());
    // Gives 0 when no panel is open, an id that no seeded appointment has.
    auto shownId = [&] { return vm->quickViewAppointment() ? vm->quickViewAppointment()->appointment.id.value_or(0) : 0; };
    auto step = [&](int key, qint64 expected) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(window.get(), &event);
        // Stepping is not immediate, so the result is waited for. The long limit costs nothing
        // when all is well, as the wait ends once the id matches.
        return spinUntil([&] { return shownId() == expected; }, 20000);
    };

    // Down on the last of the column stays (no wrap, no other day); up and down within the column.
    EXPECT_TRUE(vm->handleQuickViewKey(Qt::Key_Down));
    // There is no change to wait for, so a fixed pause gives a wrong step time to show itself.
    spinFor(100);
    EXPECT_EQ(shownId(), 2);
    EXPECT_TRUE(step(Qt::Key_Up, 1));
    EXPECT_TRUE(step(Qt::Key_Down, 2));
    // A held key steps once: repeats are not the quick view's.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier, QString(), true);
    QCoreApplication::sendEvent(window.get(), &repeat);
    spinFor(100);
    EXPECT_EQ(shownId(), 2);
    // Right: Daniel's 09:30 and 10:30 lie equally near 10:00, the earlier wins (the cancelled one counts).
    EXPECT_TRUE(step(Qt::Key_Right, 3));
    // Right from the last column: the next day with a tile, and the calendar follows.
    EXPECT_TRUE(step(Qt::Key_Right, 5));
    // The calendar's selected day has to move along, or the shown tile would not be on the visible
    // day.
    EXPECT_EQ(vm->state().selectedDate.date(), kDay.addDays(1));
    // Left from the first column: the calendar goes back a day, but the tile nearest to 14:00 there
    // (15:00) has the orphan prescription, so the panel stays.
    EXPECT_TRUE(vm->handleQuickViewKey(Qt::Key_Left));
    // The day changes at once, within the key handler; the panel is checked only after a pause.
    EXPECT_EQ(vm->state().selectedDate.date(), kDay);
    spinFor(100);
    EXPECT_EQ(shownId(), 5);

    // A close during a move's wait wins.
    await(vm->openAppointmentQuickView(p.shown(2), true));
    ASSERT_EQ(shownId(), 2);
    // Starts a step that is still under way when the panel closes on the next line; its late
    // result must not open the panel again.
    vm->handleQuickViewKey(Qt::Key_Up);
    vm->closeQuickView();
    spinFor(100);
    EXPECT_FALSE(vm->isQuickViewOpen());
    // Disposing lets the keys and the active slot go.
    await(vm->openAppointmentQuickView(p.shown(2), true));
    ASSERT_EQ(CalendarViewModel::activeQuickView(), vm.get());
    // Called with the panel open, so the disposal itself has to release the keys and the slot.
    vm->dispose();
    EXPECT_EQ(CalendarViewModel::activeQuickView(), nullptr);
    QKeyEvent after(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    // No assertion follows: the key must simply no longer reach the disposed view model.
    QCoreApplication::sendEvent(window.get(), &after);
    spinFor(100);
}

}  // namespace
}  // namespace halvex
