/*
 * Answers PostgREST-style requests by turning them into SQL and handing the rows back as JSON
 * text. RestApi::handle settles the schema and the deadline, then passes the request to rpc or
 * table, and table passes a GET on to read. The caller's role, claims and remaining time are set
 * inside the transaction before the statement, so Postgres applies that role's rights. Names from
 * the request are matched against the catalogue and quoted, while filter values and bodies travel
 * as bound parameters. The helpers refuse a request by throwing ApiError, which handle turns into
 * the answer together with database errors.
 */
#include "rest_api.h"

#include "rest_select.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <set>

namespace halvex::backend {

namespace {

// Naming this type in the Accept header asks for one bare object instead of an array. wantsObject
// looks for it anywhere in the header, so it counts among other types too.
const char* const kObjectMime = "application/vnd.pgrst.object+json";

// The lambda takes unsigned char because std::tolower is undefined for negative values, which a
// plain char may hold for bytes above 127.
std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return s;
}

// Strips spaces and tabs only; line breaks stay. A text of nothing but blanks gives the empty
// string.
std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t");
    return s.substr(b, e - b + 1);
}

// The result has at least one element: the empty string gives one empty element, and "a,,b" gives
// "a", "" and "b". orderClause relies on this when it takes parts[0] untested.
std::vector<std::string> split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Reads a non-negative decimal number that fills the whole text. "12x", "-1", "+5", the empty
// string and a number too large for long long all give nullopt, so callers need no range check of
// their own.
std::optional<long long> parseInt(const std::string& s) {
    long long v = 0;
    const auto* end = s.data() + s.size();
    auto [p, ec] = std::from_chars(s.data(), end, v);
    if (ec != std::errc() || p != end || v < 0) return std::nullopt;
    return v;
}

// The Prefer header's tokens ("return=representation", "count=exact", ...).
// Unknown tokens and values are ignored, as with the platform's lenient handling.
struct Preferences {
    std::string returning = "minimal";
    // Tells an explicit return=minimal from the default: only a preference the caller sent is
    // named in Preference-Applied.
    bool returningGiven = false;
    bool countExact = false;
    std::string resolution;      // "merge-duplicates", "ignore-duplicates" or empty
    bool missingDefault = false;  // missing=default: absent keys take the column default, not null
};

// A later token overrides an earlier one with the same key. "return=representation, count=exact"
// sets returning and countExact, while any count value other than exact leaves countExact false.
Preferences preferences(const Request& r) {
    Preferences p;
    for (const auto& token : split(r.header("prefer"), ',')) {
        const auto t = trim(token);
        const auto eq = t.find('=');
        if (eq == std::string::npos) continue;
        const auto key = trim(t.substr(0, eq));
        const auto value = trim(t.substr(eq + 1));
        if (key == "return" && (value == "minimal" || value == "representation" || value == "headers-only")) {
            p.returning = value;
            p.returningGiven = true;
        } else if (key == "count") {
            p.countExact = value == "exact";
        } else if (key == "resolution" && (value == "merge-duplicates" || value == "ignore-duplicates")) {
            p.resolution = value;
        } else if (key == "missing" && (value == "default" || value == "null")) {
            p.missingDefault = value == "default";
        }
    }
    return p;
}

bool wantsObject(const Request& r) { return r.header("accept").find(kObjectMime) != std::string::npos; }

// Collects the bound values of one statement. A placeholder's number is the value's position, so
// the third bind returns "$3"; the text must therefore be run with exactly these params, and a
// second statement needs a fresh Sql.
struct Sql {
    PgParams params;
    std::string bind(std::string value) {
        params.emplace_back(std::move(value));
        return "$" + std::to_string(params.size());
    }
};

// The statements alias the target table as _t. The prefix keeps a filter unambiguous where another
// source has the same column names, as _new does in a PATCH.
std::string col(const std::string& name) { return "_t." + Pg::quoteIdent(name); }

// Refuses an unknown column before any SQL is built, under 42703, the code Postgres itself uses
// for an undefined column.
const Column& requireColumn(const Table& t, const std::string& name) {
    const Column* c = t.column(name);
    if (!c)
        throw ApiError::postgrest(400, "42703", "column " + t.name + "." + name + " does not exist");
    return *c;
}

// The elements of an in.(...) list: comma separated, double quotes for elements holding reserved
// characters, backslash escapes inside quotes.
std::vector<std::string> parseList(const std::string& raw) {
    // For example (a,"b,c", d ) gives a, then b,c, then d. An element with a quoted part is kept
    // untrimmed, so blanks inside the quotes survive. "()" gives an empty list, but "(a,)" gives a
    // and an empty string.
    if (raw.size() < 2 || raw.front() != '(' || raw.back() != ')')
        throw ApiError::postgrest(400, "PGRST100", "failed to parse filter (" + raw + ")");
    const std::string inner = raw.substr(1, raw.size() - 2);
    std::vector<std::string> out;
    if (inner.empty()) return out;
    std::string cur;
    bool quoted = false, wasQuoted = false;
    for (std::size_t i = 0; i < inner.size(); ++i) {
        const char c = inner[i];
        if (quoted) {
            if (c == '\\' && i + 1 < inner.size()) cur += inner[++i];
            else if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"') {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            out.push_back(wasQuoted ? cur : trim(cur));
            cur.clear();
            wasQuoted = false;
        } else {
            cur += c;
        }
    }
    if (quoted) throw ApiError::postgrest(400, "PGRST100", "failed to parse filter (" + raw + ")");
    out.push_back(wasQuoted ? cur : trim(cur));
    return out;
}

