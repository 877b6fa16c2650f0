/*
 * Turns stored column values into typed values and back: millisecond counts, JSON text and
 * hour-minute text. Reading differs in strictness: date-times, plain JSON maps and times of day
 * throw on bad input, while the nullable map and the string list catch parse errors and fall back.
 * The JSON converters go through parseJson and dumpJson and so share one text form; nothing is
 * kept between calls.
 */
#include "data/database/converters.h"

#include <stdexcept>

namespace halvex::db {

namespace {
constexpr qint64 kMaxMillis = 8640000000000000LL;

// Blanks around the number are trimmed, so " 9" gives 9, while an empty part or "ab" throws. A
// sign is accepted: "-05" gives -5, which matches what TimeOfDayConverter::encode writes for
// negatives.
int parseDecimal(QStringView part) {
    const QStringView t = part.trimmed();
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok || t.isEmpty()) throw std::invalid_argument("Invalid time of day: " + part.toString().toStdString());
    return v;
}
}  // namespace

Json parseJson(const QString& text) { return Json::parse(text.toStdString()); }

// Indent -1 gives compact text on one line, and non-ASCII characters stay unescaped. The replace
// handler turns invalid UTF-8 into U+FFFD, where the default handler would throw.
QString dumpJson(const Json& value) {
    return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
}

Timestamp DateTimeConverter::decode(qint64 millis) {
    if (millis > kMaxMillis || millis < -kMaxMillis)
        throw std::range_error("Milliseconds out of range: " + std::to_string(millis));
    return Timestamp::fromMillis(millis, false);
}

std::optional<Timestamp> DateTimeConverterNullable::decode(const QVariant& column) {
    if (column.isNull()) return std::nullopt;
    return DateTimeConverter::decode(column.toLongLong());
}

QVariant DateTimeConverterNullable::encode(const std::optional<Timestamp>& t) {
    if (!t) return {};
    return QVariant::fromValue<qint64>(DateTimeConverter::encode(*t));
}

Json JsonMapConverter::decode(const QString& text) {
    Json v = parseJson(text);
    if (!v.is_object()) return Json::object();
    return v;
}

// A default-constructed Json is null; it is written as "{}" rather than "null".
QString JsonMapConverter::encode(const Json& map) { return dumpJson(map.is_null() ? Json::object() : map); }

std::optional<Json> JsonMapConverterNullable::decode(const QVariant& column) {
    if (column.isNull()) return std::nullopt;
    try {
        Json v = parseJson(column.toString());
        if (!v.is_object()) return std::nullopt;
        return v;
    } catch (...) {
        return std::nullopt;
    }
}

QVariant JsonMapConverterNullable::encode(const std::optional<Json>& map) {
    if (!map) return {};
    return JsonMapConverter::encode(*map);
}

QStringList JsonStringListConverter::decode(const QString& text) {
    if (text.isEmpty()) return {};
    Json v;
    try {
        v = parseJson(text);
    } catch (...) {
        return {};
    }
    if (!v.is_array()) return {};
    QStringList out;
    for (const auto& item : v) {
        // Non-text items do not arise from encode; they are taken by their JSON text.
        if (item.is_string())
            out.append(QString::fromStdString(item.get<std::string>()));
        else
            out.append(dumpJson(item));
    }
    return out;
}

QString JsonStringListConverter::encode(const QStringList& list) {
    Json arr = Json::array();
    for (const auto& s : list) arr.push_back(s.toStdString());
    return dumpJson(arr);
}

TimeOfDay TimeOfDayConverter::decode(const QString& text) {
    const auto parts = QStringView(text).split(u':');
    if (parts.size() < 2) throw std::invalid_argument("Invalid time of day: " + text.toStdString());
    return {parseDecimal(parts[0]), parseDecimal(parts[1])};
}

QString TimeOfDayConverter::encode(const TimeOfDay& t) {
    // The sign is added after padding, so -5 becomes "-05"; padding "-5" itself to two characters
    // would add no zero.
    auto two = [](int v) {
        QString s = QString::number(v < 0 ? -v : v).rightJustified(2, u'0');
        return v < 0 ? u'-' + s : s;
    };
    return two(t.hour) + u':' + two(t.minute);
}

}  // namespace halvex::db
