/*
 * Turns request body text into JSON, checking size and then nesting before parsing; a refused or
 * broken text comes back as a discarded value with the reason in the optional out parameter.
 */
#include "http_types.h"

#include "core/ordered_json_builder.h"

namespace halvex::backend {

Json parseRequestJson(const std::string& text, JsonTextError* error,
                      std::optional<std::chrono::steady_clock::time_point> deadline, bool* late) {
    JsonTextError e = JsonTextError::none;
    Json out(Json::value_t::discarded);
    if (late) *late = false;
    if (text.size() > kMaxJsonBodyBytes) {
        e = JsonTextError::tooLarge;
    } else if (jsonNestsDeeper(text, kMaxJsonDepth)) {
        e = JsonTextError::tooDeep;
    } else {
        std::function<bool()> stop;
        // Without a deadline stop stays empty. A parse that the deadline ends also reports
        // invalid, so only late tells it apart from malformed text.
        if (deadline) stop = [at = *deadline] { return std::chrono::steady_clock::now() > at; };
        bool stopped = false;
        out = parseJsonLinear<Json>(text, std::move(stop), &stopped);
        if (out.is_discarded()) {
            e = JsonTextError::invalid;
            if (late) *late = stopped;
        }
    }
    if (error) *error = e;
    return out;
}

}  // namespace halvex::backend
