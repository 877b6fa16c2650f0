// The gateway's reading of PostgREST query strings: filters, select lists, order and range, translated
// into a statement. Every value from the address must be bound, never written into the statement.
#include "http_types.h"
#include "rest_api.h"

#include <algorithm>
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
        // The statement's own literal is its only quoted text.
        if (std::count(sql.begin(), sql.end(), '\'') != 2) std::abort();
        if (std::count(sql.begin(), sql.end(), '$') != long(params.size())) std::abort();
    } catch (const ApiError&) {
    }
    return 0;
}
