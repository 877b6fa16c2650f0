#include "data/services/universal/page_scan.h"

#include "core/utf8.h"

#include <cstdint>
#include <limits>
#include <string>

namespace halvex {

namespace {

constexpr int kMaxDepth = 512;

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A recursive-descent check of the JSON grammar (RFC 8259, UTF-8 inside strings included) that keeps
// nothing but what the page's shape needs.
struct Scanner {
    const char* p;
    const char* end;

    void ws() {
        while (p < end && (*p == ' ' || *p == '\n' || *p == '\r' || *p == '\t')) ++p;
    }

    bool literal(std::string_view word) {
        if (std::size_t(end - p) < word.size() || std::string_view(p, word.size()) != word) return false;
        p += word.size();
        return true;
    }

    // Four hex digits after "\u"; -1 when they are not.
    int codeUnit() {
        if (end - p < 4) return -1;
        int v = 0;
        for (int i = 0; i < 4; ++i) {
            const int d = hexDigit(p[i]);
            if (d < 0) return -1;
            v = v * 16 + d;
        }
        p += 4;
        return v;
    }

    // One UTF-8 sequence starting with a byte of 0x80 or above.
    bool utf8() {
        const std::size_t n = utf8SequenceLength(reinterpret_cast<const unsigned char*>(p), std::size_t(end - p));
        p += n;
        return n > 0;
    }

    // A string from its opening quote; `key` gets what it decodes to when it is at most two ASCII
    // characters (enough to tell the key "id"), else stays empty.
    bool string(std::string* key = nullptr) {
        ++p;
        bool shortAscii = key != nullptr;
        std::string decoded;
        while (p < end) {
            if (!shortAscii)
                while (p < end) {
                    const auto u = static_cast<unsigned char>(*p);
                    if (u == '"' || u == '\\' || u < 0x20 || u >= 0x80) break;
                    ++p;
                }
            if (p == end) break;
            const char c = *p;
            if (c == '"') {
                ++p;
                if (key) *key = shortAscii ? decoded : std::string();
                return true;
            }
            const auto u = static_cast<unsigned char>(c);
            if (u < 0x20) return false;
            if (u >= 0x80) {
                if (!utf8()) return false;
                shortAscii = false;
                continue;
            }
            if (c != '\\') {
                if (shortAscii && (decoded.size() < 2)) decoded += c;
                else shortAscii = false;
                ++p;
                continue;
            }
            if (++p == end) return false;
            const char e = *p++;
            int unit = -1;
            switch (e) {
                case '"': case '\\': case '/': unit = e; break;
                case 'b': case 'f': case 'n': case 'r': case 't': unit = 0x100; break;  // not a key letter
                case 'u': {
                    unit = codeUnit();
                    if (unit < 0 || (unit >= 0xDC00 && unit <= 0xDFFF)) return false;
                    if (unit >= 0xD800 && unit <= 0xDBFF) {
                        if (end - p < 2 || p[0] != '\\' || p[1] != 'u') return false;
                        p += 2;
                        const int low = codeUnit();
                        if (low < 0xDC00 || low > 0xDFFF) return false;
                        unit = 0x100;
                    }
                    break;
                }
                default: return false;
            }
            if (shortAscii && unit < 0x80 && decoded.size() < 2) decoded += char(unit);
            else shortAscii = false;
        }
        return false;
    }

