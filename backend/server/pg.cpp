#include "pg.h"

#include <cstdlib>

namespace halvex::backend {

namespace {
std::optional<std::string> field(const PGresult* r, int code) {
    const char* v = PQresultErrorField(r, code);
    if (!v) return std::nullopt;
    return std::string(v);
}
}  // namespace

long long PgResult::affected() const {
    const char* n = PQcmdTuples(m_result.get());
    return n && *n ? std::atoll(n) : 0;
}

Pg::~Pg() {
    if (m_conn) PQfinish(m_conn);
}

void Pg::ensureConnected() {
    if (m_conn && PQstatus(m_conn) == CONNECTION_OK) return;
    if (m_conn) {
        PQfinish(m_conn);
        m_conn = nullptr;
    }
    m_conn = PQconnectdb(m_conninfo.c_str());
    if (PQstatus(m_conn) != CONNECTION_OK) {
        std::string msg = PQerrorMessage(m_conn);
        PQfinish(m_conn);
        m_conn = nullptr;
        throw PgError("08006", "database connection failed: " + msg, std::nullopt, std::nullopt);
    }
    PQsetClientEncoding(m_conn, "UTF8");
    PGresult* r = PQexec(m_conn, "SET TIME ZONE 'UTC'");
    PQclear(r);
    for (const auto& [name, value] : m_sessionSettings) {
        const char* values[] = {name.c_str(), value.c_str()};
        PQclear(PQexecParams(m_conn, "SELECT set_config($1, $2, false)", 2, nullptr, values, nullptr, nullptr, 0));
    }
}

PgResult Pg::exec(const std::string& sql, const PgParams& params) {
    ensureConnected();
    std::vector<const char*> values;
    values.reserve(params.size());
    for (const auto& p : params) values.push_back(p ? p->c_str() : nullptr);
    PGresult* r = PQexecParams(m_conn, sql.c_str(), int(params.size()), nullptr, values.data(), nullptr, nullptr, 0);
    const auto status = PQresultStatus(r);
    if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(r);
    std::string sqlstate = field(r, PG_DIAG_SQLSTATE).value_or("08006");
    std::string message = field(r, PG_DIAG_MESSAGE_PRIMARY).value_or(PQerrorMessage(m_conn));
    auto detail = field(r, PG_DIAG_MESSAGE_DETAIL);
    auto hint = field(r, PG_DIAG_MESSAGE_HINT);
    PQclear(r);
    throw PgError(std::move(sqlstate), std::move(message), std::move(detail), std::move(hint));
}

void Pg::rollbackQuietly() {
    if (!m_conn || PQstatus(m_conn) != CONNECTION_OK) return;
    PGresult* r = PQexec(m_conn, "ROLLBACK");
    PQclear(r);
}

std::string Pg::quoteIdent(const std::string& name) {
    std::string out = "\"";
    for (char c : name) {
        if (c == '"') out += '"';
        out += c;
    }
    out += '"';
    return out;
}

}  // namespace halvex::backend
