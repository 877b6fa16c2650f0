/*
 * Runs reads and writes through the shared database core as coroutines and tells the core which
 * table or rows a write changed. Writes announce after the awaited call has returned, so a
 * statement that throws announces nothing. The observing loop reruns its query as long as its
 * shared control block is marked dirty, and passes results or failures to a delivery callback.
 */
#include "data/database/dao.h"

namespace halvex::db::detail {

// Call this only inside a catch handler: the bare throw rethrows the exception being handled, and
// without one the program terminates. Once the inner handlers are left, current_exception refers
// to the caller's exception again.
StreamError observeFailure(const QString& table) {
    QString message = u"unknown error"_qs;
    try {
        throw;
    } catch (const std::exception& e) {
        message = QString::fromUtf8(e.what());
    } catch (...) {
    }
    debugLog(u"❌ Observing query on "_qs + table + u" failed: "_qs + message);
    return StreamError{message, std::current_exception()};
}

QCoro::Task<void> runObserved(std::shared_ptr<DatabaseCore> core, BoxedQuery query, BoxedDelivery deliver,
                              std::shared_ptr<ObserveControl> ctl, QString table) {
    do {
        // Cleared before the query starts, so a mark set while it is suspended survives and causes
        // another round. Clearing it afterwards would lose that change.
        ctl->dirty = false;
        std::shared_ptr<void> result;
        std::optional<StreamError> failure;
        try {
            result = co_await core->run(query);
        } catch (...) {
            failure = observeFailure(table);
        }
        // Only the first failure after a result is told; a later result clears it.
        const StreamError* told = failure && !ctl->failing ? &*failure : nullptr;
        // For the outcomes fail, fail, success, fail, the first and last failures are told; the
        // second reaches deliver with neither result nor error. The error pointer refers to a
        // local of this round, so it is valid only during the call. A false return ends the loop
        // even if dirty is set.
        if (!deliver(std::move(result), told)) break;
        ctl->failing = bool(failure);
    } while (ctl->dirty);
    ctl->running = false;
}

}  // namespace halvex::db::detail

namespace halvex::db {

QCoro::Task<std::vector<qint64>> TableDao::getAllIds() const {
    QString sql = u"SELECT id FROM "_qs + m_table + u" WHERE id IS NOT NULL"_qs;
    co_return co_await m_core->run([sql](SqliteConnection& c) {
        std::vector<qint64> ids;
        const auto rows = c.query(sql);
        ids.reserve(rows.size());
        for (const auto& r : rows) ids.push_back(r.integer(u"id"));
        return ids;
    });
}

QCoro::Task<void> TableDao::deleteById(qint64 id) const {
    QString sql = u"DELETE FROM "_qs + m_table + u" WHERE id = ?1"_qs;
    // The parentheses matter: they make one element holding id, whereas braces would make a list
    // of 1 and id.
    co_await executeWrite(std::move(sql), sqlArgs(id), std::vector<qint64>(1, id));
}

QCoro::Task<void> TableDao::deleteByIds(const std::vector<qint64>& ids) const {
    SqlParams params;
    QString sql = u"DELETE FROM "_qs + m_table + u" WHERE id IN ("_qs + idPlaceholders(ids, params) + u')';
    co_await executeWrite(std::move(sql), std::move(params), ids);
}

QCoro::Task<int> TableDao::executeWrite(QString sql, SqlParams params, std::optional<std::vector<qint64>> ids) const {
    // Only copies are used after the suspension: the access object may be gone by then.
    auto core = m_core;
    const QString ownTable = m_table;
    const int changed = co_await core->run([sql, params](SqliteConnection& c) { return c.execute(sql, params); });
    if (changed > 0) {
        // The table comes from the statement, since it may differ from this object's own. Row ids
        // are announced only if they were given and the names match, ignoring case; otherwise the
        // whole table is announced. The ids are passed on as given, including those that matched
        // no row.
        const QString table = writtenTable(sql);
        if (!table.isEmpty() && ids && table.compare(ownTable, Qt::CaseInsensitive) == 0)
            core->announceRows(table, std::move(*ids));
        else if (!table.isEmpty())
            core->announce(table);
    }
    co_return changed;
}

QCoro::Task<void> TableDao::writeRow(SqlRow row) const {
    auto core = m_core;
    const QString table = m_table;
    const qint64 rowId =
        co_await core->run([table, row = std::move(row)](SqliteConnection& c) { return c.insertOrReplace(table, row); });
    if (rowId != 0) core->announceRows(table, std::vector<qint64>(1, rowId));
}

}  // namespace halvex::db
