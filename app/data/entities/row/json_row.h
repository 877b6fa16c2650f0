#pragma once

#include "core/errors.h"
#include "core/timestamp.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <nlohmann/json.hpp>

#include <optional>
#include <string_view>
#include <type_traits>

namespace halvex {

using Json = nlohmann::ordered_json;

class DecryptedRow;

// ---- Values

// A JSON string as text; the value must be a string.
QString jsonText(const Json& value);
// A text as a JSON string.
inline Json jsonOf(const QString& text) { return Json(text.toStdString()); }

// The text form of a value: a text unchanged, an integer its decimal digits, a real its shortest
// round-trip digits (fixed from 1e-6 to below 1e21, a whole value with ".0", else exponent form),
// "true"/"false", "null", and lists and objects their compact JSON.
QString textForm(const Json& value);

// An optional sign followed by decimal digits, nothing else (no blanks, no fraction).
std::optional<qint64> parseWholeNumber(QStringView text);

// Name of a value's kind for messages ("text", "integer", "real", "boolean", "list", "object", "null").
QString kindName(const Json& value);

// ---- Date writers

// The instant in UTC as ISO-8601 with "Z" (microseconds added when not zero).
inline QString utcText(const Timestamp& t) { return t.toIsoUtc(); }
// The value's own calendar date as "Y-MM-DD": the year in decimal without padding, month and day
// with two digits. No conversion: a local value gives its local date.
QString dateOnlyText(const Timestamp& t);
std::optional<QString> formatDateOnly(const std::optional<Timestamp>& t);
// Local midnight of a calendar date without zone designator: "YYYY-MM-DDT00:00:00.000".
QString localMidnightText(const QDate& date);
// Local midnight of the value's own calendar date.
inline QString localMidnightText(const Timestamp& t) { return localMidnightText(t.date()); }

// A calendar date read from a parsed value: its date in its own zone (the UTC date for texts with a
// zone designator or an offset, the date as written otherwise) as local midnight.
inline Timestamp calendarDateOf(const Timestamp& parsed) { return Timestamp::localMidnight(parsed.date()); }

// ---- Reading a backend row

// Whether a reader filled a date in (with the current time) because the row held none: the key was
// missing, or it held null or an unreadable value. A writer sends such a date back as the row had
// it (key left out, or null), never as if it had been stored.
enum class FilledIn { no, keyMissing, noValue };

// A reader is one line per field:
//     const DecryptedRow plain(u"patient", json);  // field cipher, data/crypto/field_crypto.h
//     const JsonRow r(plain, u"patient");
//     return Patient{.id = r.strictInt("id"), .firstName = r.requiredText("first_name"),
//                    .birthDate = r.calendarDate("birth_date"), .beihilfe = r.strictBool("beihilfe"), ...};
// and a writer one line per key:
//     JsonRowWriter w;
//     w.set("id", id).dateOnly("birth_date", birthDate).utc("created_at", createdAt);
//     return FieldCrypto::instance().encryptEntityJson(u"patient", w.take());
//
// The read rules of backend rows, bound to one row. A value is absent when its key is missing or
// holds null. Lenient rules never fail; strict rules throw TypeError for a present value of the wrong
// kind (and for a missing required value) and FormatError for an unparsable date-time text.
class JsonRow {
public:
    // `table` names the row in error messages.
    explicit JsonRow(const Json& row, QStringView table = {});
    // Reads the deciphered values of the row in place of its cipher texts, without a copy of the row. A
    // template only so that no other argument is ever converted to a DecryptedRow.
    template <typename Row, std::enable_if_t<std::is_same_v<Row, DecryptedRow>, int> = 0>
    explicit JsonRow(const Row& row, QStringView table = {}) : JsonRow(row.source(), table) {
        m_plain = &row;
    }

    const Json& json() const;
    // The value of a key, or nullptr when it is absent.
    const Json* find(std::string_view key) const;
    bool has(std::string_view key) const { return find(key) != nullptr; }
    bool containsKey(std::string_view key) const;

