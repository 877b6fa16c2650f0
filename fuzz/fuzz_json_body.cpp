// The gateway's reading of JSON request bodies: the limits before parsing, then what the services do
// with a parsed value (copy, compare, dump).
#include "http_types.h"
#include "rest_api.h"

#include <cstdint>
#include <cstdlib>
#include <string>

using namespace halvex::backend;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Request r;
    r.method = "POST";
    r.body.assign(reinterpret_cast<const char*>(data), size);
    try {
        const Json body = parseRestBody(r);
        const Json copy = body;
        if (copy != body) std::abort();
        std::string text;
        try {
            text = body.dump();
        } catch (const nlohmann::json::type_error&) {
            return 0;  // invalid UTF-8 is refused where a value is dumped
        }
        const Json again = Json::parse(text);
        if (again.dump() != text) std::abort();
    } catch (const ApiError& e) {
        if (e.status != 400 && e.status != 413) std::abort();
    }
    return 0;
}
