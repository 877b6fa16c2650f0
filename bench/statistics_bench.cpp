// The statistics screen over three years of a large practice in the encrypted cache: 50,000 appointments
// (with complaints), 10 therapists with rotating hours, shifts and absences, 8,000 patients, 12,000
// prescriptions, 20,000 invoices with their items and bank receipts, 500 waitlist entries. Measured:
// every figure of the screen computed once after one notification, against one SQL statement over the
// same cache that counts the appointments per week and status and sums the invoices per month (the
// floor: every row visited once inside the database engine, without the figures' rules).
// Measured on the shared build machine (under load) with the operations and finance figures, the chart
// asked for in words (appointments per therapist) and the catchment map's places: the figures 272 ms,
// the SQL pass 155 ms, ratio 1.75.
#include "core/clock.h"
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/database/database_core.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "ui/office/screens/statistics/statistics_view_model.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace halvex;
using namespace std::chrono_literals;

namespace {

// The row counts steer both the seeding loops and the wait loop of the benchmark, which lets go
// only once lists have reached bounds taken from them. Change a size here and both sides move
// together.
constexpr int kAppointments = 50000;
constexpr int kPatients = 8000;
constexpr int kPrescriptions = 12000;
constexpr int kInvoices = 20000;
constexpr int kWaitlist = 500;
constexpr int kTherapists = 10;
constexpr qint64 kOffice = 7;
// One minute in microseconds, the unit addMicros takes. It is qint64 because the 14 days added for
// a bank receipt come to about 1.2 × 10^12, far beyond an int.
constexpr qint64 kMinute = 60'000'000;
// The day every date in the data is counted from, and the day the fixed clock shows. With it the
// past, the last 30 days and the future hold the same rows whatever day the benchmark runs.
const QDate kToday(2026, 6, 17);
// Falls on a Saturday, 1,096 days before kToday. It is initialised from kToday and so has to stay
// below it.
const QDate kFirstDay = kToday.addYears(-3);

// Lets plain functions call the asynchronous database and view model: waitFor keeps an event loop
// turning until the task ends, so other pending events are handled meanwhile.
template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

// Opens the encrypted database file and brings its tables up through the app's own migrations, so
// that the rows go into the same schema the program uses. The key is fixed, as the file lives only
// in the benchmark's temporary directory.
std::unique_ptr<db::AppDatabase> openDb(const QString& path) {
    const QString key = QString(64, u'd');
    return await(db::AppDatabase::databaseBuilder(path)
                     .addMigrations(db::appMigrations())
                     .setConfigure([key](db::SqliteConnection& c) {
                         // The key comes first: setting the journal mode already reads the file,
                         // which cannot be done on an encrypted database before its key is known.
                         c.query(DatabaseKeyService::pragmaKeyStatement(key));
                         c.query(u"PRAGMA journal_mode=WAL;"_qs);
                     })
                     .build());
}

// One complaint drawing: a single flat line of eight points, each 0.01 to the right of the last.
// Seed 1 gives x from 0.212 to 0.282 at y 0.111. The largest values are about 0.858 and 0.859, so
// both coordinates stay between 0 and 1. The remainders by 50 and 70 repeat together after 350
// seeds, which spreads the patients over 350 places.
Json stroke(int seed) {
    Json points = Json::array();
    for (int i = 0; i < 8; ++i) points.push_back({{"x", 0.2 + (seed % 50) * 0.012 + i * 0.01}, {"y", 0.1 + (seed % 70) * 0.011}});
    // The extra array around the points makes strokes a list of lines, each a list of points; here
    // the outer list has one entry.
    return {{"strokes", Json::array({points})}};
}

// Fills the empty database with rows derived only from their index, without random numbers, so
// each run measures the same data. Ids start at 1, which is why references are written 1 + i %
// count: they land on 1 to count and always meet an existing row. Each table is gathered in a
// vector and handed over in one insertAll, after the tables its rows refer to.
void seed(db::AppDatabase& d) {
    Office office;
    office.id = kOffice, office.name = u"Physiotherapie am Schlossberg"_qs, office.zip = u"79098"_qs;
    await(d.officeDao().insertAll({office}));

    std::vector<Therapist> therapists;
    std::vector<TherapistWorkingHour> hours;
    std::vector<TherapistShift> shifts;
    std::vector<TherapistAbsence> absences;
    for (int i = 1; i <= kTherapists; ++i) {
        Therapist t;
        t.id = i, t.firstName = u"Therapeut"_qs, t.lastName = QString::number(i), t.officeId = kOffice, t.color = i % 10;
        // Therapists 3, 6 and 9 alternate between two weekly plans, counted from a Monday; the
        // other seven have one plan.
        if (i % 3 == 0) t.rotationWeeks = 2, t.rotationAnchorDate = Timestamp::localMidnight(QDate(2025, 1, 6));
        therapists.push_back(t);
        for (int week = 0; week < (i % 3 == 0 ? 2 : 1); ++week)
            for (int day = 0; day < 5; ++day) {
                TherapistWorkingHour h;
                h.therapistId = i, h.officeId = kOffice, h.weekday = day, h.weekIndex = week;
                // Week 0 runs 8:00–12:30 and 13:30–18:00, week 1 9:00–12:30 and 13:30–16:00. The
                // same object is pushed twice, with only the times changed between. In all 130
                // rows: 10 for each of seven therapists, 20 for each of the three rotating ones.
                h.startTime = {8 + week, 0}, h.endTime = {12, 30};
                hours.push_back(h);
                h.startTime = {13, 30}, h.endTime = {18 - week * 2, 0};
                hours.push_back(h);
            }
        // Shifts go on for three months past kToday, one month more than the appointments, so no
        // appointment day lies beyond the last shift. Leaving out weekends gives 848 shifts for
        // each therapist.
        for (QDate day = kFirstDay; day < kToday.addMonths(3); day = day.addDays(1)) {
            if (day.dayOfWeek() > 5) continue;
            TherapistShift s;
            s.therapistId = i, s.officeId = kOffice, s.date = Timestamp::localMidnight(day), s.startTime = {8, 0}, s.endTime = {16, 0};
            shifts.push_back(s);
        }
        for (int k = 0; k < 12; ++k) {
            TherapistAbsence a;
            // With k below 100 the ids of two therapists cannot meet: therapist 1 has 100 to 111,
            // therapist 2 200 to 211.
            a.id = i * 100 + k, a.therapistId = i, a.officeId = kOffice, a.reason = u"Urlaub"_qs;
            // An absence every 90 days, shifted by five days per therapist, so that one begins on
            // the day the previous therapist's ends. The last ends on day 1,045 and so before
            // kToday.
            a.startDate = Timestamp::localMidnight(kFirstDay.addDays(90 * k + i * 5));
            a.endDate = Timestamp::localMidnight(kFirstDay.addDays(90 * k + i * 5 + 5));
            absences.push_back(a);
        }
    }
    await(d.therapistDao().insertAll(therapists));
    await(d.therapistWorkingHoursDao().insertAll(hours));
    await(d.therapistShiftDao().insertAll(shifts));
    await(d.therapistAbsenceDao().insertAll(absences));

    std::vector<Patient> patients;
    std::vector<Complaint> complaints;
    // Two spellings of the same gender and a missing one are in the data on purpose of variety:
    // each of the five values falls to 1,600 patients.
    const QString genders[] = {u"female"_qs, u"male"_qs, u"weiblich"_qs, u"divers"_qs, QString()};
    for (int i = 1; i <= kPatients; ++i) {
        Patient p;
        p.id = i, p.officeId = kOffice, p.firstName = u"Vorname"_qs + QString::number(i), p.lastName = u"Nachname"_qs;
        // Birth years run from 1940 to 2019. The day stops at 28 so that the date is valid in
        // February too.
        p.gender = genders[i % 5], p.birthDate = Timestamp::localMidnight(QDate(1940 + i % 80, 1 + i % 12, 1 + i % 28));
        p.insuranceType = i % 4 ? u"law"_qs : u"private"_qs;
        if (i % 3) p.email = u"p"_qs + QString::number(i) + u"@example.org"_qs;
        patients.push_back(p);
        Complaint c;
        // One complaint per patient, under the patient's own id.
        c.id = i, c.patientId = i, c.officeId = kOffice, c.data = stroke(i);
        // The day before the first possible appointment, so every complaint is older than all
        // appointments.
        c.createdAt = Timestamp::localMidnight(kFirstDay.addDays(-1));
        complaints.push_back(c);
    }
    await(d.patientsDao().insertAll(patients));
    await(d.complaintDao().insertAll(complaints));

    std::vector<Prescription> prescriptions;
    for (int i = 1; i <= kPrescriptions; ++i) {
        Prescription r;
        r.id = i, r.officeId = kOffice, r.patientId = 1 + i % kPatients;
        // The remainder spreads the rows evenly over 1,100 days, which reach from kFirstDay to
        // three days after kToday.
        r.createdAt = Timestamp::localMidnight(kFirstDay.addDays(i % 1100)), r.date = r.createdAt, r.numberOfAppointments = 6;
        r.type = i % 10 == 0 ? u"orphan"_qs : u"statutory"_qs;
        prescriptions.push_back(r);
    }
    await(d.prescriptionDao().insertAll(prescriptions));

    std::vector<Appointment> appointments;
    // 1,157 days, from kFirstDay to two months after kToday, so that there are planned
    // appointments as well as past ones.
    const int days = int(kFirstDay.daysTo(kToday.addMonths(2)));
    for (int i = 1; i <= kAppointments; ++i) {
        Appointment a;
        a.id = i, a.officeId = kOffice, a.patientId = 1 + i % kPatients, a.therapistId = 1 + i % kTherapists;
        // Each prescription gets four or five of the 50,000 appointments, fewer than the six it
        // allows.
        a.prescriptionId = 1 + i % kPrescriptions;
        // Spreads the appointments in order of id, about 43 to a calendar day: number 25,000 falls
        // on day 578, which is 15 January 2025.
        QDate day = kFirstDay.addDays(qint64(i) * days / kAppointments);
        // Saturday moves on by two days and Sunday by one, both to Monday, which thus carries the
        // load of three days. This has to come before the status below, which compares the moved
        // day.
        if (day.dayOfWeek() > 5) day = day.addDays(8 - day.dayOfWeek());
        // Starts lie between 8:00 and 16:30, on the hour for even i and on the half hour for odd
        // i. Number 1 is at 9:30, number 2 at 10:00.
        a.start = Timestamp::localFromParts(day, QTime(8 + i % 9, (i % 2) * 30));
        a.end = a.start.addMicros(30 * kMinute);
        // Every 23rd appointment is cancelled, past or future, 2,173 in all. Of the rest, those on
        // kToday itself count as planned.
        a.status = i % 23 == 0 ? u"canceledByPatient"_qs : day < kToday ? u"completed"_qs : u"planned"_qs;
        appointments.push_back(a);
    }
    await(d.appointmentDao().insertAll(appointments));

    std::vector<Invoice> invoices;
    std::vector<InvoiceItem> items;
    std::vector<BankTransaction> receipts;
    for (int i = 1; i <= kInvoices; ++i) {
        Invoice inv;
        inv.id = i, inv.officeId = kOffice, inv.patientId = 1 + i % kPatients, inv.prescriptionId = 1 + i % kPrescriptions;
        inv.createdAt = Timestamp::localMidnight(kFirstDay.addDays(i % 1100)), inv.issuedAt = inv.createdAt;
        // Two of three invoices are paid. The totals run from 90.00 to 94.99, so the sums per
        // month are not just multiples of one price.
        inv.type = u"prescription"_qs, inv.status = i % 3 ? u"paid"_qs : u"issued"_qs, inv.totalCents = 9000 + i % 500;
        invoices.push_back(inv);
        InvoiceItem item;
        // 7 and 50,000 share no factor and there are fewer invoices than appointments, so no two
        // items bill the same appointment. Invoice 1 takes appointment 8; from invoice 7,143 on
        // the numbers wrap round, starting at 2.
        item.id = i, item.invoiceId = i, item.officeId = kOffice, item.appointmentId = 1 + (i * 7) % kAppointments;
        item.description = u"KG"_qs, item.quantity = 1, item.unitPriceCents = inv.totalCents, item.totalCents = inv.totalCents;
        item.createdAt = inv.createdAt;
        items.push_back(item);
        // The same condition as for the status paid above: exactly the paid invoices have a
        // receipt. Change one and the other must follow.
        if (i % 3) {
            BankTransaction b;
            b.id = i, b.officeId = kOffice, b.matchedInvoiceId = i, b.matchingStatus = u"matched"_qs;
            // The receipt holds whole euros with a fraction where the invoice holds cents. It is
            // booked 14 times 24 hours after the invoice, which gives the payment figures a known
            // duration.
            b.amount = double(inv.totalCents) / 100, b.bookingDate = inv.createdAt.addMicros(qint64(14) * 24 * 60 * kMinute);
            b.createdAt = b.bookingDate, b.updatedAt = b.bookingDate, b.externalId = u"tx"_qs + QString::number(i);
            b.currency = u"EUR"_qs, b.purpose = u"Rechnung"_qs, b.valueDate = b.bookingDate;
            receipts.push_back(b);
        }
    }
    await(d.invoiceDao().insertAll(invoices));
    await(d.invoiceItemDao().insertAll(items));
    await(d.bankTransactionDao().insertAll(receipts));

    std::vector<WaitlistEntry> waitlist;
    for (int i = 1; i <= kWaitlist; ++i) {
        WaitlistEntry w;
        // The product is taken before the remainder and reaches 6,500 at most, so the 500 entries
        // belong to 500 different patients. They were made one a day, the oldest 500 days back.
        w.id = i, w.officeId = kOffice, w.patientId = 1 + i * 13 % kPatients, w.createdAt = Timestamp::localMidnight(kToday.addDays(-i));
        w.durationDays = 60, w.urgency = i % 5 ? u"normal"_qs : u"high"_qs;
        waitlist.push_back(w);
    }
    await(d.waitlistEntryDao().insertAll(waitlist));
}

// Appointments per local week and status, invoice sums per local month, in one statement.
const QString kFloorSql = uR"(
SELECT 'a', strftime('%Y-%W', start / 1000, 'unixepoch', 'localtime') AS k, status, COUNT(*) FROM appointment
 WHERE deleted = 0 AND blocker = 0 GROUP BY k, status
UNION ALL
SELECT 'i', strftime('%Y-%m', created_at / 1000, 'unixepoch', 'localtime') AS k, NULL, SUM(total_cents) FROM invoice
 WHERE deleted = 0 GROUP BY k)"_qs;

