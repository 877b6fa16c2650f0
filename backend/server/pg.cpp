/*
 * Runs SQL through libpq with one connection per calling thread, kept in a map under a mutex. A
 * statement fetches its thread's connection, which is opened or replaced on demand, and a failure
 * becomes a PgError with the server's fields.
 */
#include "pg.h"

#include <cstdlib>

namespace halvex::backend {

namespace {
// Copies the text, because libpq's pointer dies with the result that exec clears before it throws.
std::optional<std::string> field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    if (!v) return std::nullopt;
    return std::string(v);
}
}  // namespace

long long PgResult::affected() const {
    const char* n = PQcmdTuples(m_result.get());
    // libpq gives the count as text: "3" becomes 3, and the empty text of a command without a
    // count becomes 0.
    return n && *n ? std::atoll(n) : 0;
}

Pg::~Pg() {
    for (auto& [thread, conn] : m_connections) PQfinish(conn);
}

void Pg::closeThreadConnection() {
    std::lock_guard lock(m_mutex);
    auto it = m_connections.find(std::this_thread::get_id());
    if (it == m_connections.end()) return;
    PQfinish(it->second);
    m_connections.erase(it);
}

PGconn* Pg::connection() {
    const auto thread = std::this_thread::get_id();
    {
        std::lock_guard lock(m_mutex);
        auto it = m_connections.find(thread);
        if (it != m_connections.end()) {
            if (PQstatus(it->second) == CONNECTION_OK) return it->second;
            PQfinish(it->second);
            m_connections.erase(it);
        }
    }
    // Connecting happens outside the lock so that a slow connect does not hold up other threads.
    // The map key is this thread's own id, so no other thread can add the same entry meanwhile.
    PGconn* conn = PQconnectdb(m_conninfo.c_str());
    if (PQstatus(conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(conn);
        PQfinish(conn);
        throw PgError("08006", "database connection failed: " + msg, std::nullopt, std::nullopt);
    }
    PQsetClientEncoding(conn, "UTF8");
    PQclear(PQexec(conn, "SET TIME ZONE 'UTC'"));
    for (const auto& [name, value] : m_sessionSettings) {
        const char* values[] = {name.c_str(), value.c_str()};
        // The false makes the setting last for the session instead of the current transaction.
        PQclear(PQexecParams(conn, "SELECT set_config($1, $2, false)", 2, nullptr, values, nullptr, nullptr, 0));
    }
    std::lock_guard lock(m_mutex);
    m_connections[thread] = conn;
    return conn;
}

PgResult Pg::exec(const std::string& sql, const PgParams& params) {
    PGconn* conn = connection();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) {
        // Text parameters end at their first NUL: a value holding one would reach the database cut short.
        if (p && p->find('\0') != std::string::npos)
            throw PgError("22021", "invalid byte sequence for encoding \"UTF8\": 0x00", std::nullopt, std::nullopt);
        // The pointers refer to the strings in params, which outlive the call; a null pointer is
        // sent as SQL NULL.
        values.push_back(p ? p->c_str() : nullptr);
    }
    PGresult* r = PQexecParams(conn, sql.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(r);
    // A failure without server fields, such as a lost connection, gets 08006 and the connection's
    // own message.
    std::string sqlstate = field(r, PG_DIAG_SQLSTATE).value_or("08006");
    std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY).value_or(PQerrorMessage(conn));
    auto detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    auto hint = field(r, PG_DIAG_MESSAGE_HINT);
    PQclear(r);
    throw PgError(std::move(sqlstate), std::move(message), std::move(detail), std::move(hint));
}

void Pg::rollbackQuietly() {
    // Looks the connection up without calling connection(), since a newly opened one would have no
    // transaction to roll back.
    PGconn* conn = nullptr;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_connections.find(std::this_thread::get_id());
        if (it != m_connections.end()) conn = it->second;
    }
    if (!conn || PQstatus(conn) != CONNECTION_OK) return;
    PQclear(PQexec(conn, "ROLLBACK"));
}

std::string Pg::quoteIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        // Doubles embedded quotes: a"b becomes "a""b".
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace halvex::backend
