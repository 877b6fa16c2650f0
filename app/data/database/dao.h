#pragma once

#include "core/debug_log.h"
#include "core/stream.h"
#include "data/database/database_core.h"
#include "data/database/schema.h"
#include "data/database/sqlite_connection.h"
#include "data/entities/row/local_row.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <algorithm>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <set>
#include <vector>

namespace halvex::db {

// The writer of a table's local rows, in one of two forms:
//   [](const Room& r) { return LocalRowWriter(4).set(u"id", r.id)...take(); }        builds a row
//   [](const Room& r, LocalRowWriter& w) { w.set(u"id", r.id)...; }                 writes into a sink
// Both give a row when called; the sink form also binds a batch straight into the insert statement.
template <typename T>
class RowWriteFn {
public:
    RowWriteFn() = default;
    template <typename F>
    requires std::is_invocable_v<const F&, const T&, LocalRowWriter&> RowWriteFn(F f) : m_sink(std::move(f)) {}
    template <typename F>
    requires(!std::is_invocable_v<const F&, const T&, LocalRowWriter&> &&
             std::is_invocable_r_v<SqlRow, const F&, const T&>) RowWriteFn(F f)
        : m_row(std::move(f)) {}

    explicit operator bool() const { return m_sink || m_row; }

    SqlRow operator()(const T& record) const {
        if (!m_sink) return m_row(record);
        LocalRowWriter w;
        m_sink(record, w);
        return w.take();
    }

    // Inserts the record through a batch's prepared statement.
    void insertInto(BoundInsert& insert, const T& record) const {
        if (m_sink && insert.prepared()) {
            insert.beginRow();
            LocalRowWriter w(insert);
            m_sink(record, w);
            if (insert.finishRow()) return;
        }
        insert.insertRow((*this)(record));
    }

private:
    std::function<void(const T&, LocalRowWriter&)> m_sink;
    std::function<SqlRow(const T&)> m_row;
};

// How one table's rows map to a record type and which generic SQL its DAO runs.
template <typename T>
struct TableMapping {
    QString table;          // lower-case table name
    QString liveFilter;     // "deleted = 0", "deleted IS NOT TRUE", or empty
    QString order;          // "ORDER BY …" of the list reads, or empty
    QString parentOrder;    // child tables: "ORDER BY …" of the by-parent reads, or empty
    QString parentColumn;   // child tables: the parent id column
    QString firstIdColumn;  // link tables: the first id column (the pair column is treatment_id)
    RowWriteFn<T> toRow;
    std::function<T(const SqlRow&)> fromRow;

