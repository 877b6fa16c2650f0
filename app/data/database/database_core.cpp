/*
 * Opens, closes and destroys the connection through a pool of one thread, so that these tasks
 * queue behind earlier calls.
 */
#include "data/database/database_core.h"

#include <stdexcept>

namespace halvex::db {

DatabaseCore::DatabaseCore() {
    m_pool.setMaxThreadCount(1);
    // A negative timeout keeps the idle thread alive between calls.
    m_pool.setExpiryTimeout(-1);
}

DatabaseCore::~DatabaseCore() {
    // After this wait no posted task can still touch m_connection, so this thread may move it.
    m_pool.waitForDone();
    if (m_connection) {
        // Finish on the worker, where the connection lives.
        auto conn = std::move(m_connection);
        auto f = QtConcurrent::run(&m_pool, [c = std::move(conn)]() mutable { c.reset(); });
        f.waitForFinished();
        m_pool.waitForDone();
    }
}

QCoro::Task<void> DatabaseCore::setConnection(std::function<std::unique_ptr<SqliteConnection>()> open) {
    if (m_open) throw std::logic_error("The database connection is already set.");
    // Set before the task is posted, so a second call during opening throws too; a failed opening
    // resets it and allows another try.
    m_open = true;
    struct Outcome {
        std::exception_ptr error;
    };
    auto future = QtConcurrent::run(&m_pool, [this, open = std::move(open)]() -> std::shared_ptr<Outcome> {
        auto out = std::make_shared<Outcome>();
        try {
            m_connection = open();
        } catch (...) {
            out->error = std::current_exception();
        }
        return out;
    });
    auto out = co_await future;
    if (out->error) {
        m_open = false;
        std::rethrow_exception(out->error);
    }
}

QCoro::Task<void> DatabaseCore::close() {
    auto future = QtConcurrent::run(&m_pool, [this] { m_connection.reset(); });
    co_await future;
    m_open = false;
}

}  // namespace halvex::db
