#pragma once

#include <QRegularExpression>
#include <QString>

#include <string_view>

namespace halvex {

// The unqualified name of a type, for log lines and reports ("PatientWithDetails" for
// halvex::PatientWithDetails).
template <typename T>
QString typeName() {
    const std::string_view pretty = __PRETTY_FUNCTION__;
    const auto start = pretty.find("T = ");
    if (start == std::string_view::npos) return QStringLiteral("?");
    auto name = pretty.substr(start + 4);
    name = name.substr(0, name.find_last_of(']'));
    QString text = QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size()));
    static const QRegularExpression qualifier(
        QStringLiteral("\\(anonymous namespace\\)::|\\b[A-Za-z_][A-Za-z0-9_]*::"));
    return text.remove(qualifier);
}

}  // namespace halvex
