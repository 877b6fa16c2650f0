// The shared appointment read model over 50,000 appointments: the time from one changed appointment
// to the re-emitted joined list, against the time to read the 50,000 rows alone.
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/appointments/appointment_details_join.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace halvex;
using namespace std::chrono_literals;

namespace {

// Measures how long an observer waits for the joined list after one appointment is written, next
// to a plain read of the table. The benchmark seeds a temporary encrypted database, builds the
// services over it and subscribes once. Each iteration then reads the table, changes one row and
// runs the event loop until the next emission. Both parts are summed with their own timers and
// reported as averages and a ratio, and afterwards the join and a copy of its result are timed
// apart.
constexpr int kAppointments = 50000;
// Gives 20 appointments per patient and, with 20 therapists, 2,500 per therapist.
constexpr int kPatients = 2500;
constexpr int kTherapists = 20;

// waitFor runs an event loop until the task is done, so queued work, emissions included, can be
// delivered while a caller waits here.
template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

std::unique_ptr<db::AppDatabase> openDb(const QString& path) {
    const QString key = QString(64, u'c');
    return await(db::AppDatabase::databaseBuilder(path)
                     .addMigrations(db::appMigrations())
                     .setConfigure([key](db::SqliteConnection& c) {
                         // The key has to come first: an encrypted database cannot be read or
                         // switched to WAL before it is set.
                         c.query(DatabaseKeyService::pragmaKeyStatement(key));
                         c.query(u"PRAGMA journal_mode=WAL;"_qs);
                     })
                     .build());
}

// Derives the row from the id alone, so the loop can rebuild a seeded row and change just its
// note. Id 50 gives patient 51, therapist 11 and 2 January 2025 at 08:00.
Appointment appointment(qint64 id) {
    Appointment a;
    a.id = id;
    // The remainder runs from 0 to 2499, so adding 1 matches the seeded patient ids, which start
    // at 1. The therapist works the same way.
    a.patientId = 1 + id % kPatients;
    a.therapistId = 1 + id % kTherapists;
    a.officeId = 7;
    // Integer division puts 40 consecutive ids on a day, so id 50000 falls 1,250 days after the
    // first date.
    const QDate day = QDate(2025, 1, 1).addDays(id / 40);
    a.start = Timestamp::localFromParts(day, QTime(8 + int(id % 10), 0));
    a.end = Timestamp::fromMicros(a.start.micros() + 30 * 60'000'000LL, false);
    a.status = id % 17 == 0 ? u"canceledByPatient"_qs : u"planned"_qs;
    return a;
}

// Writes the office, therapists and patients before the complaints and appointments that carry
// their ids.
void seed(db::AppDatabase& d) {
    Office office;
    office.id = 7, office.name = u"Praxis"_qs;
    await(d.officeDao().insertAll({office}));
    std::vector<Therapist> therapists;
    for (int i = 1; i <= kTherapists; ++i) {
        Therapist t;
        t.id = i, t.firstName = u"T"_qs, t.lastName = QString::number(i), t.officeId = 7;
        therapists.push_back(t);
    }
    await(d.therapistDao().insertAll(therapists));
    std::vector<Patient> patients;
    std::vector<Complaint> complaints;
    for (int i = 1; i <= kPatients; ++i) {
        Patient p;
        p.id = i, p.officeId = 7, p.firstName = u"Vorname"_qs, p.lastName = QString::number(i);
        p.email = u"p"_qs + QString::number(i) + u"@example.org"_qs;
        patients.push_back(p);
        // Odd ids only, so half of the patients have a complaint and the join meets both cases.
        if (i % 2)
            complaints.push_back(Complaint{
                .id = i, .patientId = i, .officeId = 7, .createdAt = Timestamp::localMidnight(QDate(2025, 1, 1))});
    }
    await(d.patientsDao().insertAll(patients));
    await(d.complaintDao().insertAll(complaints));
    std::vector<Appointment> appointments;
    for (int i = 1; i <= kAppointments; ++i) appointments.push_back(appointment(i));
    await(d.appointmentDao().insertAll(appointments));
}

void BM_AppointmentReadModelReemitVsRead(benchmark::State& state) {
    // Declared before the database so that it is destroyed after it: the folder is removed once
    // the database object is gone.
    QTemporaryDir dir;
    auto database = openDb(dir.filePath(u"bench.db"_qs));
    seed(*database);
    InMemorySecureStorage storage;
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    SyncStateServiceImpl syncState{database->syncStateDao()};
    std::function<SyncStateService&()> lookup = [&]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{client, lookup};
    UniversalAssociationService links{client, lookup};
    UniversalOneToManyService children{client, lookup};
    registerSyncTables(entities, links, children, *database);
    DisabledCrashReporter crash;
    UniversalDetailsService details{crash};
    // The throttle window is a pause by design, not work: measured without it.
    const auto savedWindow = UniversalDetailsService::combineDebounce();
    // The window is static and applies to the whole process, so the previous value is put back
    // after the loop.
    UniversalDetailsService::setCombineDebounce(0ms);
    AppointmentEventStore store;
    AppointmentServiceImpl service(entities, links, details, database->appointmentDao(), store);

    int emissions = 0;
    std::size_t size = 0;
    auto sub = service.observeAppointmentsWithDetails().listen([&](const auto& list) {
        ++emissions;
        size = list.size();
    });
    // Waits for at least the given number of emissions, so one that has already arrived ends the
    // wait at once.
    auto waitFor = [&](int count) {
        while (emissions < count) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    };
    // Takes the initial list out of the way, so the first iteration does not count it as the
    // answer to its change.
    waitFor(1);

    double reemitNs = 0, readNs = 0;
    qint64 round = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        auto rows = await(database->appointmentDao().getAll());
        readNs += double(t.nsecsElapsed());
        benchmark::DoNotOptimize(rows);

        // 7919 shares no factor with 50,000, so the rounds hit different rows spread over the
        // table: round 1 changes id 7920, round 7 id 5434. Adding 1 after the remainder keeps the
        // id between 1 and 50,000.
        Appointment changed = appointment(1 + (++round * 7919) % kAppointments);
        // Makes the row differ from the stored one in each round.
        changed.note = u"Runde "_qs + QString::number(round);
        // Read before the write, because the emission may already arrive while the write is
        // awaited. Counting afterwards could wait for one emission too many.
        const int before = emissions;
        t.restart();
        await(database->appointmentDao().insertOrUpdate(changed));
        waitFor(before + 1);
        // Covers the write itself as well as everything up to the delivery of the new list.
        reemitNs += double(t.nsecsElapsed());
    }
    UniversalDetailsService::setCombineDebounce(savedWindow);

