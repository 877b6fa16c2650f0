#pragma once

#include <libpq-fe.h>

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace halvex::backend {

// A failed statement, with the fields PostgreSQL reports.
class PgError : public std::runtime_error {
public:
    PgError(std::string sqlstate, std::string message, std::optional<std::string> detail, std::optional<std::string> hint)
        : std::runtime_error(message), sqlstate(std::move(sqlstate)), message(std::move(message)),
          detail(std::move(detail)), hint(std::move(hint)) {}
    std::string sqlstate;
    std::string message;
    std::optional<std::string> detail;
    std::optional<std::string> hint;
};

using PgParam = std::optional<std::string>;
using PgParams = std::vector<PgParam>;

class PgResult {
public:
    explicit PgResult(PGresult* r) : m_result(r, &PQclear) {}
    int rows() const { return PQntuples(m_result.get()); }
    int columns() const { return PQnfields(m_result.get()); }
    bool isNull(int row, int col) const { return PQgetisnull(m_result.get(), row, col); }
    std::string text(int row = 0, int col = 0) const { return std::string(PQgetvalue(m_result.get(), row, col), PQgetlength(m_result.get(), row, col)); }
    std::optional<std::string> value(int row = 0, int col = 0) const {
        if (isNull(row, col)) return std::nullopt;
        return text(row, col);
    }
    long long affected() const;

private:
    std::shared_ptr<PGresult> m_result;
};

// The database, one connection per calling thread (the gateway's workers and its network thread each
// run their statements on their own connection). Statements bind their values as text parameters.
class Pg {
public:
    explicit Pg(std::string conninfo) : m_conninfo(std::move(conninfo)) {}
    ~Pg();
    Pg(const Pg&) = delete;
    Pg& operator=(const Pg&) = delete;

    PgResult exec(const std::string& sql, const PgParams& params = {});
    // Runs f between BEGIN and COMMIT; rolls back and rethrows when it throws.
    template <typename F>
    auto transaction(F&& f) -> decltype(f()) {
        exec("BEGIN");
        try {
            if constexpr (std::is_void_v<decltype(f())>) {
                f();
                exec("COMMIT");
            } else {
                auto r = f();
                exec("COMMIT");
                return r;
            }
        } catch (...) {
            rollbackQuietly();
            throw;
        }
    }

    static std::string quoteIdent(const std::string& name);
    // Session settings applied on every (re)connection; set before the first statement.
    void setSessionSetting(std::string name, std::string value) { m_sessionSettings.emplace_back(std::move(name), std::move(value)); }
    // Closes the calling thread's connection (a worker that ends).
    void closeThreadConnection();

private:
    PGconn* connection();
    void rollbackQuietly();
    std::string m_conninfo;
    std::vector<std::pair<std::string, std::string>> m_sessionSettings;
    std::mutex m_mutex;
    std::map<std::thread::id, PGconn*> m_connections;
};

}  // namespace halvex::backend
