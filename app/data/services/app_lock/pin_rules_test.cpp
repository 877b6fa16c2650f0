/*
 * Pins down the PIN rules with tables of inputs and expected results, and the two stored hash
 * forms with round trips through hashing and verification. The weak-PIN table also fixes which
 * message wins when several rules apply.
 */
#include "data/services/app_lock/pin_rules.h"

#include <QCryptographicHash>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The year limits are tested from both sides: 2099 is refused and 2100 accepted, 1985 is refused
// and 1899 accepted. " 111 " shows that spaces are trimmed before the rules run.
TEST(PinRules, WeakPinReasons) {
    const QString triple = u"Keine drei gleichen Ziffern hintereinander."_qs;
    const QString sequence = u"Keine fortlaufende Zahlenfolge."_qs;
    const QString year = u"Keine Jahreszahlen."_qs;
    const struct {
        const char* pin;
        std::optional<QString> reason;
    } cases[] = {
        {"4821", std::nullopt},
        {"583917", std::nullopt},
        {"582039", year},  // "2039"
        {"1000", triple},
        {"827772", triple},
        {" 111 ", triple},
        {"1234", sequence},
        {"4321", sequence},
        {"890123", sequence},  // 9 → 0 is a step
        {"210987", sequence},  // 0 → 9 downwards
        {"13", std::nullopt},
        {"12", sequence},
        {"1", std::nullopt},
        {"1985", year},
        {"319857", year},
        {"2099", year},
        {"2100", std::nullopt},
        {"1899", std::nullopt},
        {"2000", triple},    // the first rule that applies wins
        {"901234", sequence},  // a run is checked before a year ("2012" is not in it)
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PinUtils::weakPinReason(QString::fromLatin1(c.pin)), c.reason) << c.pin;
    }
}

// Keeps the two checks apart: "1234" has the right format but is not valid, because it is a run. "
// 4821" fails already on format, since nothing is trimmed there.
TEST(PinRules, FormatAndValidity) {
    const struct {
        const char* pin;
        int length;
        bool format;
        bool valid;
    } cases[] = {
        {"4821", 4, true, true},     {"48215", 4, false, false}, {"48a1", 4, false, false}, {" 4821", 4, false, false},
        {"1234", 4, true, false},    {"482917", 6, true, true},  {"481985", 6, true, false}, {"4821", 6, false, false},
        {"", 4, false, false},       {"١٢٣٤", 4, false, false},  // Arabic-Indic digits are no digits here
    };
    for (const auto& c : cases) {
        // Decoding as UTF-8 matters for the Arabic-Indic row: it yields four characters, so the
        // length fits and the digit check itself must refuse them.
        const QString pin = QString::fromUtf8(c.pin);
        EXPECT_EQ(PinUtils::hasValidFormat(pin, c.length), c.format) << c.pin;
        EXPECT_EQ(PinUtils::isValidPin(pin, c.length), c.valid) << c.pin;
    }
}

TEST(PinRules, SaltsAndHashes) {
    const QString a = PinUtils::generateSalt();
    const QString b = PinUtils::generateSalt();
    // 16 bytes are five groups of three and one byte over: 5 * 4 + 4 = 24 characters, the last two
    // being padding.
    EXPECT_EQ(a.size(), 24);
    EXPECT_TRUE(a.endsWith(u"=="));
    EXPECT_NE(a, b);
    const QString hash = PinUtils::hashPin(u"4821"_qs, a);
    EXPECT_TRUE(hash.startsWith(u"scrypt$14$8$1$"));
    // The same PIN and salt must give the same text, since verification recomputes the hash;
    // another salt must change it.
    EXPECT_EQ(hash, PinUtils::hashPin(u"4821"_qs, a));
    EXPECT_NE(hash, PinUtils::hashPin(u"4821"_qs, b));
    EXPECT_TRUE(PinUtils::verifyPin(hash, u"4821"_qs, a));
    EXPECT_FALSE(PinUtils::verifyPin(hash, u"4822"_qs, a));
    EXPECT_FALSE(PinUtils::verifyPin(hash, u"4821"_qs, b));
    EXPECT_FALSE(PinUtils::verifyPin(u""_qs, u"4821"_qs, a));
    EXPECT_FALSE(PinUtils::verifyPin(hash, u"4821"_qs, u""_qs));

    // The older form: 12000 rounds of SHA-256 over "salt:pin", 44 characters; still verified.
    const QString legacy = PinUtils::legacyHashPin(u"4821"_qs, a);
    // 32 bytes fill eleven groups of four characters, padding included.
    EXPECT_EQ(legacy.size(), 44);
    EXPECT_TRUE(PinUtils::isLegacyHash(legacy));
    EXPECT_FALSE(PinUtils::isLegacyHash(hash));
    EXPECT_TRUE(PinUtils::verifyPin(legacy, u"4821"_qs, a));
    // The same digits in another order must not match.
    EXPECT_FALSE(PinUtils::verifyPin(legacy, u"4812"_qs, a));
    // A known vector of the older form (salt "c2FsdA==", PIN "1357").
    QByteArray d = QCryptographicHash::hash("c2FsdA==:1357", QCryptographicHash::Sha256);
    // The expected value is built here round by round, so a changed count, separator or encoding
    // in legacyHashPin shows up.
    for (int i = 1; i < 12000; ++i) d = QCryptographicHash::hash(d, QCryptographicHash::Sha256);
    EXPECT_EQ(PinUtils::legacyHashPin(u"1357"_qs, u"c2FsdA=="_qs), QString::fromLatin1(d.toBase64(QByteArray::Base64UrlEncoding)));
}

}  // namespace
}  // namespace halvex