// Turns one query parameter into a condition: id=not.in.(1,2) becomes NOT (_t."id" IN ($1, $2)).
// Only the first dot after the optional "not." separates the operator, so eq.1.5 compares with
// 1.5. eq.null compares with the text "null"; a test for SQL null has to use is.null.
std::string filterCondition(const Table& t, const std::string& column, const std::string& raw, Sql& sql) {
    requireColumn(t, column);
    std::string rest = raw;
    bool negate = false;
    if (rest.rfind("not.", 0) == 0) {
        negate = true;
        rest = rest.substr(4);
    }
    const auto dot = rest.find('.');
    if (dot == std::string::npos) throw ApiError::postgrest(400, "PGRST100", "failed to parse filter (" + raw + ")");
    const std::string op = rest.substr(0, dot);
    const std::string value = rest.substr(dot + 1);
    const std::string c = col(column);
    std::string expr;
    static const std::map<std::string, std::string> comparisons = {
        {"eq", "="}, {"neq", "<>"}, {"gt", ">"}, {"gte", ">="}, {"lt", "<"}, {"lte", "<="}};
    if (auto it = comparisons.find(op); it != comparisons.end()) {
        expr = c + " " + it->second + " " + sql.bind(value);
    } else if (op == "like" || op == "ilike") {
        // A star stands for the percent sign, which would need escaping in a URL; percent signs
        // and underscores in the value keep their LIKE meaning. The cast to text below lets the
        // pattern apply to columns of other types.
        std::string pattern = value;
        std::replace(pattern.begin(), pattern.end(), '*', '%');
        expr = c + "::text " + (op == "like" ? "LIKE " : "ILIKE ") + sql.bind(pattern);
    } else if (op == "is") {
        // What follows IS is SQL grammar and cannot be a bound parameter, so the value is only
        // compared with four known words and the matching SQL is written out here.
        const std::string v = lower(value);
        if (v == "null") expr = c + " IS NULL";
        else if (v == "true") expr = c + " IS TRUE";
        else if (v == "false") expr = c + " IS FALSE";
        else if (v == "unknown") expr = c + " IS UNKNOWN";
        else throw ApiError::postgrest(400, "PGRST100", "failed to parse filter (" + raw + ")");
    } else if (op == "in") {
        const auto items = parseList(value);
        if (items.empty()) {
            // IN () is a syntax error in Postgres. An empty list matches no row, and with "not."
            // in front it matches every row.
            expr = "false";
        } else {
            expr = c + " IN (";
            for (std::size_t i = 0; i < items.size(); ++i) expr += (i ? ", " : "") + sql.bind(items[i]);
            expr += ")";
        }
    } else {
        throw ApiError::postgrest(400, "PGRST100", "failed to parse filter (" + raw + ")", nullptr,
                                  "unknown operator " + op);
    }
    return negate ? "NOT (" + expr + ")" : expr;
}

// Query parameters that are never read as filters. putRow and a GET call of a function skip them
// too, so a column or function argument with one of these names cannot be given in the query
// string.
const std::set<std::string> kReservedParams = {"select", "order", "limit", "offset", "on_conflict", "columns"};

// Joins the filters with AND: id=gte.1&id=lt.5 gives WHERE _t."id" >= $1 AND _t."id" < $2. Without
// filters the clause is empty, and a PATCH or DELETE then reaches every row that the caller's role
// may change.
std::string whereClause(const Request& r, const Table& t, Sql& sql) {
    std::string where;
    for (const auto& [key, value] : r.query) {
        if (kReservedParams.count(key)) continue;
        where += where.empty() ? " WHERE " : " AND ";
        where += filterCondition(t, key, value, sql);
    }
    return where;
}

// The request's filters and the conditions of embeddings marked inner, as a WHERE clause.
std::string rowConditions(const Request& r, const Table& t, Sql& sql, const std::vector<std::string>& inner) {
    // The filters come first, as they alone bind values here. read uses this function for the page
    // and for the exact count, so both see the same set of rows.
    std::string where = whereClause(r, t, sql);
    for (const std::string& c : inner) where += (where.empty() ? " WHERE " : " AND ") + c;
    return where;
}

// Stands in for the catalogue when readStatement is called without one. It is static because the
// function returns a reference, which must outlive the call.
const Catalogue& noRelationships() {
    static const Catalogue empty;
    return empty;
}

// Turns name.desc.nullslast,id into ORDER BY _t."name" DESC NULLS LAST, _t."id". The columns are
// checked against the table and the modifiers matched with fixed words, so no request text gets
// into the SQL unquoted.
std::string orderClause(const Request& r, const Table& t) {
    const std::string raw = r.queryValue("order");
    if (raw.empty()) return {};
    std::string out;
    for (const auto& item : split(raw, ',')) {
        const auto parts = split(trim(item), '.');
        requireColumn(t, parts[0]);
        std::string term = col(parts[0]);
        for (std::size_t i = 1; i < parts.size(); ++i) {
            if (parts[i] == "asc") term += " ASC";
            else if (parts[i] == "desc") term += " DESC";
            else if (parts[i] == "nullsfirst") term += " NULLS FIRST";
            else if (parts[i] == "nullslast") term += " NULLS LAST";
            else throw ApiError::postgrest(400, "PGRST100", "failed to parse order (" + raw + ")");
        }
        out += (out.empty() ? " ORDER BY " : ", ") + term;
    }
    return out;
}

// A missing limit means no upper end, which is not the same as a limit of 0. given records that
// the request asked for some range; without it read never answers 206.
struct Range {
    long long offset = 0;
    std::optional<long long> limit;
    bool given = false;
};

// Merges the Range header with the limit and offset parameters. "10-19" gives offset 10 and limit
// 10, since both ends count, and "10-" gives offset 10 without a limit.
Range requestRange(const Request& r) {
    Range range;
    if (const auto h = trim(r.header("range")); !h.empty()) {
        const auto dash = h.find('-');
        const auto from = parseInt(h.substr(0, dash));
        if (dash == std::string::npos || !from) throw ApiError::postgrest(416, "PGRST103", "Requested range not satisfiable");
        range.offset = *from;
        range.given = true;
        if (dash + 1 < h.size()) {
            const auto to = parseInt(h.substr(dash + 1));
            if (!to || *to < *from) throw ApiError::postgrest(416, "PGRST103", "Requested range not satisfiable");
            range.limit = *to - *from + 1;
        }
    }
    if (const auto o = r.queryValue("offset"); !o.empty()) {
        const auto v = parseInt(o);
        if (!v) throw ApiError::postgrest(400, "PGRST100", "invalid offset");
        range.offset = *v;
        range.given = true;
    }
    if (const auto l = r.queryValue("limit"); !l.empty()) {
        const auto v = parseInt(l);
        if (!v) throw ApiError::postgrest(400, "PGRST100", "invalid limit");
        // The smaller limit wins: a header of 0-99 with limit=20 gives 20 rows. The offset
        // parameter, by contrast, replaces the header's start.
        range.limit = range.limit ? std::min(*range.limit, *v) : *v;
        range.given = true;
    }
    return range;
}

