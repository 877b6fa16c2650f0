/*
 * Splits a query string into decoded name and value pairs, keeping order and duplicates; splitting
 * comes before decoding, so an encoded '&' or '=' stays part of its item.
 */
#include "http_types.h"

namespace halvex::backend {

namespace {

// Returns -1 for a character that is no hex digit.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// %XX sequences decoded; a '%' without two hex digits stays as it is. '+' is no space.
std::string percentDecoded(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        // Both digits must lie within the text: "%4" stays as it is, while "%41" gives 4 * 16 + 1
        // = 65, 'A'.
        if (s[i] == '%' && i + 2 < s.size()) {
            const int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
            if (hi >= 0 && lo >= 0) {
                out += char(hi * 16 + lo);
                i += 2;
                continue;
            }
        }
        out += s[i];
    }
    return out;
}

}  // namespace

std::vector<std::pair<std::string, std::string>> parseQueryString(const std::string& query) {
    std::vector<std::pair<std::string, std::string>> out;
    std::size_t start = 0;
    while (start <= query.size()) {
        auto end = query.find('&', start);
        if (end == std::string::npos) end = query.size();
        const std::string_view item = std::string_view(query).substr(start, end - start);
        if (!item.empty()) {
            // Only the first '=' separates: "a=b=c" gives "a" and "b=c". "a" alone gets an empty
            // value, and empty items, as in "a&&b", are skipped.
            const auto eq = item.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(percentDecoded(item), std::string());
            else
                out.emplace_back(percentDecoded(item.substr(0, eq)), percentDecoded(item.substr(eq + 1)));
        }
        start = end + 1;
    }
    return out;
}

}  // namespace halvex::backend
