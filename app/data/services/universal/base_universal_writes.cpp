// The write path's parts of BaseUniversalService that are not templates: placeholder ids and the
// placeholders in flight or left over by an earlier run, refused replacements, and the cache repair
// after a foreign-key violation.
#include "data/services/universal/base_universal_service.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "core/exception_text.h"
#include "data/database/database_core.h"
#include "data/database/sqlite_connection.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/sync_state/sync_state_service.h"

#include <QPointer>
#include <QRegularExpression>

#include <algorithm>

namespace halvex {

QString BaseUniversalService::describeError(std::exception_ptr error) { return exceptionText(error); }

// Rethrowing is the way to look into an exception_ptr. A null pointer, another exception type or
// another hint all give false, and nothing escapes.
bool BaseUniversalService::childrenChangedElsewhere(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        return e.hint == u"children_changed"_qs;
    } catch (...) {
    }
    return false;
}

// Turns the backend's hint into the result the caller can act on. Whatever carries none of the
// three hints, a null error included, counts as Failed.
UpdateResult BaseUniversalService::childRowsRefusal(std::exception_ptr error) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        if (e.hint == u"children_changed"_qs) return UpdateResult::Changed;
        if (e.hint == u"parent_deleted"_qs) return UpdateResult::Gone;
        if (e.hint == u"times_overlap"_qs) return UpdateResult::Overlapping;
    } catch (...) {
    }
    return UpdateResult::Failed;
}

// Reserves count ids running downward from the returned base. At 1000 ms a count of 3 returns
// -1000 and reserves down to -1002; a second call in the same millisecond sees -1000 >= -1002 and
// returns -1003. A clock set back is caught by the same comparison.
qint64 BaseUniversalService::nextPlaceholderBase(int count) {
    qint64 base = -Clock::now().millisFloor();
    // Two writes within one millisecond must not share a placeholder.
    if (m_lastPlaceholder != 0 && base >= m_lastPlaceholder) base = m_lastPlaceholder - 1;
    // A count of 0 or less still uses up the base itself, so the next call cannot return it again.
    m_lastPlaceholder = base - std::max(0, count - 1);
    return base;
}

// Finds the table whose cached rows are out of step, which is the referenced table and not the
// written one. It prefers the name in the details and otherwise takes the constraint's name apart;
// when that leaves doubt it returns nothing, and no repair runs.
std::optional<QString> BaseUniversalService::foreignKeyViolationTable(std::exception_ptr error) const {
    std::optional<BackendException> backend;
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        backend = e;
    } catch (...) {
    }
    if (!backend || backend->code != u"23503") return std::nullopt;
    static const QRegularExpression inDetails(u"table \"([^\"]+)\""_qs);
    if (const auto m = inDetails.match(backend->details.value_or(QString())); m.hasMatch()) return m.captured(1);
    static const QRegularExpression constraint(u"foreign key constraint \"([^\"]+)\""_qs);
    const auto m = constraint.match(backend->message);
    if (!m.hasMatch()) return std::nullopt;
    // A constraint is named <written table>_<column>_fkey; the written table may hold underscores, so
    // take the one the message names, else the longest known table the name starts with.
    const QString name = m.captured(1);
    if (!name.endsWith(u"_fkey"_qs)) return std::nullopt;
    QStringList tables = syncedTableNames();
    tables += tableNames();
    static const QRegularExpression onTable(u"on table \"([^\"]+)\""_qs);
    QString written;
    if (const auto w = onTable.match(backend->message); w.hasMatch() && name.startsWith(w.captured(1) + u'_'))
        written = w.captured(1);
    else
        for (const QString& t : tables)
            if (name.startsWith(t + u'_') && t.size() > written.size()) written = t;
    // Takes off the underscore after the table and the five characters of "_fkey". For
    // appointment_treatment_treatment_id_fkey that is 39 - 21 - 1 - 5 = 12, the length of
    // treatment_id; the shorter match appointment would have given a wrong column.
    const qsizetype columnLength = name.size() - written.size() - 1 - 5;
    if (written.isEmpty() || columnLength <= 0) return std::nullopt;
    const QString column = name.sliced(written.size() + 1, columnLength);
    // Columns whose name does not lead to their table are looked up first; the rule below covers
    // the rest, as treatment_id gives treatment.
    if (auto target = irregularForeignKeyTarget(written, column)) return target;
    if (!column.endsWith(u"_id"_qs)) return std::nullopt;
    const QString target = column.chopped(3);
    if (!tables.contains(target)) return std::nullopt;
    return target;
}

