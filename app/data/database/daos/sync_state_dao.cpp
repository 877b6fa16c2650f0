/*
 * Stores when each table was last synchronised, as rows holding a table name and a time kept as
 * text. Reads and deletes go by table name rather than by id. There is no live filter in the
 * mapping: rows here are physically deleted, not flagged.
 */
#include "data/database/daos/sync_state_dao.h"

namespace halvex::db {

TableMapping<SyncState> SyncStateDao::tableMapping() {
    return {
        .table = u"sync_state"_qs,
        .toRow =
            [](const SyncState& s) {
                SqlRow r;
                // A state without an id is written with a null id rather than a made-up number.
                r.set(u"id"_qs, s.id ? QVariant::fromValue(*s.id) : QVariant());
                r.set(u"table_name"_qs, s.tableName);
                r.set(u"last_sync_at"_qs, s.lastSyncAt);
                return r;
            },
        .fromRow =
            [](const SqlRow& r) {
                // Both values are required; throwing here keeps a damaged row from passing as an
                // empty name or time.
                if (r.isNull(u"table_name") || r.isNull(u"last_sync_at"))
                    throw std::runtime_error("sync_state row without table_name or last_sync_at");
                return SyncState{.id = r.optInteger(u"id"),
                                 .tableName = r.text(u"table_name"),
                                 .lastSyncAt = r.text(u"last_sync_at")};
            },
    };
}

SyncStateDao::SyncStateDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

QCoro::Task<std::optional<SyncState>> SyncStateDao::getByTableName(const QString& key) const {
    // Should several rows share a name, the highest id wins: with ids 3 and 8, row 8 is returned.
    return querySingle(u"SELECT * FROM sync_state WHERE table_name = ?1 ORDER BY id DESC LIMIT 1"_qs, sqlArgs(key));
}

QCoro::Task<void> SyncStateDao::deleteByTableName(const QString& key) const {
    QString sql = u"DELETE FROM sync_state WHERE table_name = ?1"_qs;
    co_await executeWrite(std::move(sql), sqlArgs(key));
}

QCoro::Task<void> SyncStateDao::deleteAll() const {
    QString sql = u"DELETE FROM sync_state"_qs;
    co_await executeWrite(std::move(sql), {});
}

QCoro::Task<void> SyncStateDao::replaceForTable(const QString& key, const SyncState& state) const {
    // Copies: the write may outlive this access object.
    auto map = m_map;
    auto core = m_core;
    // The row is built before the work is handed over, so the lambda owns its data and needs
    // neither the caller's state nor this object.
    SqlRow row = map->toRow(state);
    const auto [deleted, inserted] = co_await core->run([key, row = std::move(row), map](SqliteConnection& c) {
        return inTransaction(c, [&] {
            const int d = c.execute(u"DELETE FROM sync_state WHERE table_name = ?1"_qs, sqlArgs(key));
            // The delete goes by key while the new row carries state.tableName, so both must name
            // the same table for one to replace the other.
            const qint64 id = c.insertOrReplace(map->table, row);
            return std::pair<int, qint64>(d, id);
        });
    });
    // Announced only after the work has finished, so listeners that query again find the new row.
    if (deleted > 0 || inserted != 0) core->announce(map->table);
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<SyncState>;
}  // namespace halvex::db
