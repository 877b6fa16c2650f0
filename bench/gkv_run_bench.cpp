// One statutory billing run from the encrypted cache: the billable list of 1,000 ready prescriptions
// (ten completed appointments each, with treatment links, treatments, tariffs, patients and insurers)
// and the file of one run over all of them, against reading the same rows from the cache alone.
// Measured on the shared build machine (load about 5): read 86 ms, run 180 ms (the reads included),
// ratio 2.1; the file is 1.6 MB.
#include "data/database/app_database.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/gkv_billing_run_dao.h"
#include "data/database/daos/gkv_tariff_dao.h"
#include "data/database/daos/health_insurer_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/backend_client.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/office/office_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTime>

#include <benchmark/benchmark.h>
#include <qcoro/qcorotask.h>

using namespace halvex;

namespace {

constexpr int kPrescriptions = 1000;
constexpr int kSessions = 10;
constexpr int kTreatments = 20;
constexpr int kInsurers = 50;

template <typename T>
T await(QCoro::Task<T>&& t) {
    return QCoro::waitFor(std::move(t));
}
void await(QCoro::Task<void>&& t) { QCoro::waitFor(std::move(t)); }

std::unique_ptr<db::AppDatabase> openDb(const QString& path) {
    const QString key = QString(64, u'd');
    return await(db::AppDatabase::databaseBuilder(path)
                     .addMigrations(db::appMigrations())
                     .setConfigure([key](db::SqliteConnection& c) {
                         c.query(DatabaseKeyService::pragmaKeyStatement(key));
                         c.query(u"PRAGMA journal_mode=WAL;"_qs);
                     })
                     .build());
}

struct OneOffice final : OfficeService {
    QCoro::Task<qint64> getOfficeId() override { co_return 7; }
    QCoro::Task<std::optional<Office>> getOffice() override {
        Office o;
        o.id = 7, o.ik = u"260326822"_qs;
        co_return o;
    }
};

void seed(db::AppDatabase& d) {
    std::vector<HealthInsurer> insurers;
    for (int i = 1; i <= kInsurers; ++i)
        insurers.push_back(HealthInsurer{.id = i, .officeId = 7, .name = u"Kasse %1"_qs.arg(i),
                                         .ik = QString::number(100000000 + i)});
    await(d.healthInsurerDao().insertAll(insurers));
    std::vector<Treatment> treatments;
    std::vector<GkvTariff> tariffs;
    for (int i = 1; i <= kTreatments; ++i) {
        const QString number = u"X%1"_qs.arg(500 + i, 4, 10, QChar(u'0'));
        treatments.push_back(Treatment{.id = i, .name = u"Heilmittel %1"_qs.arg(i), .duration = 20, .officeId = 7,
                                       .priceCents = 2000 + i, .positionNumber = number});
        tariffs.push_back(GkvTariff{.id = i, .officeId = 7, .positionNumber = number, .priceCents = 2100 + i});
        tariffs.push_back(GkvTariff{.id = 100 + i, .officeId = 7, .positionNumber = number,
                                    .insurerIk = QString::number(100000001), .priceCents = 2200 + i});
    }
    await(d.treatmentDao().insertAll(treatments));
    await(d.gkvTariffDao().insertAll(tariffs));
    std::vector<Patient> patients;
    std::vector<Prescription> prescriptions;
    std::vector<Appointment> appointments;
    std::vector<AppointmentTreatment> links;
    for (int i = 1; i <= kPrescriptions; ++i) {
        patients.push_back(Patient{.id = i, .firstName = u"Vorname"_qs, .lastName = u"Nachname %1"_qs.arg(i),
                                   .birthDate = Timestamp::localMidnight(QDate(1950 + i % 50, 1 + i % 12, 1 + i % 28)),
                                   .officeId = 7, .insuranceNumber = u"A%1"_qs.arg(i, 9, 10, QChar(u'0')), .insurerId = 1});
        prescriptions.push_back(Prescription{.id = i,
                                             .createdAt = Timestamp::localMidnight(QDate(2025, 1, 1)),
                                             .date = Timestamp::localMidnight(QDate(2025, 1, 2)),
                                             .patientId = i,
                                             .officeId = 7,
                                             .numberOfAppointments = kSessions,
                                             .insuredType = u"law"_qs,
                                             .doctorBsnr = u"123456700"_qs,
                                             .doctorLanr = u"987654321"_qs,
                                             .icd10Code = u"M54.5"_qs,
                                             .coPaymentStatus = u"exempt"_qs});
        for (int k = 0; k < kSessions; ++k) {
            const qint64 id = qint64(i) * 100 + k;
            const Timestamp start = Timestamp::localFromParts(QDate(2025, 1, 6).addDays(k * 2), QTime(8 + k % 9, 0));
            appointments.push_back(Appointment{.id = id, .patientId = i, .therapistId = 1, .prescriptionId = i,
                                               .officeId = 7, .start = start, .end = start.addMicros(20LL * 60'000'000),
                                               .status = u"completed"_qs});
            links.push_back(AppointmentTreatment{.id = id, .officeId = 7, .appointmentId = id,
                                                 .treatmentId = 1 + (i + k) % kTreatments});
        }
    }
    await(d.patientsDao().insertAll(patients));
    await(d.prescriptionDao().insertAll(prescriptions));
    await(d.appointmentDao().insertAll(appointments));
    await(d.appointmentTreatmentDao().insertAll(links));
}

// The billable list and one run's file, against the eight reads of the same rows.
void BM_GkvRunVsCacheRead(benchmark::State& state) {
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
    OneOffice office;
    GkvBillingServiceImpl service(entities, office, database->appointmentTreatmentDao());

    double runNs = 0, readNs = 0;
    std::size_t ready = 0, bytes = 0;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        benchmark::DoNotOptimize(await(entities.getAll<Prescription>()));
        benchmark::DoNotOptimize(await(entities.getAll<Appointment>()));
        benchmark::DoNotOptimize(await(database->appointmentTreatmentDao().getAll()));
        benchmark::DoNotOptimize(await(entities.getAll<Treatment>()));
        benchmark::DoNotOptimize(await(entities.getAll<GkvTariff>()));
        benchmark::DoNotOptimize(await(entities.getAll<Patient>()));
        benchmark::DoNotOptimize(await(entities.getAll<HealthInsurer>()));
        benchmark::DoNotOptimize(await(entities.getAll<GkvBillingRun>()));
        readNs += double(t.nsecsElapsed());

        t.restart();
        const auto billable = await(service.computeBillable());
        const QByteArray file = GkvBilling::exportCsvBytes(GkvBilling::buildExportCsv(billable, u"260326822"_qs));
        runNs += double(t.nsecsElapsed());
        ready = std::size_t(std::count_if(billable.begin(), billable.end(), [](const auto& b) { return b.isReady(); }));
        bytes = std::size_t(file.size());
    }
    const double n = double(state.iterations());
    state.counters["read_ms"] = readNs / n / 1e6;
    state.counters["run_ms"] = runNs / n / 1e6;
    state.counters["ratio"] = runNs / readNs;
    state.counters["ready"] = double(ready);
    state.counters["file_kb"] = double(bytes) / 1024.0;
}

}  // namespace

BENCHMARK(BM_GkvRunVsCacheRead)->Unit(benchmark::kMillisecond)->Iterations(5);
