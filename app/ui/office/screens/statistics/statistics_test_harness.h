/*
 * A case creates a Practice, adds its patients, appointments and complaints through the helpers,
 * and calls open for a view model that has finished loading. The helpers write through the DAOs
 * and wait for each write, while deps hands the view model streams, callbacks and pointers into
 * the same Practice. The Practice therefore has to outlive the view models it opens. Dates are
 * built around kToday, which the fixed clock also uses, so results don't depend on the day of the
 * run.
 */
#pragma once

// The statistics view model over a real encrypted cache holding a practice like the demo practice
// (Freiburg, two therapists, a former and a deleted colleague), with a fixed clock, for the area's
// unit tests: the services the registry would give, rows each case adds, and helpers.
#include "ui/office/screens/statistics/statistics_view_model.h"

#include "core/clock.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/demo_data/demo_data_samples.h"
#include "data/services/holiday/holiday_service.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

const QDate kToday(2026, 6, 17);  // a Wednesday
// Local time, 10:00 unless the case says otherwise.
Timestamp at(const QDate& d, int hour = 10, int minute = 0) { return Timestamp::localFromParts(d, QTime(hour, minute)); }
// In microseconds, the unit addMicros takes.
constexpr qint64 kMinute = 60'000'000;

// Puts the therapist in office 1, the office the Practice constructor inserts, and uses the id as
// the colour so that each one differs.
Therapist therapist(qint64 id, QStringView first, QStringView last, bool active = true, bool deleted = false) {
    Therapist t;
    t.id = id, t.firstName = first.toString(), t.lastName = last.toString(), t.officeId = 1, t.active = active;
    t.deleted = deleted, t.color = id;
    return t;
}

// The fields of a patient that cases vary. Gender, birth date and email can be left out to test
// missing values; the names are read as UTF-8.
struct PatientSpec {
    qint64 id;
    const char* first;
    const char* last;
    std::optional<QString> gender;
    std::optional<QDate> birth;
    std::optional<QString> email;
    bool deleted = false;
};

struct Practice : LocalSyncServices {
    // Members are built in the order they are declared, after the base class. The clock is thus
    // fixed at noon of kToday before the members below are constructed, and `store` stands before
    // `appointments`, which is built with it.
    ScopedFixedClock clock{at(kToday, 12)};
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{entities, links, details, db->appointmentDao(), store};
    HolidayServiceImpl holidays;
    RecordingToasts toasts;
    Stream<OfficePermissions> permissionChanges = Stream<OfficePermissions>::replaying();
    Stream<bool> messaging = Stream<bool>::replaying();
    // Read by the `can` callback on each call, so a case can change it after the view model
    // exists.
    bool finance = true;
    QObject screen;
    // Source of the appointment ids. It also decides the therapist, as appointmentRow goes by
    // whether the id is even or odd.
    qint64 nextId = 1000;

    // Fills in what all cases share: one office and four therapists. The first works in a two-week
    // rotation counted from Monday, 5 January 2026; the third is inactive, and the fourth is
    // marked active but deleted, so that both flags can be told apart.
    Practice() {
        messaging.add(true);
        Office o;
        o.id = 1, o.name = demo::kPracticeName.toString(), o.zip = demo::kPracticeZip.toString();
        await(db->officeDao().insertAll({o}));
        Therapist rotating = therapist(1, demo::kTherapists[0].firstName, demo::kTherapists[0].lastName);
        rotating.rotationWeeks = 2, rotating.rotationAnchorDate = Timestamp::localMidnight(QDate(2026, 1, 5));
        await(db->therapistDao().insertAll({rotating, therapist(2, demo::kTherapists[1].firstName, demo::kTherapists[1].lastName),
                                            therapist(3, u"Ida", u"Kaiser", false), therapist(4, u"Sven", u"Lorenz", true, true)}));
    }