    // A filter on `deleted` also hides rows from the by-id select, and the unfiltered select keeps the
    // order. Any other filter (with the order) narrows the lists only: by id and unfiltered, every row.
    bool filtersListsOnly() const { return !liveFilter.isEmpty() && !liveFilter.startsWith(u"deleted"); }
};

namespace detail {

struct ObserveControl {
    Subscription changeSub;
    bool running = false;
    bool dirty = false;
    bool failing = false;  // the last run that reached a listener failed
};

// A query's result in a box of its type, so that the runs of every observed query share one piece of code.
using BoxedQuery = std::function<std::shared_ptr<void>(SqliteConnection&)>;
// Hands a run's result to the stream, or, when the query failed (result null), the error if there is one to
// tell; false once the stream has no listener.
using BoxedDelivery = std::function<bool(std::shared_ptr<void>, const StreamError*)>;

// The error of an observed read that failed with the current exception, logged.
StreamError observeFailure(const QString& table);

// Runs the query until no announcement arrived during a run.
QCoro::Task<void> runObserved(std::shared_ptr<DatabaseCore> core, BoxedQuery query, BoxedDelivery deliver,
                              std::shared_ptr<ObserveControl> ctl, QString table);

}  // namespace detail

// A stream that runs the query on its first listener and again after every announcement of its
// table (compared without regard to case); new listeners receive the latest result. A failed run
// keeps the latest result and sends an error, once until a run succeeds again.
template <typename R>
Stream<R> observeQuery(std::shared_ptr<DatabaseCore> core, QString table, std::function<R(SqliteConnection&)> query) {
    Stream<R> out = Stream<R>::replaying();
    auto ctl = std::make_shared<detail::ObserveControl>();
    std::weak_ptr<typename Stream<R>::State> weakOut = out.state();
    detail::BoxedQuery boxed = [query](SqliteConnection& c) -> std::shared_ptr<void> {
        return std::make_shared<R>(query(c));
    };
    detail::BoxedDelivery deliver = [weakOut](std::shared_ptr<void> result, const StreamError* error) {
        auto o = weakOut.lock();
        if (!o || o->listeners.empty()) return false;
        if (result)
            o->add(std::move(*static_cast<R*>(result.get())));
        else if (error)
            o->addError(*error);
        return true;
    };
    auto trigger = [core, boxed, deliver, ctl, table] {
        if (ctl->running) {
            ctl->dirty = true;
            return;
        }
        ctl->running = true;
        detail::runObserved(core, boxed, deliver, ctl, table);
    };
    out.setHooks(
        [core, table, trigger, ctl, weakOut] {
            ctl->changeSub = core->changes().listen(
                nullptr,
                [table, trigger](const QString& changed) {
                    if (changed.compare(table, Qt::CaseInsensitive) == 0) trigger();
                },
                [weakOut] {
                    if (auto o = weakOut.lock()) o->close();
                });
            trigger();
        },
        [ctl, weakOut] {
            ctl->changeSub.cancel();
            ctl->failing = false;
            if (auto o = weakOut.lock()) o->resetReplay();
        });
    return out;
}

namespace detail {

// Records with the ids of their rows, ascending by id when read from a whole table.
template <typename T>
struct IdRows {
    std::vector<T> rows;
    std::vector<qint64> ids;
};

template <typename T>
struct PatchControl {
    Subscription changeSub;
    Subscription rowSub;
    bool running = false;
    bool again = false;      // an announcement arrived during a run
    bool full = true;        // the next run reads every row
    bool patchable = true;   // false once a whole read came back out of id order
    bool failing = false;    // the last run that reached a listener failed
    std::set<qint64> dirty;  // rows the next run reads again
    std::optional<std::vector<qint64>> announcedRows;  // named just before their table's announcement
    std::shared_ptr<const std::vector<T>> current;     // the latest result, ascending by id
    std::vector<qint64> ids;                           // its ids
    quint64 generation = 0;                            // counts the times the last listener left
};

// The latest list with the re-read rows in place of the changed ones: rows that are gone or no longer
// match drop out, new ones go to their place by id.
template <typename T>
IdRows<T> patchRows(const std::vector<T>& rows, const std::vector<qint64>& ids, const std::set<qint64>& changed,
                    IdRows<T> read) {
    std::vector<std::size_t> order(read.ids.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return read.ids[a] < read.ids[b]; });
    IdRows<T> out;
    out.rows.reserve(rows.size() + read.rows.size());
    out.ids.reserve(rows.size() + read.rows.size());
    std::size_t j = 0;
    auto takeReadUpTo = [&](std::optional<qint64> bound) {
        for (; j < order.size() && (!bound || read.ids[order[j]] < *bound); ++j) {
            if (!out.ids.empty() && out.ids.back() == read.ids[order[j]]) continue;
            out.rows.push_back(std::move(read.rows[order[j]]));
            out.ids.push_back(read.ids[order[j]]);
        }
    };
    for (std::size_t i = 0; i < rows.size(); ++i) {
        takeReadUpTo(ids[i]);
        if (changed.count(ids[i])) continue;
        out.rows.push_back(rows[i]);
        out.ids.push_back(ids[i]);
    }
    takeReadUpTo(std::nullopt);
    return out;
}

template <typename T>
QCoro::Task<void> runPatched(std::shared_ptr<DatabaseCore> core, std::function<IdRows<T>(SqliteConnection&)> all,
                             std::function<IdRows<T>(SqliteConnection&, const std::vector<qint64>&)> byIds,
                             std::weak_ptr<typename Stream<std::vector<T>>::State> weakOut,
                             std::shared_ptr<PatchControl<T>> ctl, QString table) {
    do {
        ctl->again = false;
        const bool whole = ctl->full || !ctl->current || !ctl->patchable;
        std::set<qint64> changed = std::exchange(ctl->dirty, {});
        ctl->full = false;
        // What this run builds on; the last listener leaving drops it (and a new one reads everything).
        const auto base = ctl->current;
        const quint64 generation = ctl->generation;
        std::optional<IdRows<T>> result;
        std::optional<StreamError> failure;
        try {
            if (whole) {
                result = co_await core->run(all);
                if (!std::is_sorted(result->ids.begin(), result->ids.end(), std::less_equal<qint64>()) &&
                    !result->ids.empty())
                    ctl->patchable = false;
            } else if (!changed.empty()) {
                std::vector<qint64> wanted(changed.begin(), changed.end());
                IdRows<T> read = co_await core->run([byIds, wanted](SqliteConnection& c) { return byIds(c, wanted); });
                if (generation == ctl->generation) result = patchRows(*base, ctl->ids, changed, std::move(read));
            }
        } catch (...) {
            ctl->full = true;
            failure = observeFailure(table);
        }
        auto out = weakOut.lock();
        if (!out || out->listeners.empty()) break;
        if (generation != ctl->generation) continue;
        if (result) {
            ctl->current = std::make_shared<const std::vector<T>>(std::move(result->rows));
            ctl->ids = std::move(result->ids);
            ctl->failing = false;
            out->addShared(ctl->current);
        } else if (failure && !std::exchange(ctl->failing, true)) {
            out->addError(*failure);
        }
    } while (ctl->again);
    ctl->running = false;
}

}  // namespace detail