    // Lenient rules.
    // The text form read as a whole number; none for a fraction (10.5, 10.0) or a word.
    std::optional<qint64> lenientInt(std::string_view key) const;
    // The text form of any present value.
    std::optional<QString> text(std::string_view key) const;
    QString text(std::string_view key, const QString& fallback) const;
    // The text form parsed as ISO-8601 and converted to local time; none when it does not parse.
    std::optional<Timestamp> dateTime(std::string_view key) const;
    // As dateTime, then the parsed value's own calendar date as local midnight (date-only mode).
    std::optional<Timestamp> calendarDate(std::string_view key) const;
    // As dateTime; the current local time when the row has no readable value (recorded in `filledIn`).
    Timestamp dateTimeOrNow(std::string_view key, FilledIn* filledIn = nullptr) const;
    // A list gives its items' text forms in order; anything else gives the empty list.
    QStringList textList(std::string_view key) const;
    // True only for JSON true.
    bool trueOnly(std::string_view key) const;

    // Strict rules.
    // A JSON number cut toward zero to a whole number; another kind fails.
    std::optional<qint64> strictNumber(std::string_view key) const;
    // A JSON integer (5.0 is no integer); another kind fails.
    std::optional<qint64> strictInt(std::string_view key) const;
    qint64 strictInt(std::string_view key, qint64 fallback) const;
    qint64 requiredInt(std::string_view key) const;
    // A JSON string; another kind fails.
    std::optional<QString> strictText(std::string_view key) const;
    QString strictText(std::string_view key, const QString& fallback) const;
    QString requiredText(std::string_view key) const;
    // JSON true or false; the fallback when absent; another kind fails.
    bool strictBool(std::string_view key, bool fallback = false) const;
    // A JSON string parsed as ISO-8601 and converted to local time; another kind fails with
    // TypeError, an unparsable text with FormatError.
    std::optional<Timestamp> strictDateTime(std::string_view key) const;
    Timestamp requiredDateTime(std::string_view key) const;

    [[noreturn]] void failKind(std::string_view key, const Json& value, const char* expected) const;
    [[noreturn]] void failMissing(std::string_view key) const;

private:
    QString where(std::string_view key) const;

    const Json& m_row;
    const DecryptedRow* m_plain = nullptr;
    QString m_table;
    // Where the next key search starts.
    mutable std::size_t m_nextIndex = 0;
};

// ---- Writing a backend row

// Builds a backend row key by key in the order written. Absent values are written as null.
class JsonRowWriter {
public:
    JsonRowWriter() = default;

    JsonRowWriter& set(const char* key, std::nullptr_t);
    JsonRowWriter& set(const char* key, qint64 value);
    JsonRowWriter& set(const char* key, int value) { return set(key, qint64(value)); }
    JsonRowWriter& set(const char* key, bool value);
    JsonRowWriter& set(const char* key, const QString& value);
    JsonRowWriter& set(const char* key, const std::optional<qint64>& value);
    JsonRowWriter& set(const char* key, const std::optional<QString>& value);
    JsonRowWriter& set(const char* key, const std::optional<bool>& value);
    JsonRowWriter& set(const char* key, const QStringList& value);  // a JSON array of texts
    JsonRowWriter& set(const char* key, Json value);
    JsonRowWriter& set(const char* key, const char* value) = delete;  // would bind to bool

    // Date-times: converted to UTC with "Z"; null when absent.
    JsonRowWriter& utc(const char* key, const std::optional<Timestamp>& value);
    // Converted to UTC with "Z", unless the reader filled the value in: then as the row had it
    // (the key left out, or null).
    JsonRowWriter& utc(const char* key, const Timestamp& value, FilledIn filledIn);
    // Converted to UTC with "Z"; the key is left out when absent.
    JsonRowWriter& utcIfPresent(const char* key, const std::optional<Timestamp>& value);
    // As held, without conversion ("Z" only for a UTC value); null when absent.
    JsonRowWriter& asHeld(const char* key, const std::optional<Timestamp>& value);
    // The calendar date "Y-MM-DD" (formatDateOnly); null when absent.
    JsonRowWriter& dateOnly(const char* key, const std::optional<Timestamp>& value);
    // Local midnight of the calendar date without zone designator; null when absent.
    JsonRowWriter& localMidnight(const char* key, const std::optional<Timestamp>& value);

    const Json& json() const { return m_row; }
    Json take() { return std::move(m_row); }

private:
    Json m_row = Json::object();
};

}  // namespace halvex
