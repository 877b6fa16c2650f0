#pragma once

#include <QString>

#include <exception>

namespace halvex {

// The message of a caught failure for log lines: what() of a std::exception, `unknown` for anything
// else thrown, empty without a failure.
QString exceptionText(const std::exception_ptr& error, const QString& unknown = QStringLiteral("unknown error"));

}  // namespace halvex