// observeQuery for all rows of a table in id order: a write that names its rows makes the next run read
// only those rows and put them in place; any other announcement of the table reads it whole again. A
// failed run sends an error as observeQuery does, and the next run reads the whole table.
template <typename T>
Stream<std::vector<T>> observePatchedList(std::shared_ptr<DatabaseCore> core, QString table,
                                          std::function<detail::IdRows<T>(SqliteConnection&)> all,
                                          std::function<detail::IdRows<T>(SqliteConnection&, const std::vector<qint64>&)> byIds) {
    using R = std::vector<T>;
    Stream<R> out = Stream<R>::replaying();
    auto ctl = std::make_shared<detail::PatchControl<T>>();
    std::weak_ptr<typename Stream<R>::State> weakOut = out.state();
    auto trigger = [core, all, byIds, weakOut, ctl, table] {
        if (ctl->running) {
            ctl->again = true;
            return;
        }
        ctl->running = true;
        detail::runPatched<T>(core, all, byIds, weakOut, ctl, table);
    };
    out.setHooks(
        [core, table, trigger, ctl, weakOut] {
            ctl->full = true;
            ctl->rowSub = core->rowChanges().listen(nullptr, [table, ctl](const DatabaseCore::RowChange& c) {
                if (c.table.compare(table, Qt::CaseInsensitive) == 0) ctl->announcedRows = c.rowIds;
            });
            ctl->changeSub = core->changes().listen(
                nullptr,
                [table, trigger, ctl](const QString& changed) {
                    if (changed.compare(table, Qt::CaseInsensitive) != 0) return;
                    if (auto rows = std::exchange(ctl->announcedRows, std::nullopt))
                        ctl->dirty.insert(rows->begin(), rows->end());
                    else
                        ctl->full = true;
                    trigger();
                },
                [weakOut] {
                    if (auto o = weakOut.lock()) o->close();
                });
            trigger();
        },
        [ctl, weakOut] {
            ctl->changeSub.cancel();
            ctl->rowSub.cancel();
            ++ctl->generation;
            ctl->current.reset();
            ctl->ids.clear();
            ctl->dirty.clear();
            ctl->failing = false;
            if (auto o = weakOut.lock()) o->resetReplay();
        });
    return out;
}

