/*
 * Writes a sync watermark as a JSON row; an unset id becomes null, not a missing key.
 */
#include "data/entities/db/sync_state.h"

namespace halvex {

Json SyncState::toJson() const {
    Json j = Json::object();
    j["id"] = id ? Json(*id) : Json(nullptr);
    j["table_name"] = tableName.toStdString();
    j["last_sync_at"] = lastSyncAt.toStdString();
    return j;
}

}  // namespace halvex
