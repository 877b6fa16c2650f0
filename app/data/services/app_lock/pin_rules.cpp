/*
 * Turns a PIN and its salt into a stored hash, checks an entered PIN against such a hash, and
 * screens new PINs for weak patterns. Verification picks the derivation from the text of the
 * stored hash, recomputes the whole string and compares it without an early exit. A failed
 * derivation travels as an empty value from scrypt through hashPin to constantTimeEqual, which
 * refuses it.
 */
#include "data/services/app_lock/pin_rules.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <array>

namespace halvex {

namespace {

constexpr auto kBase64 = QByteArray::Base64UrlEncoding;
// Part of the stored form: another count gives different digests, and PINs saved in the older form
// would no longer verify.
constexpr int kLegacyIterations = 12000;
// These costs are repeated as text in kScryptPrefix, so both must change together. verifyPin
// recomputes with these constants and does not read the costs from the stored string, so after a
// change existing scrypt hashes stop matching.
constexpr quint64 kScryptLogN = 14;
constexpr quint64 kScryptR = 8;
constexpr quint64 kScryptP = 1;
const QString kScryptPrefix = QStringLiteral("scrypt$14$8$1$");

QByteArray scrypt(const QByteArray& pass, const QByteArray& salt) {
    QByteArray out(32, Qt::Uninitialized);
    // With N = 16384 and r = 8 scrypt needs about 128 * 8 * 16384 bytes = 16 MiB, which fits the
    // 64 MiB limit passed here; costs above the limit make the call fail.
    const int ok = EVP_PBE_scrypt(pass.constData(), size_t(pass.size()), reinterpret_cast<const unsigned char*>(salt.constData()),
                                  size_t(salt.size()), quint64(1) << kScryptLogN, kScryptR, kScryptP, 64u * 1024u * 1024u,
                                  reinterpret_cast<unsigned char*>(out.data()), size_t(out.size()));
    if (ok != 1) return {};
    return out;
}

// Two empty values count as unequal, so a failed derivation cannot match. Only the length check
// can return early; the time of CRYPTO_memcmp does not depend on where the bytes differ.
bool constantTimeEqual(const QByteArray& a, const QByteArray& b) {
    if (a.size() != b.size() || a.isEmpty()) return false;
    return CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

bool hasThreeEqualDigitsInARow(const QString& pin) {
    for (qsizetype i = 0; i + 2 < pin.size(); ++i) {
        if (pin[i].isDigit() && pin[i] == pin[i + 1] && pin[i] == pin[i + 2]) return true;
    }
    return false;
}

bool isAsciiDigit(QChar c) { return c >= u'0' && c <= u'9'; }

// Expects ASCII digits, which isSequence checks first. Adding 10 keeps the sum from going
// negative: 0 with step -1 gives 9, and 9 with step 1 gives 20 % 10 = 0.
bool isRunOfStep(const QString& pin, int step) {
    for (qsizetype i = 1; i < pin.size(); ++i) {
        const int prev = pin[i - 1].unicode() - u'0';
        const int next = pin[i].unicode() - u'0';
        if ((prev + step + 10) % 10 != next) return false;
    }
    return true;
}

bool isSequence(const QString& pin) {
    // Without this, a single digit would pass as a run, because isRunOfStep has no pair to reject.
    if (pin.size() < 2) return false;
    for (QChar c : pin) {
        if (!isAsciiDigit(c)) return false;
    }
    return isRunOfStep(pin, 1) || isRunOfStep(pin, -1);
}

// Slides a window of four over the text: "582039" is read as 5820, 8203 and then 2039, which is in
// range.
bool containsYear(const QString& pin) {
    for (qsizetype i = 0; i + 4 <= pin.size(); ++i) {
        int year = 0;
        bool digits = true;
        for (qsizetype k = i; k < i + 4; ++k) {
            if (!isAsciiDigit(pin[k])) {
                digits = false;
                break;
            }
            year = year * 10 + (pin[k].unicode() - u'0');
        }
        if (digits && year >= 1900 && year <= 2099) return true;
    }
    return false;
}

}  // namespace

QString PinUtils::hashPin(const QString& pin, const QString& salt) {
    const QByteArray derived = scrypt(pin.toUtf8(), salt.toUtf8());
    if (derived.isEmpty()) return {};
    return kScryptPrefix + QString::fromLatin1(derived.toBase64(kBase64));
}

QString PinUtils::legacyHashPin(const QString& pin, const QString& salt) {
    QByteArray digest = QCryptographicHash::hash((salt + u':' + pin).toUtf8(), QCryptographicHash::Sha256);
    // Starts at 1 because the salted hash above is already the first of the 12000 rounds.
    for (int i = 1; i < kLegacyIterations; ++i) digest = QCryptographicHash::hash(digest, QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(kBase64));
}

// An empty hash belongs to neither form.
bool PinUtils::isLegacyHash(const QString& hash) { return !hash.isEmpty() && !hash.startsWith(u"scrypt$"); }

QString PinUtils::generateSalt() {
    std::array<unsigned char, 16> bytes{};
    if (RAND_bytes(bytes.data(), int(bytes.size())) != 1) {
        // OpenSSL's generator failed: the operating system's secure source directly.
        for (auto& b : bytes) b = static_cast<unsigned char>(QRandomGenerator::system()->bounded(256));
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(bytes.data()), qsizetype(bytes.size())).toBase64(kBase64));
}

bool PinUtils::hasValidFormat(const QString& pin, int length) {
    if (length < 1 || pin.size() != length) return false;
    for (QChar c : pin)
        if (!isAsciiDigit(c)) return false;
    return true;
}

bool PinUtils::isValidPin(const QString& pin, int length) { return hasValidFormat(pin, length) && !weakPinReason(pin); }

bool PinUtils::verifyPin(const QString& storedHash, const QString& pin, const QString& salt) {
    if (storedHash.isEmpty() || salt.isEmpty()) return false;
    const QString computed = isLegacyHash(storedHash) ? legacyHashPin(pin, salt) : hashPin(pin, salt);
    return constantTimeEqual(computed.toLatin1(), storedHash.toLatin1());
}

std::optional<QString> PinUtils::weakPinReason(const QString& pin) {
    const QString p = pin.trimmed();
    // The order decides which message is shown: "2000" is reported for its zeros, not as a year.
    if (hasThreeEqualDigitsInARow(p)) return u"Keine drei gleichen Ziffern hintereinander."_qs;
    if (isSequence(p)) return u"Keine fortlaufende Zahlenfolge."_qs;
    if (containsYear(p)) return u"Keine Jahreszahlen."_qs;
    return std::nullopt;
}

}  // namespace halvex
