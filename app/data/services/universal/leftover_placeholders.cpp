#include "data/services/universal/leftover_placeholders.h"

#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/base_universal_service.h"

namespace halvex {

QCoro::Task<void> removeLeftoverPlaceholders(std::vector<BaseUniversalService*> services, SyncStateService& syncState) {
    for (BaseUniversalService* service : services) {
        const QStringList tables = co_await service->removeLeftoverPlaceholders();
        for (const QString& table : tables) co_await syncState.clearForTable(table);
    }
}

}  // namespace halvex
