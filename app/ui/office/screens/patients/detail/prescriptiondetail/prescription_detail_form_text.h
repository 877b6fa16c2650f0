#pragma once

#include <QString>

#include <optional>

namespace halvex::prescription_detail {

// The whole number a form field holds (blanks around it allowed); none for anything else.
inline std::optional<qint64> parseInt(const QString& text) {
    bool ok = false;
    const qint64 v = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(v) : std::nullopt;
}

}  // namespace halvex::prescription_detail