std::string qualified(const Table& t) { return Pg::quoteIdent(t.schema) + "." + Pg::quoteIdent(t.name); }


// Keys become column names in the SQL, so each must be known to the catalogue. PATCH and PUT check
// their object here; an insert without the columns parameter checks its first one, as the others
// must have the same keys.
void checkWriteColumns(const Table& t, const Json& row) {
    if (!row.is_object()) throw ApiError::postgrest(400, "PGRST102", "All object keys must match");
    for (const auto& [key, _] : row.items())
        if (!t.column(key))
            throw ApiError::postgrest(400, "PGRST204",
                                      "Could not find the '" + key + "' column of '" + t.name + "' in the schema cache");
}

// A comma-separated list of column names, each bare or in double quotes ("a","b" as the platform's
// JavaScript client sends the `columns` parameter).
std::vector<std::string> parseColumnNames(const std::string& raw, const std::string& what) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false, wasQuoted = false;
    // Ends one name. Unlike parseList it refuses an empty element, so "a,,b" or a trailing comma
    // fails, and so would an empty text; callers therefore test for a missing parameter first.
    auto finish = [&] {
        const std::string name = wasQuoted ? cur : trim(cur);
        if (name.empty()) throw ApiError::postgrest(400, "PGRST100", "failed to parse " + what + " parameter (" + raw + ")");
        out.push_back(name);
        cur.clear();
        wasQuoted = false;
    };
    for (std::size_t i = 0; i < raw.size(); ++i) {
        const char c = raw[i];
        if (quoted) {
            if (c == '\\' && i + 1 < raw.size()) cur += raw[++i];
            else if (c == '"') quoted = false;
            else cur += c;
        } else if (c == '"') {
            quoted = wasQuoted = true;
        } else if (c == ',') {
            finish();
        } else {
            cur += c;
        }
    }
    if (quoted) throw ApiError::postgrest(400, "PGRST100", "failed to parse " + what + " parameter (" + raw + ")");
    finish();
    return out;
}

// The columns an insert takes from its objects: those the `columns` parameter names (other keys are
// ignored, absent ones are null or the column default), else the keys of the first object, which every
// object must share.
std::vector<std::string> insertColumns(const Request& r, const Table& t, const Json& rows) {
    std::vector<std::string> cols;
    for (const auto& row : rows)
        if (!row.is_object()) throw ApiError::postgrest(400, "PGRST102", "All object keys must match");
    if (const auto given = r.queryValue("columns"); !given.empty()) {
        for (const auto& name : parseColumnNames(given, "columns")) {
            if (!t.column(name))
                throw ApiError::postgrest(400, "PGRST204",
                                          "Could not find the '" + name + "' column of '" + t.name + "' in the schema cache");
            // A repeated name is dropped, because Postgres refuses an INSERT that lists a column
            // twice. The order of first mention is kept.
            if (std::find(cols.begin(), cols.end(), name) == cols.end()) cols.push_back(name);
        }
        return cols;
    }
    if (rows.empty()) return cols;
    checkWriteColumns(t, rows[0]);
    for (const auto& [key, _] : rows[0].items()) cols.push_back(key);
    for (const auto& row : rows) {
        // The same number of keys with every expected key present means the same set in whatever
        // order. With columns a and b, {"b":1,"a":2} passes, while {"a":1} and {"a":1,"c":2} fail.
        bool same = row.size() == cols.size();
        for (std::size_t i = 0; same && i < cols.size(); ++i) same = row.contains(cols[i]);
        if (!same) throw ApiError::postgrest(400, "PGRST102", "All object keys must match");
    }
    return cols;
}

// The rows are already JSON texts from the database, so they are joined as they are, without
// parsing them again. No rows give "[]".
std::string joinRows(const std::vector<std::string>& rows) {
    std::string out = "[";
    for (std::size_t i = 0; i < rows.size(); ++i) out += (i ? "," : "") + rows[i];
    return out + "]";
}

// Sets the content type only for a single object; otherwise the one a new Response starts with
// stays.
Response jsonText(int status, std::string body, bool object = false) {
    Response r;
    r.status = status;
    r.body = std::move(body);
    if (object) r.contentType = std::string(kObjectMime) + "; charset=utf-8";
    return r;
}

ApiError notSingle(long long n) {
    return ApiError::postgrest(406, "PGRST116", "JSON object requested, multiple (or no) rows returned",
                               "The result contains " + std::to_string(n) + " rows");
}

// The profile header depends on the method: a GET is read by Accept-Profile, anything else by
// Content-Profile, and this includes POST calls of functions. No header means public, and the
// other schema is open to service_role only.
std::string schemaFor(const Request& r, const Caller& caller) {
    const bool reading = r.method == "GET";
    std::string profile = r.header(reading ? "accept-profile" : "content-profile");
    if (profile.empty()) return "public";
    if (profile == "public" || (profile == "stand_in" && caller.role == "service_role")) return profile;
    throw ApiError::postgrest(406, "PGRST106", "The schema must be one of the following: public");
}

}  // namespace

