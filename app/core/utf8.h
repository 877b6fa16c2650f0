#pragma once

#include <cstddef>

namespace halvex {

// The length of the well-formed UTF-8 sequence at `p`, of which `available` bytes are there: 1 to 4;
// 0 for an overlong form, a surrogate, a code point above U+10FFFF or a cut-off sequence.
inline std::size_t utf8SequenceLength(const unsigned char* p, std::size_t available) {
    if (available == 0) return 0;
    const unsigned char c = p[0];
    if (c < 0x80) return 1;
    std::size_t extra;
    unsigned char lo = 0x80, hi = 0xBF;  // the allowed range of the second byte
    if (c >= 0xC2 && c <= 0xDF)
        extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) {
        extra = 2;
        if (c == 0xE0) lo = 0xA0;
        if (c == 0xED) hi = 0x9F;
    } else if (c >= 0xF0 && c <= 0xF4) {
        extra = 3;
        if (c == 0xF0) lo = 0x90;
        if (c == 0xF4) hi = 0x8F;
    } else
        return 0;
    if (available <= extra) return 0;
    if (p[1] < lo || p[1] > hi) return 0;
    for (std::size_t k = 2; k <= extra; ++k)
        if ((p[k] & 0xC0) != 0x80) return 0;
    return extra + 1;
}

// Whether the bytes are well-formed UTF-8 throughout.
inline bool isValidUtf8(const unsigned char* p, std::size_t n) {
    for (std::size_t i = 0; i < n;) {
        if (p[i] < 0x80) {  // plain ASCII, the usual case
            ++i;
            continue;
        }
        const std::size_t length = utf8SequenceLength(p + i, n - i);
        if (length == 0) return false;
        i += length;
    }
    return true;
}

}  // namespace halvex
