/*
 * Reads and writes one sync time per table name through the DAO and turns every std::exception
 * into a log line. A reader gets no value for a missing row, unreadable text or a failed query
 * alike, and a writer is not told that its change was lost.
 */
#include "data/services/sync_state/sync_state_service.h"

#include "core/debug_log.h"
#include "data/database/daos/sync_state_dao.h"

namespace halvex {

namespace {
QString errorText(const std::exception& e) { return QString::fromUtf8(e.what()); }
}  // namespace

QCoro::Task<std::optional<Timestamp>> SyncStateServiceImpl::getLastSync(QString table) {
    try {
        const auto row = co_await m_dao.getByTableName(table);
        if (!row) co_return std::nullopt;
        const auto t = Timestamp::parseIso(row->lastSyncAt);
        // Unreadable text counts as no earlier sync and is not logged, unlike an exception.
        if (!t) co_return std::nullopt;
        co_return t->toUtc();
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to read sync state for "_qs + table + u": "_qs + errorText(e));
        co_return std::nullopt;
    }
}

QCoro::Task<void> SyncStateServiceImpl::setLastSync(QString table, Timestamp time) {
    try {
        // Stored as UTC text whatever zone the given time has. The id stays empty because the
        // table name is the key here.
        co_await m_dao.replaceForTable(
            table, SyncState{.id = std::nullopt, .tableName = table, .lastSyncAt = time.toIsoUtc()});
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to persist sync state for "_qs + table + u": "_qs + errorText(e));
    }
}

QCoro::Task<void> SyncStateServiceImpl::clearForTable(QString table) {
    try {
        co_await m_dao.deleteByTableName(table);
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to clear sync state for "_qs + table + u": "_qs + errorText(e));
    }
}

QCoro::Task<void> SyncStateServiceImpl::clear() {
    try {
        co_await m_dao.deleteAll();
    } catch (const std::exception& e) {
        debugLog(u"❌ Failed to clear sync state: "_qs + errorText(e));
    }
}

}  // namespace halvex