// Builds the whole read as one statement that returns one row: the number of rows on the page, the
// page as a JSON array, and its first object or NULL. The count is taken after LIMIT and OFFSET,
// so it is not the table's total. params is overwritten and belongs to the returned text.
std::string readStatement(const Request& request, const Table& t, PgParams& params, const Catalogue* catalogue) {
    Sql sql;
    const SelectSql select = selectSql(catalogue ? *catalogue : noRelationships(), t, "_t", parseSelect(request.queryValue("select")));
    const std::string where = rowConditions(request, t, sql, select.inner);
    const std::string order = orderClause(request, t);
    const Range range = requestRange(request);
    std::string page;
    // The test is on the optional, not its value, so limit=0 still yields LIMIT 0 and an empty
    // page. An offset of 0 changes nothing and is left out.
    if (range.limit) page += " LIMIT " + std::to_string(*range.limit);
    if (range.offset) page += " OFFSET " + std::to_string(range.offset);
    params = std::move(sql.params);
    // The first row on its own only for a single-object answer: picking it out of the aggregate parses
    // the whole aggregate once more.
    const std::string first = wantsObject(request) ? "(json_agg(_r) -> 0)::text" : "NULL";
    // json_agg over no rows is NULL, hence the coalesce to an empty array. The outer aggregate
    // yields one row even for an empty page, so read can fetch row 0 without checking.
    return "SELECT count(*), coalesce(json_agg(_r), '[]')::text, " + first + " FROM (SELECT " + select.list + " FROM " +
           qualified(t) + " AS _t" + where + order + page + ") AS _r";
}

namespace {

// Whether the rows of a write were inserted: an expression over the written row _t, and whether an
// answer without rows still asks for it (an upsert's status tells it).
struct Inserted {
    const char* sql;
    bool told;
};
// A freshly inserted row version has xmax 0, while one that ON CONFLICT DO UPDATE has rewritten
// carries the id of the transaction that locked it. This tells the two outcomes of an upsert
// apart.
constexpr Inserted kUpserted{"_t.xmax = 0", true};
constexpr Inserted kInsertedAll{"true", false};
constexpr Inserted kInsertedNone{"false", false};

// Uses the code that Postgres gives a cancelled statement and the status that statusForSqlState
// gives class 57, so running out of time looks the same to a caller before and during a statement.
ApiError timedOut() { return ApiError::postgrest(500, "57014", "canceling statement due to statement timeout"); }

// The rows a write returns, shaped by the select list: the written rows held in a CTE, each read as _t
// through the list (embedded resources included). The second column tells whether the row was inserted.
std::string returnedRows(const std::string& write, const SelectSql& shape, const char* inserted) {
    std::string where;
    for (const std::string& c : shape.inner) where += (where.empty() ? " WHERE " : " AND ") + c;
    // RETURNING _t keeps each written row whole in _row, and the LATERAL part unpacks it under the
    // name _t again, so a select list made for the table works unchanged. Conditions of inner
    // embeddings only drop rows from the answer; the write itself has still touched them.
    return "WITH _w AS (" + write + " RETURNING _t AS _row, " + std::string(inserted) + " AS _ins) SELECT (SELECT to_json(_r) FROM (SELECT " +
           shape.list + ") AS _r)::text, _w._ins FROM _w CROSS JOIN LATERAL (SELECT (_w._row).*) AS _t" + where;
}

}  // namespace

Json parseRestBody(const Request& r, std::optional<std::chrono::steady_clock::time_point> deadline) {
    // A missing body counts as an empty object: a POST to a table then inserts one row of
    // defaults, and a function is called without arguments.
    if (trim(r.body).empty()) return Json::object();
    JsonTextError error = JsonTextError::none;
    bool late = false;
    Json j = parseRequestJson(r.body, &error, deadline, &late);
    // The specific causes are tested before the general is_discarded, so that lateness, size and
    // depth each get their own answer instead of plain invalid JSON.
    if (late) throw timedOut();
    if (error == JsonTextError::tooLarge) throw ApiError::postgrest(413, "PGRST413", "Payload too large");
    if (error == JsonTextError::tooDeep)
        throw ApiError::postgrest(400, "PGRST102", "Empty or invalid json", "The JSON value nests more than " + std::to_string(kMaxJsonDepth) + " levels deep");
    if (j.is_discarded()) throw ApiError::postgrest(400, "PGRST102", "Empty or invalid json");
    return j;
}

// The body holds all four keys, with details and hint as JSON null when there is nothing to say,
// so clients can read them without testing for presence.
ApiError ApiError::postgrest(int status, std::string code, std::string message, Json details, Json hint) {
    Json body = Json::object();
    body["code"] = std::move(code);
    body["details"] = std::move(details);
    body["hint"] = std::move(hint);
    body["message"] = std::move(message);
    return ApiError{status, std::move(body)};
}

// Exact codes must come before their class prefixes: 25006 gives 405 although class 25 gives 500,
// 54001 gives 400 although class 54 gives 413, and P0001 gives 400 although class P0 gives 500.
// Codes not listed, such as 23502, fall through to 400.
int statusForSqlState(const std::string& s, bool anonymous) {
    auto starts = [&](const char* p) { return s.rfind(p, 0) == 0; };
    if (s == "23503" || s == "23505" || s == "23P01") return 409;
    // A value too deep for the server's stack is the request's fault, not a size the caller can tune.
    if (s == "54001") return 400;
    // Lack of privilege is 401 for the anon role, since signing in may help, and 403 for a caller
    // who already has an identity.
    if (s == "42501") return anonymous ? 401 : 403;
    if (s == "P0001") return 400;
    if (s == "42883" || s == "42P01") return 404;
    if (s == "25006") return 405;
    if (starts("08") || starts("53")) return 503;
    if (starts("0L") || starts("0P") || starts("28")) return 403;
    if (starts("54")) return 413;
    if (starts("09") || starts("25") || starts("2D") || starts("38") || starts("39") || starts("3B") || starts("40") ||
        starts("55") || starts("57") || starts("58") || starts("F0") || starts("HV") || starts("P0") || starts("XX"))
        return 500;
    return 400;
}