QCoro::Task<void> BaseUniversalService::repairCacheAfterForeignKeyViolation(std::exception_ptr error) {
    const std::optional<QString> table = foreignKeyViolationTable(error);
    if (!table) co_return;
    if (!hasLoader(*table)) {
        debugLog(u"⚠️ FK-Verletzung auf \""_qs + *table + u"\" — Tabelle hier nicht registriert, kein Repair."_qs);
        co_return;
    }
    debugLog(u"🩹 FK-Verletzung auf \""_qs + *table + u"\" — lokalen Cache voll neu laden."_qs);
    QPointer<BaseUniversalService> self(this);
    // The stored sync time has to go before the load: without it there is no lower bound, so rows
    // older than the last sync are fetched too.
    co_await syncState().clearForTable(*table);
    // The service may have been destroyed during the wait, so the guard is asked before another
    // member is used.
    if (self) co_await loadTable(*table);
}

void BaseUniversalService::addPendingPlaceholders(const QString& table, const std::vector<qint64>& ids) {
    auto& pending = m_pendingPlaceholders[table];
    pending.insert(ids.begin(), ids.end());
}

void BaseUniversalService::removePendingPlaceholders(const QString& table, const std::vector<qint64>& ids) {
    auto it = m_pendingPlaceholders.find(table);
    if (it == m_pendingPlaceholders.end()) return;
    // Erases through an iterator, so each given id takes out one entry; ids that are not pending
    // are ignored.
    for (qint64 id : ids)
        if (auto one = it->second.find(id); one != it->second.end()) it->second.erase(one);
}

QCoro::Task<int> BaseUniversalService::deletePlaceholderRows(std::shared_ptr<db::DatabaseCore> core, QString localTable) {
    const int deleted = co_await core->run(
        [sql = u"DELETE FROM "_qs + localTable + u" WHERE id < 0"_qs](db::SqliteConnection& c) { return c.execute(sql, {}); });
    // Announced only when rows went, so that an idle cleanup does not stir up listeners of the
    // table.
    if (deleted > 0) core->announce(localTable);
    co_return deleted;
}

// Returns the tables that lost rows, for the caller to reload; it does not load them itself. One
// table's failure is logged and the others still get their turn.
QCoro::Task<QStringList> BaseUniversalService::removeLeftoverPlaceholders() {
    QPointer<BaseUniversalService> self(this);
    QStringList tables;
    // Copied before the first wait, so that a registration made meanwhile cannot upset the loop.
    std::vector<std::shared_ptr<TableOps>> all;
    for (const auto& name : m_order) all.push_back(m_entries.at(name).ops);
    for (const auto& ops : all) {
        // Placeholders of this run are in flight and stay.
        if (auto pending = m_pendingPlaceholders.find(ops->table); pending != m_pendingPlaceholders.end() &&
                                                                  !pending->second.empty())
            continue;
        QString failure;
        int deleted = 0;
        try {
            deleted = co_await ops->deletePlaceholders();
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        // Must come before the next round, which reads m_pendingPlaceholders.
        if (!self) co_return tables;
        if (!failure.isEmpty()) {
            debugLog(u"⚠️ Platzhalter in "_qs + ops->table + u" nicht entfernt: "_qs + failure);
            continue;
        }
        if (deleted == 0) continue;
        debugLog(u"🧹 "_qs + QString::number(deleted) + u" Platzhalter eines frueheren Laufs aus "_qs + ops->table +
                 u" entfernt — die Tabelle wird voll neu geladen."_qs);
        tables << ops->table;
    }
    co_return tables;
}

}  // namespace halvex
