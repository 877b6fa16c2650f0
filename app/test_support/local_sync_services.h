#pragma once

// The sync services over a fresh encrypted cache, with the tables registered as at start and a backend
// address nobody answers (unit tests that read and observe the cache only).
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "test_support/db_fixture.h"

namespace halvex::test {

struct LocalSyncServices : DatabaseFixture {
    InMemorySecureStorage storage;
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    SyncStateServiceImpl syncState{db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{client, lookup};
    UniversalAssociationService links{client, lookup};
    UniversalOneToManyService children{client, lookup};
    DisabledCrashReporter detailsCrash;
    UniversalDetailsService details{detailsCrash};

    LocalSyncServices() { registerSyncTables(entities, links, children, *db); }
};

}  // namespace halvex::test
