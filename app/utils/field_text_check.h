#pragma once

#include <QString>

#include <optional>

namespace halvex {

// The outcome of a text field's built-in checks: an error message, or whether the caller's own
// validator decides (it runs only for non-empty input that passed the built-in checks).
struct FieldCheck {
    std::optional<QString> error;
    bool runCallerValidator = false;
    friend bool operator==(const FieldCheck&, const FieldCheck&) = default;
};

// Built-in validation of a text field for the value as typed: empty (after trimming) gives
// "Pflichtfeld" when required and no error otherwise; then the e-mail and phone rules.
FieldCheck checkFieldText(const QString& value, bool required, bool isEmail, bool isPhone);

// A German postcode of every address form: five digits; empty is no issue.
std::optional<QString> postcodeIssue(const QString& value);
// A web address as typed ("praxis.de", "https://www.praxis.de/team"): an http(s) address with a host
// that has a dot and no blanks; empty is no issue.
std::optional<QString> webAddressIssue(const QString& value);

}  // namespace halvex
