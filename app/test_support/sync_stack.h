#pragma once

// The sync services of one device over its encrypted cache, wired as the registry wires them, with one
// quick attempt per write and realtime batches on the given timers (integration tests).
#include "core/timer_source.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/app_context/app_context.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

#include <functional>

namespace halvex::test {

struct SyncStack {
    BackendClient& backend;
    db::AppDatabase& database;
    SyncStateServiceImpl syncState{database.syncStateDao()};
    SyncProgressService progress;
    LocalOfficeService office;
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{backend, lookup};
    UniversalAssociationService links{backend, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{backend, lookup};
    ImportModeServiceImpl importMode;

    SyncStack(BackendClient& client, db::AppDatabase& db, TimerSource& timers)
        : backend(client),
          database(db),
          office(localOfficeId(db, client), client, db.officeDao(), timers),
          importMode(client, timers) {
        registerSyncTables(entities, links, children, database);
        for (BaseUniversalService* s : std::initializer_list<BaseUniversalService*>{&entities, &links, &children}) {
            s->setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
            s->setRealtimeTiming({}, timers);
        }
    }

    // The orchestrator's dependencies on these services; the optional ones stay for the caller to set.
    SubscriptionServiceServiceImpl::Dependencies orchestratorDependencies() {
        return {.backend = backend,
                .database = database,
                .syncState = syncState,
                .progress = progress,
                .entities = entities,
                .associations = links,
                .children = children,
                .importMode = importMode,
                .office = office};
    }
};

}  // namespace halvex::test