// "?1,?2,…" for the ids, which it appends to the parameters.
inline QString idPlaceholders(const std::vector<qint64>& ids, SqlParams& params) {
    QString placeholders;
    params.reserve(params.size() + ids.size());
    for (std::size_t i = 0; i < ids.size(); ++i) {
        if (i) placeholders += u',';
        placeholders += u'?' + QString::number(params.size() + 1);
        params.push_back(QVariant::fromValue(ids[i]));
    }
    return placeholders;
}

// The operations of a table access object that do not depend on its record type, compiled once.
class TableDao {
public:
    TableDao(std::shared_ptr<DatabaseCore> core, QString table) : m_core(std::move(core)), m_table(std::move(table)) {}
    virtual ~TableDao() = default;

    const std::shared_ptr<DatabaseCore>& core() const { return m_core; }

    // The ids of all rows, deleted ones included, without reading the rows.
    QCoro::Task<std::vector<qint64>> getAllIds() const;
    QCoro::Task<void> deleteById(qint64 id) const;
    QCoro::Task<void> deleteByIds(const std::vector<qint64>& ids) const;

protected:
    // Runs a write statement; announces the table it names when it changed at least one row (with the
    // ids of its rows when the statement changes only rows of those ids).
    QCoro::Task<int> executeWrite(QString sql, SqlParams params, std::optional<std::vector<qint64>> ids = std::nullopt) const;
    // Inserts or replaces the row and announces it. Holds the core itself: a write started without being
    // awaited may finish after its table access object is gone.
    QCoro::Task<void> writeRow(SqlRow row) const;

    std::shared_ptr<DatabaseCore> m_core;
    QString m_table;
};

// The root DAO contract with the generic operations every table offers.
template <typename T>
class BaseDao : public TableDao {
public:
    BaseDao(std::shared_ptr<DatabaseCore> core, TableMapping<T> mapping)
        : TableDao(std::move(core), mapping.table), m_map(std::make_shared<const TableMapping<T>>(std::move(mapping))) {}

    const QString& tableName() const { return m_map->table; }
    const TableMapping<T>& mapping() const { return *m_map; }

    Stream<std::optional<T>> observeById(qint64 id) const;
    QCoro::Task<std::optional<T>> getById(qint64 id) const;
    QCoro::Task<std::vector<T>> getAll() const { return queryList(selectAllSql(true), {}); }
    Stream<std::vector<T>> observeAll() const { return observeAllRows(true); }
    Stream<std::vector<T>> observeAllIncludingDeleted() const { return observeAllRows(false); }

    // The write methods hold the core and the mapping themselves: a write started without being
    // awaited may finish after its table access object is gone.
    QCoro::Task<void> insertOrUpdate(const T& record) const;

    // One transaction, one announcement; nothing for an empty list.
    QCoro::Task<void> insertAll(std::vector<T> records) const { return insertAllInto(destination(), std::move(records)); }

    // What insertAll writes through, held apart from this object: rows made ready elsewhere are stored
    // with insertAllInto even when the object went meanwhile.
    struct Destination {
        std::shared_ptr<const TableMapping<T>> map;
        std::shared_ptr<DatabaseCore> core;
    };
    Destination destination() const { return {m_map, m_core}; }
    static QCoro::Task<void> insertAllInto(Destination to, std::vector<T> records);

protected:
    QString andFilter() const { return m_map->liveFilter.isEmpty() ? QString() : u" AND "_qs + m_map->liveFilter; }
    QString byIdFilter() const { return m_map->filtersListsOnly() ? QString() : andFilter(); }
    QString whereFilter() const { return m_map->liveFilter.isEmpty() ? QString() : u" WHERE "_qs + m_map->liveFilter; }
    QString orderClause() const { return m_map->order.isEmpty() ? QString() : u' ' + m_map->order; }
    QString selectAllSql(bool filtered) const;
    std::vector<T> readRows(const std::vector<SqlRow>& rows) const { return rowsOf(*m_map, rows); }
    static std::vector<T> rowsOf(const TableMapping<T>& map, const std::vector<SqlRow>& rows);
    QCoro::Task<std::vector<T>> queryList(QString sql, SqlParams params) const;
    QCoro::Task<std::optional<T>> querySingle(QString sql, SqlParams params) const;
    Stream<std::vector<T>> observeList(QString sql, SqlParams params) const;
    Stream<std::optional<T>> observeSingle(QString sql, SqlParams params) const;