ApiError fromPgError(const PgError& e, bool anonymous) {
    // A custom error (RAISE SQLSTATE 'PGRST'): the message is the body {code, message, details, hint}, the
    // detail {"status": …} its status.
    if (e.sqlstate == "PGRST") {
        const Json body = parseRequestJson(e.message);
        const Json meta = parseRequestJson(e.detail.value_or(std::string()));
        // The order of the tests matters: the type is known to be an integer before get<int> reads
        // it. With the detail {"status": 402} the answer is 402; a status of 99 or 600, or a
        // missing detail, leads to the PGRST121 error below.
        const bool statusOk = meta.is_object() && meta.contains("status") && meta["status"].is_number_integer() &&
                              meta["status"].get<int>() >= 100 && meta["status"].get<int>() <= 599;
        if (!body.is_object() || !statusOk)
            return ApiError::postgrest(500, "PGRST121", "Could not parse JSON in the \"RAISE SQLSTATE 'PGRST'\" error",
                                       "Invalid JSON value for MESSAGE or DETAIL");
        // A missing key reads as null. code and message fall back to an empty string when they are
        // not text, while details and hint pass through as whatever JSON they hold.
        auto field = [&](const char* key) { return body.contains(key) ? body[key] : Json(nullptr); };
        return ApiError::postgrest(meta["status"].get<int>(), field("code").is_string() ? field("code").get<std::string>() : std::string(),
                                   field("message").is_string() ? field("message").get<std::string>() : std::string(),
                                   field("details"), field("hint"));
    }
    // The stack-depth hint names a server setting; it is no advice for a caller.
    const bool hideHint = e.sqlstate == "54001";
    return ApiError::postgrest(statusForSqlState(e.sqlstate, anonymous), e.sqlstate, e.message,
                               e.detail ? Json(*e.detail) : Json(nullptr), e.hint && !hideHint ? Json(*e.hint) : Json(nullptr));
}

// Only anon and authenticated have a limit; for other roles ms stays 0, and a setting of 0 or less
// also means none. The time runs from the start of the request where that is known: with a limit
// of 8000 ms, a request begun 3 seconds ago has 5000 ms left.
std::optional<RestApi::Deadline> RestApi::deadlineFor(const Request& request, const Caller& caller) const {
    int ms = 0;
    if (caller.role == "anon") ms = m_settings.anonStatementTimeoutMs;
    else if (caller.role == "authenticated") ms = m_settings.authenticatedStatementTimeoutMs;
    if (ms <= 0) return std::nullopt;
    return request.started.value_or(std::chrono::steady_clock::now()) + std::chrono::milliseconds(ms);
}

void RestApi::applyStatementTimeout(const std::optional<Deadline>& deadline) {
    if (!deadline) return;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*deadline - std::chrono::steady_clock::now()).count();
    // Zero has to be refused here along with negative values, because Postgres reads a
    // statement_timeout of 0 as no limit at all. The third argument below makes the setting local,
    // so this must run inside the transaction it is meant for.
    if (left <= 0) throw timedOut();
    m_pg.exec("SELECT set_config('statement_timeout', $1, true)", {std::to_string(left)});
}

// Needs an open transaction: with true as the last argument each setting ends with it, so the role
// and claims do not stay on the connection for the next request. It must run before the caller's
// statement, whose privileges and policies depend on the role and may read the claims.
void RestApi::applyRequestSettings(Pg& pg, const Request& request, const Caller& caller) {
    Json headers = Json::object();
    // The headers that carry credentials are left out, so SQL code reading request.headers does
    // not see them. The names are compared in lower case.
    for (const auto& [k, v] : request.headers)
        if (k != "authorization" && k != "apikey" && k != "cookie") headers[k] = v;
    pg.exec("SELECT set_config('role', $1, true), set_config('request.jwt.claims', $2, true), "
            "set_config('request.headers', $3, true), set_config('request.method', $4, true), "
            "set_config('request.path', $5, true)",
            {caller.role, caller.claims.dump(), headers.dump(), request.method, request.path});
}

// The schema and deadline are worked out inside the try, so their errors become answers too. The
// rpc/ prefix is tested first, because any other path containing a slash is refused; rpc/sum calls
// the function sum.
Response RestApi::handle(const Request& request, const Caller& caller, const std::string& path) {
    const bool anonymous = caller.role == "anon";
    try {
        const std::string schema = schemaFor(request, caller);
        const auto deadline = deadlineFor(request, caller);
        if (path.rfind("rpc/", 0) == 0) return rpc(request, caller, schema, path.substr(4), deadline);
        if (path.empty() || path.find('/') != std::string::npos)
            throw ApiError::postgrest(404, "PGRST125", "Invalid path specified in request URL");
        return table(request, caller, schema, path, deadline);
    } catch (const ApiError& e) {
        return Response::json(e.status, e.body);
    } catch (const PgError& e) {
        const ApiError a = fromPgError(e, anonymous);
        return Response::json(a.status, a.body);
    }
}

