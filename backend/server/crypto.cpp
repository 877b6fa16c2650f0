/*
 * Encodes and decodes URL-safe Base64, hashes and signs with SHA-256, and draws random tokens. The
 * digest and random functions return raw bytes in a std::string, and the hex, digit and UUID forms
 * are built on top of them. Nothing is kept between calls. A failing random source throws from
 * randomBytes, and so reaches the callers of randomHex, randomDigits and randomUuid.
 */
#include "crypto.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/hmac.h>
#include <openssl/rand.h>

#include <array>
#include <stdexcept>

namespace halvex::backend {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

// Both Base64 alphabets are accepted, so "-" and "+" give 62 and "_" and "/" give 63; -1 marks a
// character of neither.
int decodeChar(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '-' || c == '+') return 62;
    if (c == '_' || c == '/') return 63;
    return -1;
}
}  // namespace

std::string base64UrlEncode(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8 | (unsigned char)bytes[i + 2];
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
        out += kAlphabet[v & 63];
    }
    // One left-over byte gives two characters and two bytes give three, with no padding written:
    // "M" becomes "TQ" and "Ma" becomes "TWE".
    if (i + 1 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
    } else if (i + 2 == bytes.size()) {
        const unsigned v = (unsigned char)bytes[i] << 16 | (unsigned char)bytes[i + 1] << 8;
        out += kAlphabet[v >> 18 & 63];
        out += kAlphabet[v >> 12 & 63];
        out += kAlphabet[v >> 6 & 63];
    }
    return out;
}

bool base64UrlDecode(std::string_view text, std::string& out) {
    while (!text.empty() && text.back() == '=') text.remove_suffix(1);
    out.clear();
    unsigned acc = 0;
    int bits = 0;
    for (char c : text) {
        const int v = decodeChar(c);
        if (v < 0) return false;
        acc = acc << 6 | unsigned(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char(acc >> bits & 0xff);
        }
    }
    // A character adds six bits and a byte takes eight, so two or three last characters leave 4 or
    // 2 bits. Six left bits mean a lone last character, which cannot hold a byte. On false, out
    // may already contain the bytes decoded before the failure.
    return bits < 6;
}

std::string sha256(std::string_view bytes) {
    std::array<unsigned char, 32> d{};
    unsigned int len = 0;
    EVP_Digest(bytes.data(), bytes.size(), d.data(), &len, EVP_sha256(), nullptr);
    return std::string(reinterpret_cast<const char*>(d.data()), len);
}

std::string sha256Hex(std::string_view bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : sha256(bytes)) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string hmacSha256(std::string_view key, std::string_view bytes) {
    std::array<unsigned char, 32> d{};
    unsigned int len = 0;
    HMAC(EVP_sha256(), key.data(), int(key.size()), reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
         d.data(), &len);
    return std::string(reinterpret_cast<const char*>(d.data()), len);
}

std::string randomBytes(std::size_t n) {
    std::string out(n, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), int(n)) != 1) throw std::runtime_error("no random source");
    return out;
}

std::string randomHex(std::size_t bytes) {
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : randomBytes(bytes)) {
        out += hex[c >> 4];
        out += hex[c & 15];
    }
    return out;
}

std::string randomDigits(int count) {
    std::string out;
    while (int(out.size()) < count) {
        const unsigned char c = (unsigned char)randomBytes(1)[0];
        // Bytes 250 to 255 are drawn again; the 250 values below them give each digit exactly 25
        // times.
        if (c < 250) out += char('0' + c % 10);  // no modulo bias
    }
    return out;
}

std::string randomUuid() {
    std::string b = randomBytes(16);
    // These two lines set version 4 and the RFC variant in the random bytes: 0xAB becomes 0x4B
    // here, and 0xFF becomes 0xBF in byte 8.
    b[6] = char((b[6] & 0x0f) | 0x40);
    b[8] = char((b[8] & 0x3f) | 0x80);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    for (int i = 0; i < 16; ++i) {
        if (i == 4 || i == 6 || i == 8 || i == 10) out += '-';
        out += hex[(unsigned char)b[i] >> 4];
        out += hex[(unsigned char)b[i] & 15];
    }
    return out;
}

bool constantTimeEquals(std::string_view a, std::string_view b) {
    // CRYPTO_memcmp reads one common length from both sides, so unequal sizes must return before
    // it.
    if (a.size() != b.size()) return false;
    return CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace halvex::backend
