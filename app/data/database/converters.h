#pragma once

#include "core/timestamp.h"

#include <QString>
#include <QStringList>
#include <QVariant>

#include <nlohmann/json.hpp>

#include <optional>

namespace halvex::db {

using Json = nlohmann::ordered_json;

// A time of day as stored in "HH:MM" columns. No range check: 25:70 is a value.
struct TimeOfDay {
    int hour = 0;
    int minute = 0;
    friend bool operator==(const TimeOfDay&, const TimeOfDay&) = default;
};

// Date-time <-> integer milliseconds since the epoch (microseconds floored).
struct DateTimeConverter {
    static Timestamp decode(qint64 millis);  // local; throws std::range_error beyond ±8.64e15 ms
    static qint64 encode(const Timestamp& t) { return t.millisFloor(); }
};

struct DateTimeConverterNullable {
    static std::optional<Timestamp> decode(const QVariant& column);
    static QVariant encode(const std::optional<Timestamp>& t);
};

// JSON object <-> JSON text. A value that is no object reads as an empty object; invalid JSON throws.
struct JsonMapConverter {
    static Json decode(const QString& text);
    static QString encode(const Json& map);
};

// As JsonMapConverter, but NULL, invalid JSON and non-objects read as absent.
struct JsonMapConverterNullable {
    static std::optional<Json> decode(const QVariant& column);
    static QVariant encode(const std::optional<Json>& map);
};

// List of texts <-> JSON array text. Never fails on reading: falls back to the empty list.
struct JsonStringListConverter {
    static QStringList decode(const QString& text);
    static QString encode(const QStringList& list);
};

// "HH:MM" <-> hour and minute. Throws std::invalid_argument on a text without ":" or with
// a part that is no decimal integer; parts after the minute are ignored.
struct TimeOfDayConverter {
    static TimeOfDay decode(const QString& text);
    static QString encode(const TimeOfDay& t);
};

// JSON text helpers shared by the converters and the record readers.
Json parseJson(const QString& text);  // throws nlohmann::json::parse_error
QString dumpJson(const Json& value);

}  // namespace halvex::db
