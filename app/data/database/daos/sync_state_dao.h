#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/sync_state.h"

namespace halvex::db {

class SyncStateDao : public BaseEntityDao<SyncState> {
public:
    explicit SyncStateDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<SyncState> tableMapping();

    QCoro::Task<std::optional<SyncState>> getByTableName(const QString& key) const;
    QCoro::Task<void> deleteByTableName(const QString& key) const;
    QCoro::Task<void> deleteAll() const;
    // Deletes the key's rows and inserts the state, in one transaction (joining an open one).
    QCoro::Task<void> replaceForTable(const QString& key, const SyncState& state) const;
};

}  // namespace halvex::db