    // A number; `integer` gets its value when it is an integer within qint64.
    bool number(std::optional<qint64>* integer = nullptr) {
        const char* start = p;
        if (p < end && *p == '-') ++p;
        if (p == end) return false;
        if (*p == '0') {
            ++p;
        } else if (*p >= '1' && *p <= '9') {
            while (p < end && *p >= '0' && *p <= '9') ++p;
        } else {
            return false;
        }
        bool whole = true;
        if (p < end && *p == '.') {
            whole = false;
            ++p;
            if (p == end || *p < '0' || *p > '9') return false;
            while (p < end && *p >= '0' && *p <= '9') ++p;
        }
        if (p < end && (*p == 'e' || *p == 'E')) {
            whole = false;
            ++p;
            if (p < end && (*p == '+' || *p == '-')) ++p;
            if (p == end || *p < '0' || *p > '9') return false;
            while (p < end && *p >= '0' && *p <= '9') ++p;
        }
        if (integer && whole) {
            const bool negative = *start == '-';
            std::uint64_t v = 0;
            bool fits = true;
            for (const char* d = start + (negative ? 1 : 0); d < p; ++d) {
                if (v > (std::numeric_limits<std::uint64_t>::max() - std::uint64_t(*d - '0')) / 10) {
                    fits = false;
                    break;
                }
                v = v * 10 + std::uint64_t(*d - '0');
            }
            const std::uint64_t limit = std::uint64_t(std::numeric_limits<qint64>::max()) + (negative ? 1 : 0);
            if (fits && v <= limit) *integer = negative ? qint64(0 - v) : qint64(v);
        }
        return true;
    }

    bool value(int depth) {
        ws();
        if (p == end) return false;
        switch (*p) {
            case '{': return object(depth + 1, nullptr);
            case '[': return array(depth + 1);
            case '"': return string();
            case 't': return literal("true");
            case 'f': return literal("false");
            case 'n': return literal("null");
            default: return number();
        }
    }

    // An object from its opening brace; `id` gets the value of its last integer "id" key.
    bool object(int depth, std::optional<qint64>* id) {
        if (depth > kMaxDepth) return false;
        ++p;
        ws();
        if (p < end && *p == '}') {
            ++p;
            return true;
        }
        std::string key;
        for (;;) {
            ws();
            if (p == end || *p != '"' || !string(id ? &key : nullptr)) return false;
            ws();
            if (p == end || *p != ':') return false;
            ++p;
            ws();
            if (id && key == "id" && p < end && (*p == '-' || (*p >= '0' && *p <= '9'))) {
                std::optional<qint64> v;
                if (!number(&v)) return false;
                if (v) *id = v;
            } else if (!value(depth)) {
                return false;
            }
            if (const After a = after('}'); a != After::more) return a == After::closed;
        }
    }

    // What follows a member or an element: a comma before the next one, or the closing `close`.
    enum class After { more, closed, fault };
    After after(char close) {
        ws();
        if (p == end) return After::fault;
        if (*p == ',') {
            ++p;
            return After::more;
        }
        if (*p != close) return After::fault;
        ++p;
        return After::closed;
    }

    // An array from its opening bracket; at the top (`shape` given) its elements are counted and the
    // last one's id kept.
    bool array(int depth, PageShape* shape = nullptr) {
        if (depth > kMaxDepth) return false;
        ++p;
        ws();
        if (p < end && *p == ']') {
            ++p;
            return true;
        }
        for (;;) {
            ws();
            if (p == end) return false;
            if (shape) {
                ++shape->count;
                shape->lastId.reset();
                if (*p == '{') {
                    if (!object(depth + 1, &shape->lastId)) return false;
                } else if (!value(depth)) {
                    return false;
                }
            } else if (!value(depth)) {
                return false;
            }
            if (const After a = after(']'); a != After::more) return a == After::closed;
        }
    }
};

}  // namespace

std::optional<PageShape> scanPage(std::string_view text) {
    // A byte order mark in front is skipped, as the decoding does.
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    Scanner s{text.data(), text.data() + text.size()};
    PageShape shape;
    s.ws();
    if (s.p < s.end && *s.p == '[') {
        shape.array = true;
        if (!s.array(1, &shape)) return std::nullopt;
    } else if (!s.value(0)) {
        return std::nullopt;
    }
    s.ws();
    if (s.p != s.end) return std::nullopt;
    return shape;
}

}  // namespace halvex