// Seeding, wiring and loading happen once, outside the timed loop. Each pass then times the
// figures and the SQL statement one after the other with a timer of its own, as the library's time
// covers both together. Locals are destroyed in reverse order: the view model goes before the
// services it observes, and the database before its directory.
void BM_StatisticsFiguresVsSqlPass(benchmark::State& state) {
    // Set before anything asks for the time, so that figures such as those of the last 30 days are
    // reckoned from noon of kToday.
    ScopedFixedClock clock(Timestamp::localFromParts(kToday, QTime(12, 0)));
    QTemporaryDir dir;
    auto database = openDb(dir.filePath(u"bench.db"_qs));
    seed(*database);
    InMemorySecureStorage storage;
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    SyncStateServiceImpl syncState{database->syncStateDao()};
    // The services get a function that looks up the sync state, not the object itself; it refers
    // to the local above, which therefore has to outlive them.
    std::function<SyncStateService&()> lookup = [&]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{client, lookup};
    UniversalAssociationService links{client, lookup};
    UniversalOneToManyService children{client, lookup};
    // The three services were built without a database; this call hands it to them and so stands
    // before the observe calls below.
    registerSyncTables(entities, links, children, *database);
    DisabledCrashReporter crash;
    UniversalDetailsService details{crash};
    // The debounce is a setting of the whole process, so the old value is kept and put back after
    // loading. At zero, the combined streams need not sit out a pause while the data arrives.
    const auto savedWindow = UniversalDetailsService::combineDebounce();
    UniversalDetailsService::setCombineDebounce(0ms);
    AppointmentEventStore store;
    AppointmentServiceImpl appointments(entities, links, details, database->appointmentDao(), store);
    HolidayServiceImpl holidays;

    // The lists arrive as streams, most through the services, invoice items and the office
    // straight from their DAOs. Every permission is granted, so that no figure is left out for
    // want of one.
    StatisticsViewModel vm(StatisticsViewModel::Dependencies{
        .appointments = appointments.observeAppointmentsWithDetails(),
        .workingHours = children.observe<TherapistWorkingHour>(),
        .shifts = children.observe<TherapistShift>(),
        .absences = children.observe<TherapistAbsence>(),
        .invoices = entities.observe<Invoice>(),
        .bankTransactions = entities.observe<BankTransaction>(),
        .invoiceItems = database->invoiceItemDao().observeAll(),
        .patients = entities.observe<Patient>(),
        .office = database->officeDao().watchOffice(),
        .therapists = entities.observe<Therapist>(),
        .prescriptions = entities.observe<Prescription>(),
        .waitlistEntries = entities.observe<WaitlistEntry>(),
        .can = [](OfficePermission) { return true; },
        .permissionChanges = {},
        .messagingEnabled = {},
        .holidays = &holidays,
        .toast = nullptr,
        // The chart asked for in words: appointments per therapist, the custom chart's heaviest source.
        .callFunction = [](QString, Json) -> QCoro::Task<Json> {
            // A fixed answer in place of the backend's: whatever the prompt says, the chart is
            // always appointments per therapist as bars.
            co_return Json{{"spec", {{"source", "appointments"}, {"dimension", "therapist"}, {"chartType", "bar"}}}};
        }});
    // The streams deliver through the event loop, so it has to be turned until all lists are
    // there; otherwise the figures would be timed over half the data. There is no time limit, so
    // each bound must stay within reach of what seed writes. For appointments 45,000 are enough,
    // as 2,173 of the 50,000 are cancelled.
    while (vm.activeAppointments().size() < std::size_t(kAppointments * 0.9) || vm.invoiceItems().size() < kInvoices ||
           vm.waitlistEntries().size() < kWaitlist || vm.activeTherapists().size() < kTherapists || !vm.officeZip() ||
           vm.workingHours().empty() || vm.absences().empty() || vm.shifts().empty() || vm.prescriptions().empty() ||
           vm.bankTransactions().empty() || vm.patients().size() < kPatients)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    UniversalDetailsService::setCombineDebounce(savedWindow);
    vm.customChartPromptController()->setText(u"Termine je Therapeut"_qs);
    // Done before the timed loop, so that customChartData has a chart to compute and the request
    // for it is not measured.
    await(vm.generateCustomChartNow());

    double figuresNs = 0, sqlNs = 0;
    std::size_t weeks = 0, sqlRows = 0;
    for (auto _ : state) {
        // Each pass begins with a notification so that the figures are computed afresh; it is sent
        // before the timer starts and is not part of the time.
        vm.notifyListeners();
        QElapsedTimer t;
        t.start();
        // DoNotOptimize keeps the compiler from dropping a result nobody reads. The weekly points
        // below do without it, as their number is reported as a counter.
        benchmark::DoNotOptimize(vm.filteredPainAreas());
        benchmark::DoNotOptimize(vm.selectedPatientsForDirectEmail());
        benchmark::DoNotOptimize(vm.genderPatientCounts());
        benchmark::DoNotOptimize(vm.ageDistributionBars());
        weeks = vm.weeklyUtilizationPoints().size();
        benchmark::DoNotOptimize(vm.therapistUtilizations());
        benchmark::DoNotOptimize(vm.smallBusinessUsage());
        benchmark::DoNotOptimize(vm.appointmentStatusCounts());
        benchmark::DoNotOptimize(vm.peakHoursData());
        benchmark::DoNotOptimize(vm.prescriptionUtilization());
        benchmark::DoNotOptimize(vm.waitlistStatistics());
        benchmark::DoNotOptimize(vm.newPatientsPerMonth());
        benchmark::DoNotOptimize(vm.newPatientsLast30Days());
        benchmark::DoNotOptimize(vm.monthlyRevenue());
        benchmark::DoNotOptimize(vm.receivablesBreakdown());
        benchmark::DoNotOptimize(vm.openReceivables());
        benchmark::DoNotOptimize(vm.overdueReceivables());
        benchmark::DoNotOptimize(vm.paidLast30DaysCents());
        benchmark::DoNotOptimize(vm.averagePaymentDays());
        benchmark::DoNotOptimize(vm.paymentDurationBuckets());
        benchmark::DoNotOptimize(vm.customChartData());
        benchmark::DoNotOptimize(vm.patientHeatPoints());
        figuresNs += double(t.nsecsElapsed());

        t.restart();
        // Only the number of rows comes back, yet query has gathered them all by then. The time
        // includes the way to the database and back through await.
        sqlRows = await(database->core()->run([](db::SqliteConnection& c) { return c.query(kFloorSql).size(); }));
        sqlNs += double(t.nsecsElapsed());
    }
    // The counters are reported as they are set, so the sums are divided by the passes here. The
    // ratio needs no division, since both sums cover the same passes.
    const double n = double(state.iterations());
    state.counters["figures_ms"] = figuresNs / n / 1e6;
    state.counters["sql_ms"] = sqlNs / n / 1e6;
    state.counters["ratio"] = figuresNs / sqlNs;
    state.counters["appointments"] = double(vm.activeAppointments().size());
    state.counters["weeks"] = double(weeks);
    state.counters["sql_rows"] = double(sqlRows);
}

}  // namespace

// The fixed count keeps the library from calling the function again with more passes to find a
// suitable number, which would seed the whole database anew each time.
BENCHMARK(BM_StatisticsFiguresVsSqlPass)->Unit(benchmark::kMillisecond)->Iterations(10);
