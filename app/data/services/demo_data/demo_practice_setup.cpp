/*
 * Assembles, for one run, the services the demo seeder needs around a given client and database,
 * without the application's own registry. The services are locals of the coroutine and refer to
 * one another, so they live in its frame until the run ends and are destroyed in reverse order.
 * Data flows from the backend into the local tables first, and only then does the seeder work
 * through the registry. The client and database are held by reference and must outlive the
 * returned task.
 */
#include "data/services/demo_data/demo_practice_setup.h"

#include "data/billing/invoice_number_service.h"
#include "data/database/app_database.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/di/service_registry.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_context/app_context.h"
#include "data/services/backend/backend_client.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <stdexcept>

namespace halvex {

namespace {

// Loads one table after another and stops at the first that reports false. The exception reaches
// the caller at its co_await, so neither the remaining tables nor the seeder are started.
QCoro::Task<void> loadAll(BaseUniversalService& service) {
    for (const QString& table : service.tableNames())
        if (!co_await service.loadTable(table))
            throw std::runtime_error(("Tabelle " + table + " konnte nicht geladen werden.").toStdString());
}

}  // namespace

QCoro::Task<bool> seedDemoPractice(BackendClient& client, db::AppDatabase& database, DemoDataSeeder::Hooks hooks) {
    SyncStateServiceImpl syncState(database.syncStateDao());
    // The services get a way to look up the sync state instead of the object itself; the lambda
    // refers to the local above, which therefore has to be declared before them.
    auto lookup = [&syncState]() -> SyncStateService& { return syncState; };
    LocalOfficeService office(localOfficeId(database, client));
    UniversalEntityService entities(client, lookup);
    UniversalAssociationService associations(client, lookup, [&office]() -> OfficeService& { return office; });
    UniversalOneToManyService children(client, lookup);
    registerSyncTables(entities, associations, children, database);
    ComplaintServiceImpl complaints(entities, client, database.complaintDao());
    // The patients' locations from the backend's positions of their postal codes.
    DisabledCrashReporter quiet;
    // The details service keeps a pointer to its reporter, so the reporter must be declared first
    // to be destroyed last.
    UniversalDetailsService details(quiet);
    PatientServiceImpl patients(entities, details, client, [&office]() -> OfficeService& { return office; });
    InvoiceNumberService numbers(client);

    ServiceRegistry registry;
    // The explicit template argument names the interface; without it the type would be deduced as
    // LocalOfficeService.
    registry.registerReference<OfficeService>(office);
    registry.registerReference(entities);
    registry.registerReference(associations);
    registry.registerReference(children);
    registry.registerReference<ComplaintService>(complaints);
    registry.registerReference<PatientService>(patients);
    registry.registerReference(numbers);
    registry.registerReference(database.officeDao());
    registry.registerReference(database.therapistTreatmentDao());
    registry.registerReference(database.prescriptionTreatmentDao());
    registry.registerReference(database.appointmentTreatmentDao());

    co_await loadAll(entities);
    co_await loadAll(associations);
    co_await loadAll(children);
    DemoDataSeeder seeder(registry, InsuranceScope::both, std::move(hooks));
    co_await seeder.seed();
    // The count is read only after seed() has finished; an exception from it skips this line and
    // ends the task as failed.
    co_return seeder.failedWrites() == 0;
}

}  // namespace halvex
