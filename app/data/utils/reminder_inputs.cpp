/*
 * Reads typed reminder deadlines and fees and gives their field messages. The parse and the
 * message functions share two helpers, so a text that is not blank raises a message exactly when
 * its parse falls back.
 */
#include "data/utils/reminder_inputs.h"

#include "data/billing/money/money_format.h"

namespace halvex {

namespace {

std::optional<qint64> wholeDays(const QString& text) {
    bool ok = false;
    // toLongLong clears ok for text that is no whole number and for values beyond 64 bits, so
    // "7,5" and an overflow both give no value.
    const qint64 n = text.trimmed().toLongLong(&ok, 10);
    return ok && n >= 0 ? std::optional(n) : std::nullopt;
}

std::optional<qint64> feeCents(const QString& text) {
    const std::optional<qint64> cents = tryParseEuroToCents(text.trimmed());
    return cents && *cents >= 0 ? cents : std::nullopt;
}

}  // namespace

qint64 parseReminderDays(const QString& text, qint64 fallback) { return wholeDays(text).value_or(fallback); }

qint64 parseDunningFeeCents(const QString& text) { return feeCents(text).value_or(0); }

std::optional<QString> reminderDaysIssue(const QString& text) {
    if (text.trimmed().isEmpty() || wholeDays(text)) return std::nullopt;
    return u"Bitte eine ganze Zahl von Tagen (0 oder mehr) eingeben."_qs;
}

std::optional<QString> dunningFeeIssue(const QString& text) {
    if (text.trimmed().isEmpty() || feeCents(text)) return std::nullopt;
    return u"Ungültiger Betrag"_qs;
}

}  // namespace halvex
