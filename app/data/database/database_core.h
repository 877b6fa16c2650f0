#pragma once

#include "core/stream.h"
#include "core/worker.h"
#include "data/database/sqlite_connection.h"

#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>
#include <qcoro/qcorotask.h>

#include <exception>
#include <memory>
#include <optional>
#include <type_traits>
#include <vector>

namespace halvex::db {

// The connection of one local database and its change stream. The connection lives on one worker
// thread of its own: every call is posted there, runs in order, and resumes the caller on its thread.
class DatabaseCore {
public:
    DatabaseCore();
    ~DatabaseCore();
    DatabaseCore(const DatabaseCore&) = delete;
    DatabaseCore& operator=(const DatabaseCore&) = delete;

    // Table names announced after writes; one stream per database, shared by all its DAOs.
    const Stream<QString>& changes() const { return m_changes; }
    void announce(const QString& table) const { m_changes.add(table); }

    // The rows (by row id) of a write that knows them, announced just before the table's announcement:
    // observing reads of whole tables read only these rows again.
    struct RowChange {
        QString table;
        std::vector<qint64> rowIds;
    };
    const Stream<RowChange>& rowChanges() const { return m_rowChanges; }
    void announceRows(const QString& table, std::vector<qint64> rowIds) const {
        m_rowChanges.add(RowChange{table, std::move(rowIds)});
        m_changes.add(table);
    }

    // Sets the open connection; a second call is a programming error.
    QCoro::Task<void> setConnection(std::function<std::unique_ptr<SqliteConnection>()> open);
    bool isOpen() const { return m_open; }

    // Runs f(connection) on the worker and gives its result (or rethrows its exception) to the caller.
    template <typename F>
    auto run(F f) -> QCoro::Task<std::invoke_result_t<F, SqliteConnection&>> {
        return runOnPool(&m_pool, [this, f = std::move(f)]() mutable {
            if (!m_connection) throw std::logic_error("The database is not open.");
            return f(*m_connection);
        });
    }

    // Closes the connection on the worker.
    QCoro::Task<void> close();

private:
    QThreadPool m_pool;
    std::unique_ptr<SqliteConnection> m_connection;  // touched only on the worker
    bool m_open = false;
    Stream<QString> m_changes;
    Stream<RowChange> m_rowChanges;
};

}  // namespace halvex::db
