#pragma once

#include <QString>

#include <optional>

namespace halvex {

// Rules for the numeric unlock PINs of the practice device.
class PinUtils {
public:
    // Why a PIN (trimmed first) is too easy to guess, or none when it is acceptable. The first rule
    // that applies wins: three equal digits in a row; an ascending or descending run of digits
    // over the whole PIN (counted modulo 10, so 9 → 0 and 0 → 9 are steps); four consecutive
    // digits that read as a year from 1900 to 2099.
    static std::optional<QString> weakPinReason(const QString& pin);
};

}  // namespace halvex