    // All rows (the live ones when filtered). Without an order of their own they come in id order, and a
    // table whose id is its row id is then followed row by row.
    Stream<std::vector<T>> observeAllRows(bool filtered) const;

    static std::optional<T> single(const TableMapping<T>& map, const std::vector<SqlRow>& rows);

    std::shared_ptr<const TableMapping<T>> m_map;
};

template <typename T>
class BaseEntityDao : public BaseDao<T> {
public:
    using BaseDao<T>::BaseDao;
};

template <typename T>
class BaseOneToManyDao : public BaseDao<T> {
public:
    using BaseDao<T>::BaseDao;

    Stream<std::vector<T>> observeByParentId(qint64 parentId) const {
        return this->observeList(byParentSql(), sqlArgs(parentId));
    }
    QCoro::Task<std::vector<T>> getAllByParentId(qint64 parentId) const {
        return this->queryList(byParentSql(), sqlArgs(parentId));
    }

private:
    QString byParentSql() const {
        return u"SELECT * FROM "_qs + this->m_map->table + u" WHERE "_qs + this->m_map->parentColumn + u" = ?1"_qs +
               this->andFilter() + (this->m_map->parentOrder.isEmpty() ? QString() : u' ' + this->m_map->parentOrder);
    }
};

template <typename T>
class BaseAssociationDao : public BaseDao<T> {
public:
    using BaseDao<T>::BaseDao;

    QCoro::Task<void> deleteByFirstId(qint64 firstId) const {
        QString sql =
            u"DELETE FROM "_qs + this->m_map->table + u" WHERE "_qs + this->m_map->firstIdColumn + u" = ?1"_qs;
        co_await this->executeWrite(std::move(sql), sqlArgs(firstId));
    }
    QCoro::Task<void> deleteByPair(qint64 firstId, qint64 treatmentId) const {
        QString sql = u"DELETE FROM "_qs + this->m_map->table + u" WHERE "_qs + this->m_map->firstIdColumn +
                      u" = ?1 AND treatment_id = ?2"_qs;
        co_await this->executeWrite(std::move(sql), sqlArgs(firstId, treatmentId));
    }
};

// The members of BaseDao defined apart from the class, so that they are not inline: dao_instances.h declares
// their instantiations for the local tables extern, the table access objects' source files define them, and
// every other file calls that one instantiation instead of compiling its own.
template <typename T>
Stream<std::optional<T>> BaseDao<T>::observeById(qint64 id) const {
    return observeSingle(u"SELECT * FROM "_qs + m_map->table + u" WHERE id = ?1"_qs + byIdFilter(), sqlArgs(id));
}

template <typename T>
QCoro::Task<std::optional<T>> BaseDao<T>::getById(qint64 id) const {
    return querySingle(u"SELECT * FROM "_qs + m_map->table + u" WHERE id = ?1"_qs + byIdFilter(), sqlArgs(id));
}

template <typename T>
QCoro::Task<void> BaseDao<T>::insertOrUpdate(const T& record) const {
    return writeRow(m_map->toRow(record));
}

template <typename T>
QCoro::Task<void> BaseDao<T>::insertAllInto(Destination to, std::vector<T> records) {
    if (records.empty()) co_return;
    auto map = std::move(to.map);
    auto core = std::move(to.core);
    std::vector<qint64> rowIds = co_await core->run([map, records = std::move(records)](SqliteConnection& c) {
        std::vector<qint64> ids;
        ids.reserve(records.size());
        inTransaction(c, [&] {
            BoundInsert insert(c, map->table);
            for (const auto& r : records) {
                map->toRow.insertInto(insert, r);
                ids.push_back(c.lastInsertRowId());
            }
        });
        return ids;
    });
    core->announceRows(map->table, std::move(rowIds));
}

template <typename T>
QString BaseDao<T>::selectAllSql(bool filtered) const {
    if (!filtered && m_map->filtersListsOnly()) return u"SELECT * FROM "_qs + m_map->table;
    return u"SELECT * FROM "_qs + m_map->table + (filtered ? whereFilter() : QString()) + orderClause();
}

