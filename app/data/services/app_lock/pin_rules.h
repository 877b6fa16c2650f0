#pragma once

#include <QString>

#include <optional>

namespace halvex {

// Rules for the numeric unlock PINs of the practice device, and their stored form: a random salt and
// a memory-hard hash. PINs never exist in clear outside the entry.
class PinUtils {
public:
    // The hash of a PIN as it is stored now: "scrypt$" with the cost parameters and the URL-safe
    // base64 of 32 derived bytes (scrypt, N = 2^14, r = 8, p = 1, over the PIN with the salt's text).
    static QString hashPin(const QString& pin, const QString& salt);
    // The older stored form: SHA-256 applied 12000 times to "salt:pin" (then to each digest), URL-safe
    // base64 with padding (44 characters). Only read, never written.
    static QString legacyHashPin(const QString& pin, const QString& salt);
    // Whether a stored hash is of the older form and is replaced at the next successful unlock.
    static bool isLegacyHash(const QString& hash);
    // 16 random bytes from the system's secure source, URL-safe base64 with padding (24 characters).
    static QString generateSalt();
    // Exactly `length` ASCII digits, nothing around them.
    static bool hasValidFormat(const QString& pin, int length);
    // The format holds and no weakness applies.
    static bool isValidPin(const QString& pin, int length = 4);
    // Why a PIN (trimmed first) is too easy to guess, or none when it is acceptable. The first rule
    // that applies wins: three equal digits in a row; an ascending or descending run of digits
    // over the whole PIN (counted modulo 10, so 9 → 0 and 0 → 9 are steps); four consecutive
    // digits that read as a year from 1900 to 2099.
    static std::optional<QString> weakPinReason(const QString& pin);
    // Whether the entered PIN gives the stored hash with the stored salt, in either stored form;
    // compared in constant time. An empty hash or salt never matches.
    static bool verifyPin(const QString& storedHash, const QString& pin, const QString& salt);
};

}  // namespace halvex
