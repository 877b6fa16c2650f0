#pragma once

#include <QString>

#include <optional>

namespace halvex {

// The typed deadlines (whole days) and dunning fee (euros) of the payment reminders, as the invoice
// settings and the first-run wizard read and check them.

// A whole number of 0 or more, else the fallback.
qint64 parseReminderDays(const QString& text, qint64 fallback);
// Euros to cents; 0 for anything unreadable or negative.
qint64 parseDunningFeeCents(const QString& text);
// The field message for a day count that is typed but no whole number of 0 or more; none for an empty
// text (it stands for the default).
std::optional<QString> reminderDaysIssue(const QString& text);
// "Ungültiger Betrag" for a fee that is typed but unreadable or negative; none for an empty text.
std::optional<QString> dunningFeeIssue(const QString& text);

}  // namespace halvex
