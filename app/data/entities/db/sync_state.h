#pragma once

#include "data/entities/db/base_entity.h"

#include <QString>

#include <optional>

namespace halvex {

// The watermark of one sync key: a backend table name or a marker of the sync engine.
struct SyncState {
    std::optional<qint64> id;
    QString tableName;
    QString lastSyncAt;  // ISO-8601 in UTC

    Json toJson() const;
};

}  // namespace halvex
