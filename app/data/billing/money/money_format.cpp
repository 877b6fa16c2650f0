/*
 * Turns whole cents into German euro texts and typed texts back into cents, without floating point
 * in either direction. The price-list format builds on the input format and the validator on the
 * parser, so each pair follows one rule. Text that is no amount, or one too large, comes back as
 * none rather than as a clamped value.
 */
#include "data/billing/money/money_format.h"

#include <algorithm>
#include <limits>

namespace halvex {

QString formatCentsToEuroInput(qint64 cents) {
    if (cents == 0) return QString();
    // Whole-number arithmetic: a double loses cents beyond 2^53.
    const quint64 magnitude = cents < 0 ? 0 - quint64(cents) : quint64(cents);
    // The sign is written separately because 0 euros would lose it: -5 has magnitude 5, so 0 and
    // 05 give -0,05. The unsigned magnitude also covers the lowest qint64, which has no positive
    // counterpart.
    return (cents < 0 ? u"-"_qs : QString()) + QString::number(magnitude / 100) + u',' +
           QString::number(magnitude % 100).rightJustified(2, u'0');
}

QString formatPriceListCents(qint64 cents) {
    return (cents == 0 ? u"0,00"_qs : formatCentsToEuroInput(cents)) + u" €"_qs;
}

namespace {

// Digits only (possibly empty, read as 0); none when the value does not fit.
std::optional<qint64> parseDigits(QStringView s) {
    qint64 v = 0;
    for (QChar c : s) {
        const int d = c.unicode() - u'0';
        // Tested before multiplying, so v * 10 + d cannot pass the limit. The caller has let only
        // 0 to 9 through, which keeps d in range.
        if (v > (std::numeric_limits<qint64>::max() - d) / 10) return std::nullopt;
        v = v * 10 + d;
    }
    return v;
}

}  // namespace

std::optional<qint64> tryParseEuroToCents(const QString& text) {
    QString t = text.trimmed();
    t.remove(u'€');
    t.remove(u' ');
    if (t.isEmpty()) return std::nullopt;
    const bool negative = t.startsWith(u'-');
    if (negative) t.remove(0, 1);
    if (t.isEmpty()) return std::nullopt;
    for (QChar c : t)
        if (!(c >= u'0' && c <= u'9') && c != u'.' && c != u',') return std::nullopt;

    QString integer = t;
    QString fraction;
    const qsizetype sep = std::max(t.lastIndexOf(u'.'), t.lastIndexOf(u','));
    if (sep >= 0) {
        const qsizetype after = t.size() - sep - 1;
        // In 1.234,5 one digit follows the comma, giving 1.234 and 5; in 1,234 three follow, so
        // the whole text stays the integer part.
        if (after == 1 || after == 2) {
            integer = t.left(sep);
            fraction = t.mid(sep + 1);
        }
    }
    integer.remove(u'.');
    integer.remove(u',');
    if (integer.isEmpty() && fraction.isEmpty()) return std::nullopt;
    const auto euros = parseDigits(integer);
    // Padding on the right turns 5 into 50 hundredths and an absent fraction into 00.
    const auto hundredths = parseDigits(fraction.leftJustified(2, u'0'));
    if (!euros || !hundredths) return std::nullopt;
    if (*euros > (std::numeric_limits<qint64>::max() - *hundredths) / 100) return std::nullopt;
    const qint64 cents = *euros * 100 + *hundredths;
    return negative ? -cents : cents;
}

std::optional<QString> euroInputValidator(const std::optional<QString>& text) {
    if (!text || text->trimmed().isEmpty()) return std::nullopt;
    // Tests whether a value is present, not its size, so a typed 0 is valid.
    if (tryParseEuroToCents(*text)) return std::nullopt;
    return u"Ungültiger Betrag"_qs;
}

}  // namespace halvex
