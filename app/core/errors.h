#pragma once

#include <QString>

#include <stdexcept>

namespace halvex {

// A value of the wrong kind (a text where an integer belongs, a missing required key).
class TypeError : public std::runtime_error {
public:
    explicit TypeError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

// A text that does not have the expected format (cipher texts, dates, JSON, hexadecimal keys).
class FormatError : public std::runtime_error {
public:
    explicit FormatError(const QString& message) : std::runtime_error(message.toStdString()) {}
    QString message() const { return QString::fromUtf8(what()); }
};

}  // namespace halvex
