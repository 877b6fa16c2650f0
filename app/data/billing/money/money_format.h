#pragma once

#include <QString>

#include <optional>

namespace halvex {

// "1234,56 €", "-12,50 €": sign, euros without thousands separators, "," and two decimals, " €".
QString formatPriceListCents(qint64 cents);
// The same rule under the name the invoice screens use.
inline QString formatCentsEuro(qint64 cents) { return formatPriceListCents(cents); }
// The display text without " €"; zero gives the empty text (an empty input field).
QString formatCentsToEuroInput(qint64 cents);

// A typed euro amount in cents: "1.234,5" 123450, "1,234" 123400, "-3,99 €" -399. The last "." or ","
// followed by one or two digits is the decimal mark, every other one a thousands separator. None for
// anything else, and for amounts beyond the range of cents.
std::optional<qint64> tryParseEuroToCents(const QString& text);
// 0 where tryParseEuroToCents gives none.
inline qint64 parseEuroToCents(const QString& text) { return tryParseEuroToCents(text).value_or(0); }
// A form field's validator: none for an absent or blank text, else "Ungültiger Betrag" unless the text parses.
std::optional<QString> euroInputValidator(const std::optional<QString>& text);

}  // namespace halvex