    // Each call asks for the streams again, so several view models can be opened on one Practice.
    // The `can` callback captures `this` and grants all permissions except financeStatistics,
    // which follows `finance`.
    StatisticsViewModel::Dependencies deps() {
        return {.appointments = appointments.observeAppointmentsWithDetails(),
                .workingHours = children.observe<TherapistWorkingHour>(),
                .shifts = children.observe<TherapistShift>(),
                .absences = children.observe<TherapistAbsence>(),
                .invoices = entities.observe<Invoice>(),
                .bankTransactions = entities.observe<BankTransaction>(),
                .invoiceItems = db->invoiceItemDao().observeAll(),
                .patients = entities.observe<Patient>(),
                .office = db->officeDao().watchOffice(),
                .therapists = entities.observe<Therapist>(),
                .prescriptions = entities.observe<Prescription>(),
                .waitlistEntries = entities.observe<WaitlistEntry>(),
                .can = [this](OfficePermission p) { return p != OfficePermission::financeStatistics || finance; },
                .permissionChanges = permissionChanges,
                .messagingEnabled = messaging,
                .holidays = &holidays,
                .toast = &toasts};
    }
    std::unique_ptr<StatisticsViewModel> open() {
        auto vm = std::make_unique<StatisticsViewModel>(deps());
        vm->attachContext(&screen);
        // Waits for loading to end and also for active therapists to arrive. EXPECT_TRUE records a
        // failure without stopping, so after a timeout the case goes on with the view model as it
        // is.
        EXPECT_TRUE(spinUntil([&] { return !vm->state().isLoading && !vm->activeTherapists().empty(); }));
        return vm;
    }

    void addPatients(const std::vector<PatientSpec>& specs) {
        std::vector<Patient> rows;
        for (const PatientSpec& s : specs) {
            Patient p;
            p.id = s.id, p.officeId = 1, p.firstName = QString::fromUtf8(s.first), p.lastName = QString::fromUtf8(s.last);
            p.gender = s.gender, p.email = s.email, p.deleted = s.deleted;
            // Stored as local midnight; without a date the field stays unset.
            if (s.birth) p.birthDate = Timestamp::localMidnight(*s.birth);
            rows.push_back(p);
        }
        await(db->patientsDao().insertAll(rows));
    }
    // Builds a 30-minute row without storing it. Ids count up from 1000 and the therapists
    // alternate: 1000 goes to therapist 1, 1001 to therapist 2. The id has to be set first,
    // because the therapist is derived from it.
    Appointment appointmentRow(qint64 patientId, const Timestamp& start, const char* status = "completed") {
        Appointment a;
        a.id = nextId++, a.officeId = 1, a.patientId = patientId, a.therapistId = 1 + (*a.id % 2);
        a.start = start, a.end = start.addMicros(30 * kMinute), a.status = QString::fromUtf8(status);
        return a;
    }
    qint64 addAppointment(qint64 patientId, const Timestamp& start, const char* status = "completed",
                          std::function<void(Appointment&)> edit = {}) {
        Appointment a = appointmentRow(patientId, start, status);
        // Runs after the defaults and before the write, so a case can override any field. The id
        // returned is read after the edit too, so the edit must leave one set.
        if (edit) edit(a);
        await(db->appointmentDao().insertOrUpdate(a));
        return *a.id;
    }
    // One appointment yesterday for each patient.
    void addAppointmentsYesterday(qint64 firstPatient, qint64 count) {
        std::vector<Appointment> rows;
        // Patient ids run from firstPatient to firstPatient + count - 1, all at 10:00 on 16 June
        // 2026.
        for (qint64 i = 0; i < count; ++i) rows.push_back(appointmentRow(firstPatient + i, at(kToday.addDays(-1))));
        await(db->appointmentDao().insertAll(rows));
    }
    // A complaint drawn as one stroke through the given points.
    void addComplaint(qint64 id, qint64 patientId, std::vector<QPointF> stroke) {
        Complaint c;
        c.id = id, c.patientId = patientId, c.officeId = 1, c.createdAt = at(kToday.addYears(-2));
        Json points = Json::array();
        for (const QPointF& p : stroke) points.push_back({{"x", p.x()}, {"y", p.y()}});
        // `strokes` is a list of strokes, each a list of points, so the single stroke needs an
        // array of its own around it. The points (0, 0) and (1, 2) give [[{x: 0, y: 0}, {x: 1, y:
        // 2}]].
        c.data = {{"strokes", Json::array({points})}};
        await(db->complaintDao().insertAll({c}));
    }
};

}  // namespace
}  // namespace halvex