Response RestApi::table(const Request& request, const Caller& caller, const std::string& schema, const std::string& name,
                        const std::optional<Deadline>& deadline) {
    // On a miss the catalogue is loaded again and asked once more, so a table created since the
    // last load is found without a restart. The price is a reload for each request naming an
    // unknown table.
    auto t = m_catalogue.table(schema, name);
    if (!t) {
        m_catalogue.load(m_pg, {"public", "stand_in"});
        t = m_catalogue.table(schema, name);
    }
    if (!t) throw ApiError::postgrest(404, "42P01", "relation \"" + schema + "." + name + "\" does not exist");
    const std::string m = request.method;
    if (m == "GET") return read(request, caller, *t, deadline);
    if (m != "POST" && m != "PATCH" && m != "DELETE" && m != "PUT")
        throw ApiError::postgrest(405, "PGRST117", "Unsupported HTTP method: " + m);

    const Preferences prefer = preferences(request);
    const bool single = wantsObject(request);
    const bool representation = prefer.returning == "representation";
    // The select list and the body are parsed before the transaction opens, so a malformed request
    // does not start one. A bad select fails the write even when no rows are asked back.
    const SelectSql shape = selectSql(m_catalogue, *t, "_t", parseSelect(request.queryValue("select")));
    const Json body = m == "DELETE" ? Json::object() : parseRestBody(request, deadline);

    return m_pg.transaction([&]() -> Response {
        applyRequestSettings(m_pg, request, caller);
        applyStatementTimeout(deadline);

        // Runs a write: with a representation its rows as the select list shapes them, else (for an upsert)
        // only whether each row was inserted.
        std::vector<std::string> rows;
        bool inserted = false;
        long long affected = 0;
        auto write = [&](const std::string& statement, const PgParams& params, const Inserted& how) {
            // A POST of rows without columns calls this once per row, so rows, inserted and
            // affected add up over the calls. In this branch affected counts the rows returned,
            // and one inserted row is enough to set inserted.
            if (representation) {
                const PgResult res = m_pg.exec(returnedRows(statement, shape, how.sql), params);
                for (int i = 0; i < res.rows(); ++i) {
                    rows.push_back(res.text(i, 0));
                    inserted = inserted || res.text(i, 1) == "t";
                }
                affected += res.rows();
            } else if (how.told) {
                const PgResult res = m_pg.exec(statement + " RETURNING " + how.sql, params);
                for (int i = 0; i < res.rows(); ++i) inserted = inserted || res.text(i, 0) == "t";
                affected += res.rows();
            } else {
                affected += m_pg.exec(statement, params).affected();
            }
        };
        // A single object asked for: exactly one row written (for an insert, only when it is returned).
        auto answer = [&](int status, int emptyStatus) {
            // With a representation the returned rows decide, otherwise the number written. A POST
            // without a representation is not held to a single row. Past this check rows[0] exists
            // for a single answer.
            if (single && representation && rows.size() != 1) throw notSingle((long long)rows.size());
            if (single && !representation && m != "POST" && affected != 1) throw notSingle(affected);
            if (!representation) return Response::empty(emptyStatus);
            return single ? jsonText(status, rows[0], true) : jsonText(status, joinRows(rows));
        };

        if (m == "POST") {
            // A lone object is wrapped in an array, so one row and many take the same path below.
            Json items = body.is_object() ? Json::array({body}) : body;
            if (!items.is_array()) throw ApiError::postgrest(400, "PGRST102", "Empty or invalid json");
            const std::vector<std::string> cols = insertColumns(request, *t, items);
            std::vector<std::string> conflict;
            if (const auto oc = request.queryValue("on_conflict"); !oc.empty()) {
                for (const auto& c : parseColumnNames(oc, "on_conflict")) {
                    requireColumn(*t, c);
                    conflict.push_back(c);
                }
            } else {
                // With neither an on_conflict parameter nor a primary key this stays empty, and
                // the insert then runs without a conflict clause.
                conflict = t->primaryKey;
            }
            // Without a conflict target (no primary key, no on_conflict) the resolution does not apply.
            const std::string resolution = conflict.empty() ? std::string() : prefer.resolution;
            const bool merge = resolution == "merge-duplicates";
            std::string onConflict;
            if (!resolution.empty()) {
                std::string target, sets;
                for (const auto& c : conflict) target += (target.empty() ? "" : ", ") + Pg::quoteIdent(c);
                if (merge)
                    for (const auto& c : cols)
                        sets += (sets.empty() ? "" : ", ") + Pg::quoteIdent(c) + " = EXCLUDED." + Pg::quoteIdent(c);
                // A merge of id and name on id gives ON CONFLICT ("id") DO UPDATE SET "id" =
                // EXCLUDED."id", "name" = EXCLUDED."name". Without columns there is nothing to
                // set, and as SET needs at least one assignment the clause becomes DO NOTHING, the
                // same as for ignore-duplicates.
                onConflict = " ON CONFLICT (" + target + ") DO " + (sets.empty() ? "NOTHING" : "UPDATE SET " + sets);
            }
            // A merge tells of each row whether it was inserted, for the answer's status.
            const Inserted& insertedFlag = merge ? kUpserted : kInsertedAll;
            // An empty array writes nothing: without the columns parameter the loop here has no
            // turns, and with it neither branch runs.
            if (cols.empty()) {
                // Objects without columns: one row of defaults each.
                for (std::size_t i = 0; i < items.size(); ++i)
                    write("INSERT INTO " + qualified(*t) + " AS _t DEFAULT VALUES" + onConflict, {}, insertedFlag);
            } else if (!items.empty()) {
                // One statement for all rows, so a batch that hits one row twice fails as a whole.
                std::string names;
                for (const auto& c : cols) names += (names.empty() ? "" : ", ") + Pg::quoteIdent(c);
                Sql sql;
                std::string source;
                if (!prefer.missingDefault) {
                    // All rows from one bound array: absent keys are null.
                    std::string picked;
                    for (const auto& c : cols) picked += (picked.empty() ? "" : ", ") + std::string("_p.") + Pg::quoteIdent(c);
                    // json_populate_recordset converts the JSON values to the table's column
                    // types, and the whole batch takes one parameter however many rows it has.
                    source = " SELECT " + picked + " FROM json_populate_recordset(NULL::" + qualified(*t) + ", " + sql.bind(items.dump()) +
                             "::json) AS _p";
                } else {
                    // Absent keys take the column default, row by row.
                    std::string values;
                    for (const auto& row : items) {
                        // DEFAULT is allowed in an INSERT's VALUES list but not in a SELECT, which
                        // is why this path writes out rows. With columns a and b, the objects
                        // {"a":1} and {"a":2,"b":3} become one row of a from $1 and DEFAULT, and
                        // one of a and b from $2.
                        const std::string record = "(json_populate_record(NULL::" + qualified(*t) + ", " + sql.bind(row.dump()) + "::json))";
                        std::string cells;
                        for (const auto& c : cols)
                            cells += (cells.empty() ? "" : ", ") + (row.contains(c) ? record + "." + Pg::quoteIdent(c) : std::string("DEFAULT"));
                        values += (values.empty() ? "(" : ", (") + cells + ")";
                    }
                    source = " VALUES " + values;
                }
                // The alias _t is required: returnedRows returns _t and kUpserted reads _t.xmax.
                write("INSERT INTO " + qualified(*t) + " AS _t (" + names + ")" + source + onConflict, sql.params, insertedFlag);
            }
            // Created when a row was inserted; a merge that only updated rows answers 200.
            Response r = answer(merge && !inserted ? 200 : 201, merge && !inserted ? 200 : 201);
            // Lists only what took effect: the local resolution is used, not the one asked for, so
            // a table without a conflict target does not report it.
            std::string applied;
            auto apply = [&](const std::string& p) { applied += (applied.empty() ? "" : ", ") + p; };
            if (!resolution.empty()) apply("resolution=" + resolution);
            if (prefer.missingDefault) apply("missing=default");
            if (prefer.returningGiven) apply("return=" + prefer.returning);
            if (!applied.empty()) r.headers.push_back({"Preference-Applied", applied});
            return r;
        }

        if (m == "PUT") {
            const Json row = putRow(request, *t, body);
            Sql sql;
            const std::string record = sql.bind(row.dump());
            std::string names, picked, sets, target;
            for (const auto& [key, _] : row.items()) {
                names += (names.empty() ? "" : ", ") + Pg::quoteIdent(key);
                picked += (picked.empty() ? "" : ", ") + std::string("_p.") + Pg::quoteIdent(key);
                // The list is never empty, because putRow refuses a row that lacks a primary-key
                // column or a table without such a key. Only keys in the row are set, so on an
                // update the columns it leaves out keep their values, and on an insert they take
                // their defaults.
                sets += (sets.empty() ? "" : ", ") + Pg::quoteIdent(key) + " = EXCLUDED." + Pg::quoteIdent(key);
            }
            for (const auto& c : t->primaryKey) target += (target.empty() ? "" : ", ") + Pg::quoteIdent(c);
            write("INSERT INTO " + qualified(*t) + " AS _t (" + names + ") SELECT " + picked + " FROM json_populate_record(NULL::" +
                      qualified(*t) + ", " + record + "::json) AS _p ON CONFLICT (" + target + ") DO UPDATE SET " + sets,
                  sql.params, kUpserted);
            Response r = answer(inserted ? 201 : 200, 204);
            if (prefer.returningGiven) r.headers.push_back({"Preference-Applied", "return=" + prefer.returning});
            return r;
        }

        // PATCH and DELETE.
        Sql sql;
        std::string stmt;
        if (m == "PATCH") {
            checkWriteColumns(*t, body);
            // An UPDATE needs at least one assignment, so an empty object is answered as a change
            // of no rows, without running a statement.
            if (body.empty()) return representation ? jsonText(200, "[]") : Response::empty(204);
            const std::string record = sql.bind(body.dump());
            std::string sets;
            for (const auto& [key, _] : body.items())
                sets += (sets.empty() ? "" : ", ") + Pg::quoteIdent(key) + " = _new." + Pg::quoteIdent(key);
            // json_populate_record fills absent columns with null, but SET names only the body's
            // keys, so the others stay untouched. For {"name":"A"} and id=eq.7 the update sets
            // "name" = _new."name" from $1 where _t."id" = $2.
            stmt = "UPDATE " + qualified(*t) + " AS _t SET " + sets + " FROM json_populate_record(NULL::" + qualified(*t) + ", " +
                   record + "::json) AS _new";
        } else {
            stmt = "DELETE FROM " + qualified(*t) + " AS _t";
        }
        // Runs after the body has been bound, so the body is $1 and the filters count on from $2;
        // a DELETE starts its filters at $1.
        stmt += whereClause(request, *t, sql);
        write(stmt, sql.params, kInsertedNone);
        return answer(200, 204);
    });
}