template <typename T>
std::vector<T> BaseDao<T>::rowsOf(const TableMapping<T>& map, const std::vector<SqlRow>& rows) {
    std::vector<T> out;
    out.reserve(rows.size());
    for (const auto& r : rows) out.push_back(map.fromRow(r));
    return out;
}

template <typename T>
QCoro::Task<std::vector<T>> BaseDao<T>::queryList(QString sql, SqlParams params) const {
    auto map = m_map;
    co_return co_await m_core->run([map, sql, params](SqliteConnection& c) { return rowsOf(*map, c.query(sql, params)); });
}

template <typename T>
QCoro::Task<std::optional<T>> BaseDao<T>::querySingle(QString sql, SqlParams params) const {
    auto map = m_map;
    co_return co_await m_core->run(
        [map, sql, params](SqliteConnection& c) { return single(*map, c.query(sql, params)); });
}

template <typename T>
Stream<std::vector<T>> BaseDao<T>::observeList(QString sql, SqlParams params) const {
    auto map = m_map;
    return observeQuery<std::vector<T>>(
        m_core, map->table, [map, sql, params](SqliteConnection& c) { return rowsOf(*map, c.query(sql, params)); });
}

template <typename T>
Stream<std::optional<T>> BaseDao<T>::observeSingle(QString sql, SqlParams params) const {
    auto map = m_map;
    return observeQuery<std::optional<T>>(
        m_core, map->table, [map, sql, params](SqliteConnection& c) { return single(*map, c.query(sql, params)); });
}

template <typename T>
Stream<std::vector<T>> BaseDao<T>::observeAllRows(bool filtered) const {
    auto map = m_map;
    const QString sql = selectAllSql(filtered);
    const TableDef* def = tableDef(map->table);
    const ColumnDef* id = def ? def->column(u"id") : nullptr;
    const bool rowIdKey = id && QByteArrayView(id->type) == "INTEGER" &&
                          (def->tableKey || QByteArrayView(id->constraint).startsWith("PRIMARY KEY"));
    if (!rowIdKey || !map->order.isEmpty()) return observeList(sql, {});
    const QString filter = filtered && !map->liveFilter.isEmpty() ? u" AND ("_qs + map->liveFilter + u')' : QString();
    auto read = [map](const std::vector<SqlRow>& rows) {
        detail::IdRows<T> out;
        out.rows.reserve(rows.size());
        out.ids.reserve(rows.size());
        for (const auto& r : rows) {
            out.rows.push_back(map->fromRow(r));
            out.ids.push_back(r.integer(u"id"));
        }
        return out;
    };
    return observePatchedList<T>(
        m_core, map->table, [sql, read](SqliteConnection& c) { return read(c.query(sql)); },
        [map, filter, read](SqliteConnection& c, const std::vector<qint64>& ids) {
            detail::IdRows<T> out;
            constexpr std::size_t kChunk = 500;
            for (std::size_t i = 0; i < ids.size(); i += kChunk) {
                QString placeholders;
                SqlParams params;
                for (std::size_t k = i; k < std::min(ids.size(), i + kChunk); ++k) {
                    if (k > i) placeholders += u',';
                    placeholders += u'?' + QString::number(k - i + 1);
                    params.push_back(QVariant::fromValue(ids[k]));
                }
                auto part = read(c.query(u"SELECT * FROM "_qs + map->table + u" WHERE id IN ("_qs + placeholders +
                                             u')' + filter,
                                         params));
                std::move(part.rows.begin(), part.rows.end(), std::back_inserter(out.rows));
                out.ids.insert(out.ids.end(), part.ids.begin(), part.ids.end());
            }
            return out;
        });
}

template <typename T>
std::optional<T> BaseDao<T>::single(const TableMapping<T>& map, const std::vector<SqlRow>& rows) {
    if (rows.empty()) return std::nullopt;
    if (rows.size() > 1) throw std::runtime_error("Expected at most one row from " + map.table.toStdString());
    return map.fromRow(rows.front());
}

}  // namespace halvex::db
