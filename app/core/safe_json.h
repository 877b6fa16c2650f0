#pragma once

#include "core/ordered_json_builder.h"

#include <nlohmann/json.hpp>

#include <cstddef>
#include <string_view>

namespace halvex {

// Limits of JSON text from outside (backend replies, realtime frames, request bodies). nlohmann's
// parser keeps its own stack, but copying, comparing and dumping a value recurse once per level: a
// value nested a few hundred thousand levels deep exhausts the stack. Texts are checked before they are
// parsed.
inline constexpr std::size_t kMaxJsonDepth = 64;
// The largest backend reply the application reads.
inline constexpr std::size_t kMaxJsonReplyBytes = std::size_t(512) * 1024 * 1024;

// Whether arrays and objects in `text` nest deeper than `maxDepth`. Brackets inside strings do not
// count; the text need not be valid JSON.
inline bool jsonNestsDeeper(std::string_view text, std::size_t maxDepth = kMaxJsonDepth) {
    std::size_t depth = 0;
    bool inString = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inString) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                inString = false;
        } else if (c == '"') {
            inString = true;
        } else if (c == '[' || c == '{') {
            if (++depth > maxDepth) return true;
        } else if ((c == ']' || c == '}') && depth > 0) {
            --depth;
        }
    }
    return false;
}

enum class JsonTextError { none, tooLarge, tooDeep, invalid };

// Parses `text` as JSON within the limits, in time linear in its size; a discarded value (is_discarded()) when it is larger than
// `maxBytes`, nests deeper than `maxDepth` or is not JSON. `error` tells which.
template <typename J = nlohmann::ordered_json>
J parseJsonLimited(std::string_view text, std::size_t maxBytes, std::size_t maxDepth = kMaxJsonDepth,
                   JsonTextError* error = nullptr) {
    JsonTextError e = JsonTextError::none;
    J out(J::value_t::discarded);
    if (text.size() > maxBytes)
        e = JsonTextError::tooLarge;
    else if (jsonNestsDeeper(text, maxDepth))
        e = JsonTextError::tooDeep;
    else {
        out = parseJsonLinear<J>(text);
        if (out.is_discarded()) e = JsonTextError::invalid;
    }
    if (error) *error = e;
    return out;
}

}  // namespace halvex
