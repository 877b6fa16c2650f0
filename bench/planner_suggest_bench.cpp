// One suggestion run of the appointment planner (a 10-appointment series over 12 weeks, 10 selected
// therapists) against the finder asked for one appointment per therapist over the same span, both
// reading the same seeded encrypted cache. Counters: planner_ms, single_searches_ms and ratio
// (planner ÷ the 10 single searches).
#include "core/clock.h"
#include "core/timer_source.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/holiday/holiday_service.h"
#include "ui/office/screens/patients/detail/addappointment/add_appointment_view_model.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

#include <chrono>
#include <random>

using namespace halvex;

namespace {

constexpr int kTherapists = 10;
constexpr int kWeeks = 12;
const QDate kToday(2026, 3, 2);  // a Monday; the span crosses the spring clock change and Easter
const QString kKey = QString(64, u'c');

template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

Timestamp at(const QDate& d, int h, int m = 0) { return Timestamp::localFromParts(d, QTime(h, m)); }

template <typename T>
Stream<T> given(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

// The availability parser's answer for the patient, without parsing.
struct FixedAvailability : AppointmentSuggestionsService {
    std::vector<DateTimeRange> ranges;
    QCoro::Task<std::optional<std::vector<DateTimeRange>>> fetchAndParseAvailability(QString, int) override {
        co_return std::vector<DateTimeRange>(ranges);
    }
};

struct Cache {
    QTemporaryDir dir;
    std::unique_ptr<db::AppDatabase> db;
    std::vector<TherapistWithDetails> therapists;
    std::vector<DateTimeRange> availability;

    Cache() {
        db = await(db::AppDatabase::databaseBuilder(dir.filePath(u"bench.db"_qs))
                       .addMigrations(db::appMigrations())
                       .setConfigure([](db::SqliteConnection& c) {
                           c.query(DatabaseKeyService::pragmaKeyStatement(kKey));
                           c.query(u"PRAGMA journal_mode=WAL;"_qs);
                       })
                       .build());
        std::mt19937 rng(20260302);
        const auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
        std::vector<Appointment> appointments;
        std::vector<TherapistAbsence> absences;
        std::vector<TherapistWorkingHour> hours;
        std::vector<TherapistShift> shifts;
        qint64 nextId = 1;
        for (qint64 t = 1; t <= kTherapists; ++t) {
            TherapistWithDetails d;
            d.therapist.id = t, d.therapist.officeId = 1, d.therapist.active = true;
            d.therapist.firstName = u"Therapeut %1"_qs.arg(t), d.therapist.lastName = u"Bench"_qs;
            d.therapist.roles = u"physiotherapist"_qs;
            // Realistic weeks: mornings and afternoons with a lunch break, one short day.
            for (int day = 0; day < 5; ++day) {
                const int end = day == int(t % 5) ? 13 : 18;
                hours.push_back({.id = nextId++, .therapistId = t, .weekday = day, .startTime = {8, 0}, .endTime = {12, 30}, .officeId = 1});
                if (end > 13)
                    hours.push_back({.id = nextId++, .therapistId = t, .weekday = day, .startTime = {13, 30}, .endTime = {db::TimeOfDay{end, 0}}, .officeId = 1});
            }
            for (int w = 0; w < kWeeks; w += 3) {
                TherapistShift s;
                s.id = nextId++, s.therapistId = t, s.officeId = 1;
                s.date = Timestamp::localMidnight(kToday.addDays(w * 7 + 5)), s.startTime = {9, 0}, s.endTime = {13, 0};
                shifts.push_back(s);
            }
            TherapistAbsence a;
            a.id = nextId++, a.therapistId = t, a.officeId = 1;
            const QDate from = kToday.addDays(pick(7, 70));
            a.startDate = Timestamp::localMidnight(from), a.endDate = Timestamp::localMidnight(from.addDays(pick(1, 5)));
            absences.push_back(a);
            // About 25 booked appointments a week.
            for (int day = 0; day < kWeeks * 7; ++day) {
                const QDate date = kToday.addDays(day);
                if (date.dayOfWeek() > 5) continue;
                for (int k = 0; k < 5; ++k) {
                    Appointment x;
                    x.id = nextId++, x.officeId = 1, x.patientId = 100 + pick(0, 400), x.therapistId = t;
                    x.start = at(date, pick(8, 16), pick(0, 3) * 15), x.end = x.start.addMicros(qint64(30) * 60'000'000);
                    x.status = u"planned"_qs, x.type = u"physiotherapie"_qs;
                    appointments.push_back(x);
                }
            }
            therapists.push_back(d);
        }
        TherapistMeeting meeting;
        meeting.id = nextId++, meeting.therapistId = 1, meeting.officeId = 1, meeting.weekday = 1;
        meeting.startTime = {12, 0}, meeting.endTime = {13, 0};
        await(db->appointmentDao().insertAll(appointments));
        await(db->therapistAbsenceDao().insertAll(absences));
        await(db->therapistWorkingHoursDao().insertAll(hours));
        await(db->therapistShiftDao().insertAll(shifts));
        await(db->therapistMeetingDao().insertAll({meeting}));
        for (int day = 0; day < kWeeks * 7 + 7; ++day) {
            const QDate d = kToday.addDays(day);
            if (d.dayOfWeek() <= 5) availability.push_back({at(d, 8), at(d, 12, 30)});
            if (d.dayOfWeek() == 2 || d.dayOfWeek() == 4) availability.push_back({at(d, 15), at(d, 18, 30)});
        }
    }

    QCoro::Task<std::vector<Appointment>> therapistAppointments(qint64 id, int weeks) const {
        const Timestamp now = Clock::now();
        return db->appointmentDao().getAppointmentsForTherapistWithinRange(id, now, now.addMicros(qint64(weeks) * 7 * 86'400'000'000));
    }
    QCoro::Task<TherapistSchedule> schedule(qint64 id) const {
        TherapistSchedule s;
        s.absences = co_await db->therapistAbsenceDao().getAllByParentId(id);
        s.workingHours = co_await db->therapistWorkingHoursDao().getAllByParentId(id);
        s.shifts = co_await db->therapistShiftDao().getAllByParentId(id);
        co_return s;
    }
};

void BM_PlannerSuggestAgainstSingleSearches(benchmark::State& state) {
    ScopedFixedClock clock(at(kToday, 7, 30));
    static Cache cache;
    HolidayServiceImpl holidays;
    AppointmentFinderPreviewServiceImpl finder(holidays);
    FixedAvailability parser;
    parser.ranges = cache.availability;
    ManualTimerSource timers;

    Treatment kg;
    kg.id = 1, kg.officeId = 1, kg.duration = 30, kg.therapyType = u"physiotherapie"_qs;
    PrescriptionWithDetails rx;
    rx.prescription.id = 1, rx.prescription.patientId = 1, rx.prescription.officeId = 1;
    rx.prescription.numberOfAppointments = 10, rx.prescription.therapyType = u"physiotherapie"_qs;
    rx.prescription.date = Timestamp::localMidnight(kToday.addDays(-3)), rx.prescription.createdAt = *rx.prescription.date;
    rx.treatments = {kg}, rx.treatmentCounts[1] = 10;
    Office office;
    office.id = 1, office.slotLength = 15, office.zip = u"80331"_qs;
    PatientWithDetails patient;
    patient.patient.id = 1, patient.patient.officeId = 1, patient.patient.firstName = u"Lena"_qs;

    const Cache* c = &cache;
    AddAppointmentViewModel::Dependencies deps{
        .therapists = given(cache.therapists),
        .office = given(std::optional<Office>(office)),
        .treatments = given(std::vector<Treatment>{kg}),
        .prescriptions = given(std::vector<PrescriptionWithDetails>{rx}),
        .invoices = given(std::vector<Invoice>{}),
        .finder = &finder,
        .patientAppointments =
            [c](qint64 id, int weeks) {
                const Timestamp from = Timestamp::localMidnight(kToday);
                return c->db->appointmentDao().getAppointmentsForPatientWithinRange(
                    id, from, from.addMicros(qint64(weeks) * 7 * 86'400'000'000));
            },
        .therapistAppointments = [c](qint64 id, int weeks) { return c->therapistAppointments(id, weeks); },
        .meetings = [c]() { return c->db->therapistMeetingDao().getAll(); },
        .therapistSchedule = [c](qint64 id) { return c->schedule(id); },
        .availabilityParser = &parser,
        .timers = &timers};
    AddAppointmentViewModel vm({.patient = patient, .prescription = rx, .initialShowWeeks = kWeeks}, std::move(deps));
    QCoreApplication::processEvents();
    for (const TherapistWithDetails& t : cache.therapists) vm.toggleTherapist(t.therapist, true);
    vm.selectAmount(AppointmentsAmount::tenTimes);
    vm.selectFrequency(AppointmentFrequency::weeklyOnce);
    vm.availabilityController()->setText(u"Mo-Fr 8-12:30 Uhr, Di und Do 15-18:30 Uhr"_qs);
    timers.advance(std::chrono::milliseconds(400));
    await(vm.updateSuggestions());
    if (vm.state().selectedTherapists().size() != std::size_t(kTherapists) || vm.state().suggestions().size() != 10) {
        state.SkipWithError("the planner did not suggest ten appointments with ten therapists");
        return;
    }

    const DateTimeRange window{Timestamp::localMidnight(kToday), Timestamp::localMidnight(kToday.addDays(kWeeks * 7 + 1))};
    double plannerTotal = 0, singleTotal = 0;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        await(vm.updateSuggestions());
        const auto t1 = std::chrono::steady_clock::now();
        std::size_t found = 0;
        const std::vector<TherapistMeeting> meetings = await(c->db->therapistMeetingDao().getAll());
        for (const TherapistWithDetails& t : cache.therapists) {
            const std::vector<Appointment> booked = await(c->therapistAppointments(*t.therapist.id, kWeeks));
            TherapistSchedule s = await(c->schedule(*t.therapist.id));
            FinderInput input{.amount = 1, .timesPerWeek = 1, .durationMinutes = 30, .window = window,
                              .patientAvailability = cache.availability, .absences = std::move(s.absences),
                              .workingHours = std::move(s.workingHours), .postalCode = office.zip, .slotMinutes = 15,
                              .meetings = meetings, .shifts = std::move(s.shifts)};
            for (const Appointment& a : booked) input.therapistBookedRanges.push_back({a.start, a.end});
            found += finder.getCalenderEntries(input).size();
        }
        const auto t2 = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(found);
        plannerTotal += std::chrono::duration<double, std::milli>(t1 - t0).count();
        singleTotal += std::chrono::duration<double, std::milli>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["planner_ms"] = plannerTotal / n;
    state.counters["single_searches_ms"] = singleTotal / n;
    state.counters["ratio"] = singleTotal > 0 ? plannerTotal / singleTotal : 0;
    vm.dispose();
}
BENCHMARK(BM_PlannerSuggestAgainstSingleSearches)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
