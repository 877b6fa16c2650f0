/*
 * Turns text into doubles and doubles into 64-bit integers, giving none instead of a wrong number.
 */
#include "data/entities/db/number_text.h"

#include <QRegularExpression>

#include <cmath>
#include <cstdlib>

namespace halvex {

std::optional<double> parseRealNumber(QStringView text) {
    static const QRegularExpression re(QStringLiteral(R"(^[+-]?(?:\d+\.?\d*|\.\d+)(?:[eE][+-]?\d+)?$)"));
    // The pattern must come first, as strtod alone would accept "inf", hexadecimal or "12abc".
    if (!re.match(text).hasMatch()) return std::nullopt;
    const QByteArray latin = text.toLatin1();
    const double v = std::strtod(latin.constData(), nullptr);
    // An exponent that is too large, as in "1e999", gives infinity.
    if (!std::isfinite(v)) return std::nullopt;
    return v;
}

std::optional<qint64> toInt64(double value) {
    // 2^63 is exactly representable; every double below it in magnitude fits.
    if (!std::isfinite(value) || value >= 9223372036854775808.0 || value < -9223372036854775808.0) return std::nullopt;
    return qint64(value);
}

}  // namespace halvex