Response RestApi::read(const Request& request, const Caller& caller, const Table& t, const std::optional<Deadline>& deadline) {
    const Preferences prefer = preferences(request);
    const bool single = wantsObject(request);
    return m_pg.transaction([&]() -> Response {
        applyRequestSettings(m_pg, request, caller);
        applyStatementTimeout(deadline);
        PgParams params;
        const std::string statement = readStatement(request, t, params, &m_catalogue);
        // The same parse as inside readStatement, repeated because Content-Range and the 206 test
        // need the offset.
        const Range range = requestRange(request);
        const auto res = m_pg.exec(statement, params);
        const long long n = std::stoll(res.text(0, 0));
        std::optional<long long> total;
        if (prefer.countExact) {
            // A separate statement with its own numbering from $1. It has the filters but no LIMIT
            // or OFFSET, and so gives the full total.
            Sql countSql;
            const SelectSql select = selectSql(m_catalogue, t, "_t", parseSelect(request.queryValue("select")));
            const std::string countWhere = rowConditions(request, t, countSql, select.inner);
            // The page query has used up some of the time, so the count gets only what is left
            // until the same deadline.
            applyStatementTimeout(deadline);
            total = std::stoll(m_pg.exec("SELECT count(*) FROM " + qualified(t) + " AS _t" + countWhere, countSql.params).text());
        }
        if (single && n != 1) throw notSingle(n);
        Response r = single ? jsonText(200, res.text(0, 2), true) : jsonText(200, res.text(0, 1));
        const std::string span = n == 0 ? "*" : std::to_string(range.offset) + "-" + std::to_string(range.offset + n - 1);
        r.headers.push_back({"Content-Range", span + "/" + (total ? std::to_string(*total) : "*")});
        // Partial only if rows remain after this page: 20 + 10 is below 57, so 206, while a page
        // that reaches the end stays 200 whatever its offset.
        if (total && range.given && n > 0 && range.offset + n < *total) r.status = 206;
        return r;
    });
}

