#pragma once

#include "catalogue.h"
#include "http_types.h"
#include "pg.h"
#include "settings.h"

#include <chrono>
#include <optional>
#include <string>

namespace halvex::backend {

// Who a request runs as: the database role and the token's claims (set as request.jwt.claims).
struct Caller {
    std::string role;  // anon, authenticated or service_role
    Json claims = Json::object();
};

// A refusal in PostgREST's shape: {"code", "details", "hint", "message"} with its HTTP status.
struct ApiError {
    int status;
    Json body;
    static ApiError postgrest(int status, std::string code, std::string message, Json details = nullptr, Json hint = nullptr);
};

// HTTP status of a database error, as PostgREST answers it.
int statusForSqlState(const std::string& sqlstate, bool anonymous);
ApiError fromPgError(const PgError& e, bool anonymous);

// /rest/v1: PostgREST's query syntax over the served schemas, translated into parameterised SQL. Table,
// column and function names are looked up in the catalogue and quoted; values are always bound. Each
// request is one transaction under the caller's role with request.jwt.claims and request.headers set,
// so that row-level security decides what it sees.
class RestApi {
public:
    RestApi(Pg& pg, Catalogue& catalogue, const Settings& settings) : m_pg(pg), m_catalogue(catalogue), m_settings(settings) {}

    // path: the part after /rest/v1/ ("patient", "rpc/geocode_zip").
    Response handle(const Request& request, const Caller& caller, const std::string& path);

    // Starts the request's transaction settings (role, claims, headers) inside an open transaction.
    static void applyRequestSettings(Pg& pg, const Request& request, const Caller& caller);

private:
    using Deadline = std::chrono::steady_clock::time_point;
    // The caller role's statement time-out covers the whole request, from when a worker began it: reading
    // its body and every statement (none for the service role).
    std::optional<Deadline> deadlineFor(const Request& request, const Caller& caller) const;
    Response table(const Request& request, const Caller& caller, const std::string& schema, const std::string& name,
                   const std::optional<Deadline>& deadline);
    Response read(const Request& request, const Caller& caller, const Table& table, const std::optional<Deadline>& deadline);
    Response rpc(const Request& request, const Caller& caller, const std::string& schema, const std::string& name,
                 const std::optional<Deadline>& deadline);
    // The row of a PUT, which upserts one row by its primary key: the filters must name every key column
    // with eq, and the row's key must be theirs.
    static Json putRow(const Request& request, const Table& table, const Json& body);

    // The statement time-out for the rest of the transaction: the time left until the deadline; ApiError
    // 57014 when none is left.
    void applyStatementTimeout(const std::optional<Deadline>& deadline);

    Pg& m_pg;
    Catalogue& m_catalogue;
    const Settings& m_settings;
};

// The statement of a read of `table`: the request's select list (resources embedded over the
// catalogue's foreign keys), filters, order and range translated, values bound into `params`. Throws
// ApiError for a request it cannot translate.
std::string readStatement(const Request& request, const Table& table, PgParams& params, const Catalogue* catalogue = nullptr);

// The body of a write or call read as JSON; ApiError PGRST102 (400) when it is not JSON or nests too
// deeply, 413 when it is too large, 57014 (500) when reading it outlasts the deadline.
Json parseRestBody(const Request& r, std::optional<std::chrono::steady_clock::time_point> deadline = std::nullopt);

}  // namespace halvex::backend
