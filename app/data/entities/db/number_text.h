#pragma once

#include <QStringView>

#include <optional>

namespace halvex {

// A decimal real number: optional sign, digits with an optional "." fraction (".5" and "5." too),
// an optional exponent; nothing else, no blanks. None for other texts and for infinite results.
std::optional<double> parseRealNumber(QStringView text);

// A double as a 64-bit integer when it is finite and in range; none otherwise.
std::optional<qint64> toInt64(double value);

}  // namespace halvex