Json RestApi::putRow(const Request& request, const Table& t, const Json& body) {
    if (!request.queryValue("limit").empty() || !request.queryValue("offset").empty())
        throw ApiError::postgrest(400, "PGRST114", "limit/offset querystring parameters are not allowed for PUT");
    // The filters name each primary-key column once, with eq.
    std::map<std::string, std::string> key;
    bool keyed = !t.primaryKey.empty();
    // For a key of a and b only ?a=eq.1&b=eq.2 passes, in either order. Another column, another
    // operator, a repeated or a missing one ends in the 405 below, as does a table without a
    // primary key.
    for (const auto& [name, value] : request.query) {
        if (kReservedParams.count(name)) continue;
        const bool inKey = std::find(t.primaryKey.begin(), t.primaryKey.end(), name) != t.primaryKey.end();
        if (!inKey || value.rfind("eq.", 0) != 0 || key.count(name)) keyed = false;
        else key[name] = value.substr(3);
    }
    if (!keyed || key.size() != t.primaryKey.size())
        throw ApiError::postgrest(405, "PGRST105", "Filters must include all and only primary key columns with 'eq' operators");
    // One row: an object, or the first of an array.
    const Json row = body.is_array() && !body.empty() ? body[0] : body;
    // An empty array was not unwrapped above and is refused here, as it is not an object.
    checkWriteColumns(t, row);
    for (const auto& [name, value] : key) {
        // The URL holds text, so the payload value is compared as text: a string without its
        // quotes, anything else as its JSON form. The number 7 and the string "7" both match eq.7.
        const bool same = row.contains(name) && (row[name].is_string() ? row[name].get<std::string>() : row[name].dump()) == value;
        if (!same) throw ApiError::postgrest(400, "PGRST115", "Payload values do not match URL in primary key column(s)");
    }
    return row;
}

Response RestApi::rpc(const Request& request, const Caller& caller, const std::string& schema, const std::string& name,
                      const std::optional<Deadline>& deadline) {
    // Read with GET (a HEAD comes as its GET), the arguments in the query string, in a read-only
    // transaction: a function that writes is refused (25006), so that writing functions stay POST-only.
    const bool reading = request.method == "GET";
    if (!reading && request.method != "POST")
        throw ApiError::postgrest(405, "PGRST117", "Unsupported HTTP method: " + request.method);
    // Looked up like a table, with one reload on a miss. The error waits until the arguments are
    // read, because its message lists their names.
    auto f = m_catalogue.function(schema, name);
    if (!f) {
        m_catalogue.load(m_pg, {"public", "stand_in"});
        f = m_catalogue.function(schema, name);
    }
    // The arguments given: texts from the query string, or the values of the body's object.
    std::vector<std::pair<std::string, Json>> given;
    if (reading) {
        // Of a repeated parameter the first value counts. The values stay texts and get their type
        // from the cast in the call.
        for (const auto& item : request.query)
            if (!kReservedParams.count(item.first) &&
                std::none_of(given.begin(), given.end(), [&](const auto& g) { return g.first == item.first; }))
                given.emplace_back(item.first, Json(item.second));
    } else {
        Json body = parseRestBody(request, deadline);
        if (!body.is_object()) throw ApiError::postgrest(400, "PGRST102", "Empty or invalid json");
        for (auto& [k, v] : body.items()) given.emplace_back(k, std::move(v));
    }
    auto notFound = [&] {
        std::string params;
        for (const auto& [k, _] : given) params += (params.empty() ? "" : ", ") + k;
        return ApiError::postgrest(404, "PGRST202",
                                   "Could not find the function " + schema + "." + name + "(" + params + ") in the schema cache",
                                   "Searched for the function " + schema + "." + name + " with parameters " + params);
    };
    if (!f) throw notFound();
    Sql sql;
    std::string args;
    for (const auto& a : f->args) {
        const auto g = std::find_if(given.begin(), given.end(), [&](const auto& p) { return p.first == a.name; });
        if (g == given.end()) {
            // Leaving the argument out of the call lets Postgres fill in the declared default. A
            // missing argument without one makes the function count as not found.
            if (a.hasDefault) continue;
            throw notFound();
        }
        const Json& v = g->second;
        // A null is sent as SQL NULL. A string goes in bare, except for a json or jsonb argument
        // from a body: there "a" must keep its quotes to be valid JSON. In a GET the text is taken
        // to be JSON already. Numbers, arrays and objects go in as their JSON text.
        PgParam value;
        if (v.is_null()) value = std::nullopt;
        else if (v.is_string() && (reading || (a.type != "json" && a.type != "jsonb"))) value = v.get<std::string>();
        else value = v.dump();
        sql.params.push_back(value);
        // Named notation, as in "a" := $1::integer, keeps the call right when an argument with a
        // default is skipped in the middle.
        args += (args.empty() ? "" : ", ") + Pg::quoteIdent(a.name) + " := $" + std::to_string(sql.params.size()) + "::" + a.type;
    }
    // The reverse check: a name that the function does not have is refused, not silently dropped.
    for (const auto& item : given)
        if (std::none_of(f->args.begin(), f->args.end(), [&](const FunctionArg& a) { return a.name == item.first; })) throw notFound();

    const std::string call = Pg::quoteIdent(f->schema) + "." + Pg::quoteIdent(f->name) + "(" + args + ")";
    return m_pg.transaction([&]() -> Response {
        // Set before the function runs, so that its writes fail. The local settings made next are
        // not table writes and still work in a read-only transaction.
        if (reading) m_pg.exec("SET TRANSACTION READ ONLY");
        applyRequestSettings(m_pg, request, caller);
        applyStatementTimeout(deadline);
        Response r;
        if (f->returnsVoid()) {
            m_pg.exec("SELECT " + call, sql.params);
            r = Response::empty(204);
        } else {
            // A set is aggregated into an array, and an empty set gives "[]". Any other result is
            // converted as a single value.
            const std::string stmt = f->returnsSet ? "SELECT coalesce(json_agg(_r), '[]')::text FROM " + call + " AS _r"
                                                   : "SELECT to_json(" + call + ")::text";
            const auto res = m_pg.exec(stmt, sql.params);
            // A function that returns SQL NULL yields NULL from to_json as well, and the answer
            // then is the JSON text null.
            r = jsonText(200, res.value().value_or("null"));
        }
        return r;
    });
}

}  // namespace halvex::backend