    // Where the time goes: the join alone and one copy of the joined list.
    const auto appointments = await(database->appointmentDao().getAll());
    const auto therapists = await(database->therapistDao().getAll());
    const auto patients = await(database->patientsDao().getAll());
    const auto complaints = await(database->complaintDao().getAll());
    const auto offices = await(database->officeDao().getAll());
    // The seed writes no rows of these kinds, so empty lists match what the database holds.
    const std::vector<AppointmentTreatment> noLinks;
    const std::vector<Treatment> noTreatments;
    const std::vector<OfficeDocument> noDocuments;
    const std::vector<PatientSignature> noSignatures;
    const std::vector<Prescription> noPrescriptions;
    const std::vector<Room> noRooms;
    const std::vector<SentEmail> noMails;
    QElapsedTimer t;
    t.start();
    auto joined = joinAppointmentsWithDetails({appointments, therapists, patients, noLinks, noTreatments, complaints,
                                               noDocuments, noSignatures, noPrescriptions, noRooms, offices, noMails});
    state.counters["join_ms"] = double(t.nsecsElapsed()) / 1e6;
    t.restart();
    auto copy = joined;
    state.counters["copy_ms"] = double(t.nsecsElapsed()) / 1e6;
    benchmark::DoNotOptimize(copy);
    const double n = double(state.iterations());
    state.counters["read_ms"] = readNs / n / 1e6;
    state.counters["reemit_ms"] = reemitNs / n / 1e6;
    // Both sums cover the same number of rounds, so no division by the iterations is needed.
    state.counters["ratio"] = reemitNs / readNs;
    // The length of the last emitted list, not of the one joined separately above.
    state.counters["joined"] = double(size);
    state.counters["events"] = double(store.size());
}

}  // namespace

// A fixed count keeps the library from calling the function repeatedly to find one, which would
// seed the database anew each time. The time it reports spans the read and the re-emission
// together; the counters separate them.
BENCHMARK(BM_AppointmentReadModelReemitVsRead)->Unit(benchmark::kMillisecond)->Iterations(10);
