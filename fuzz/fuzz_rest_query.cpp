// The gateway's reading of PostgREST query strings: filters, select lists, order and range, translated
// into a statement. Every value from the address must be bound, never written into the statement.
#include "http_types.h"
#include "rest_api.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace halvex::backend;

namespace {

const Table& table() {
    static const Table t{.schema = "public",
                         .name = "room",
                         .columns = {{"id", "bigint"}, {"name", "text"}, {"office_id", "bigint"}, {"a\"b", "text"}},
                         .primaryKey = {"id"}};
    return t;
}

// The quotes of literals and the parameter marks of `sql`, outside quoted identifiers (a select alias may
// hold either inside its double quotes) and, for the marks, outside literals.
struct Marks {
    long quotes = 0;
    long params = 0;
};
Marks marksOf(const std::string& sql) {
    Marks m;
    bool identifier = false, literal = false;
    for (std::size_t i = 0; i < sql.size(); ++i) {
        const char c = sql[i];
        if (identifier) {
            if (c == '"') {
                if (i + 1 < sql.size() && sql[i + 1] == '"') ++i;
                else identifier = false;
            }
        } else if (literal) {
            if (c == '\'') {
                ++m.quotes;
                if (i + 1 < sql.size() && sql[i + 1] == '\'') ++m.quotes, ++i;
                else literal = false;
            }
        } else if (c == '"') {
            identifier = true;
        } else if (c == '\'') {
            ++m.quotes;
            literal = true;
        } else if (c == '$') {
            ++m.params;
        }
    }
    return m;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The first line is the Range header, the rest the query string.
    const std::string input(reinterpret_cast<const char*>(data), size);
    const auto newline = input.find('\n');
    Request r;
    r.method = "GET";
    r.path = "/rest/v1/room";
    if (newline != std::string::npos) r.headers["range"] = input.substr(0, newline);
    r.query = parseQueryString(newline == std::string::npos ? input : input.substr(newline + 1));
    try {
        PgParams params;
        const std::string sql = readStatement(r, table(), params);
        // The statement's own literal is its only quoted text, and every value is a parameter.
        const Marks marks = marksOf(sql);
        if (marks.quotes != 2) std::abort();
        if (marks.params != long(params.size())) std::abort();
    } catch (const ApiError&) {
    }
    return 0;
}
