/*
 * Pins the money texts in both directions with tables of literal amounts, including the ends of
 * the qint64 range. The wrappers are checked beside the functions they call, so a change to one
 * that breaks their agreement fails on the same row. The validator is tested apart, since it
 * treats blank text differently from the parser.
 */
#include "data/billing/money/money_format.h"

#include <gtest/gtest.h>

#include <limits>

namespace halvex {
namespace {

TEST(MoneyFormatTest, DisplayAndInputTexts) {
    // Each row holds the cents, the display text and the input text. The lowest qint64 cannot be
    // negated as a signed value, so its row depends on the unsigned magnitude.
    const std::vector<std::tuple<qint64, QString, QString>> cases = {
        {0, u"0,00 €"_qs, u""_qs},
        {123456, u"1234,56 €"_qs, u"1234,56"_qs},
        {-1250, u"-12,50 €"_qs, u"-12,50"_qs},
        {-5, u"-0,05 €"_qs, u"-0,05"_qs},
        {7, u"0,07 €"_qs, u"0,07"_qs},
        {2500000, u"25000,00 €"_qs, u"25000,00"_qs},
        // Beyond 2^53 cents a double would lose the last cents.
        {9007199254740993, u"90071992547409,93 €"_qs, u"90071992547409,93"_qs},
        {std::numeric_limits<qint64>::min(), u"-92233720368547758,08 €"_qs, u"-92233720368547758,08"_qs},
    };
    for (const auto& [cents, display, input] : cases) {
        EXPECT_EQ(formatPriceListCents(cents), display) << cents;
        EXPECT_EQ(formatCentsEuro(cents), display) << cents;
        EXPECT_EQ(formatCentsToEuroInput(cents), input) << cents;
    }
}

TEST(MoneyFormatTest, ParsesTypedEuroAmounts) {
    // 1,2,3 shows that only the last mark can be decimal: 12 euros and 30 hundredths make 1230. In
    // 1.234.567 three digits follow the last mark, so both marks are dropped and 1234567 euros
    // remain.
    const std::vector<std::pair<QString, std::optional<qint64>>> cases = {
        {u"1.234,5"_qs, 123450},
        {u"1,234"_qs, 123400},
        {u"1.50"_qs, 150},
        {u",5"_qs, 50},
        {u"12,"_qs, 1200},
        {u"-3,99 €"_qs, -399},
        {u"  12,34€ "_qs, 1234},
        {u"1 234,56"_qs, 123456},
        {u"1.234.567"_qs, 123456700},
        {u"0,07"_qs, 7},
        {u"5"_qs, 500},
        {u"1,2,3"_qs, 1230},
        {u"-"_qs, std::nullopt},
        {u"€"_qs, std::nullopt},
        {u"   "_qs, std::nullopt},
        {u""_qs, std::nullopt},
        {u"1a"_qs, std::nullopt},
        {u"--5"_qs, std::nullopt},
        {u"."_qs, std::nullopt},
        {u"1\u00A0234"_qs, std::nullopt},  // white space other than a blank inside the text
        {u"+5"_qs, std::nullopt},
        {u"١٢"_qs, std::nullopt},  // digits of other scripts
        // The largest amount of cents, and one beyond it, without overflow.
        {u"92233720368547758,07"_qs, std::numeric_limits<qint64>::max()},
        {u"92233720368547758,08"_qs, std::nullopt},
        {u"99999999999999999999999"_qs, std::nullopt},
        {u"-92233720368547758,07"_qs, -std::numeric_limits<qint64>::max()},
    };
    for (const auto& [text, expected] : cases) {
        EXPECT_EQ(tryParseEuroToCents(text), expected) << text.toStdString();
        // This variant gives 0 for unreadable text as well as for a typed zero, so a caller that
        // must tell them apart needs the optional one.
        EXPECT_EQ(parseEuroToCents(text), expected.value_or(0)) << text.toStdString();
    }
}

TEST(MoneyFormatTest, InputValidator) {
    EXPECT_EQ(euroInputValidator(std::nullopt), std::nullopt);
    // Blank text passes here although the parser gives none for it, so an empty field is not
    // reported as an invalid amount.
    EXPECT_EQ(euroInputValidator(u"  "_qs), std::nullopt);
    EXPECT_EQ(euroInputValidator(u"12,50"_qs), std::nullopt);
    EXPECT_EQ(euroInputValidator(u"1a"_qs), u"Ungültiger Betrag"_qs);
    // A lone minus is not blank, so it reaches the parser, which finds nothing after the sign.
    EXPECT_EQ(euroInputValidator(u"-"_qs), u"Ungültiger Betrag"_qs);
}

}  // namespace
}  // namespace halvex
