/*
 * Turns JSON rows from the backend into typed values and typed values back into rows. JsonRow's
 * typed readers fetch their value through find(), which treats null like a missing key and prefers
 * a deciphered value when a DecryptedRow is attached. Lenient readers give none, a fallback or an
 * empty result for what they cannot read, while strict ones check the JSON kind and throw.
 * JsonRowWriter fills an object key by key until take() hands it over. dateTimeOrNow() and the
 * utc() overload with FilledIn form a pair: the first records that a date was filled in, the
 * second keeps it out of the written row.
 */
#include "data/entities/row/json_row.h"

#include "core/clock.h"
#include "data/crypto/field_crypto.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace halvex {

namespace {

// Splits the shortest scientific form into sign, digits and exponent and sets the point anew.
// 1234.5 comes as 1.2345e+03, so the digits are 12345 and the exponent is 3; the first four digits
// form the integer part and the rest the fraction.
QString realText(double v) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific);
    std::string_view s(buf, std::size_t(res.ptr - buf));
    bool negative = false;
    if (!s.empty() && s.front() == '-') {
        negative = true;
        s.remove_prefix(1);
    }
    const auto e = s.find('e');
    std::string digits;
    for (char c : s.substr(0, e))
        if (c != '.') digits.push_back(c);
    int exponent = 0;
    // from_chars accepts no leading plus sign, so the one in e+03 is skipped.
    std::from_chars(s.data() + e + 1 + (s[e + 1] == '+' ? 1 : 0), s.data() + s.size(), exponent);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

    std::string out = negative ? "-" : "";
    if (exponent >= -6 && exponent < 21) {
        if (exponent >= 0) {
            const std::size_t intLen = std::size_t(exponent) + 1;
            std::string intPart = digits.substr(0, std::min(intLen, digits.size()));
            // Fewer digits than integer places: 100 has the digit 1 and exponent 2, so two zeros
            // are appended and the text becomes 100.0.
            if (intPart.size() < intLen) intPart.append(intLen - intPart.size(), '0');
            const std::string frac = digits.size() > intLen ? digits.substr(intLen) : std::string("0");
            out += intPart + "." + frac;
        } else {
            // 0.00015 has the digits 15 and exponent -4, so three zeros follow the point.
            out += "0." + std::string(std::size_t(-exponent - 1), '0') + digits;
        }
    } else {
        // Very small or large values: 1e21 becomes 1e+21 and 0.00000015 becomes 1.5e-7, with no
        // padding of the exponent.
        out += digits.substr(0, 1);
        if (digits.size() > 1) out += "." + digits.substr(1);
        out += "e";
        out += exponent < 0 ? "-" : "+";
        out += std::to_string(std::abs(exponent));
    }
    return QString::fromStdString(out);
}

// The date of a text "YYYY-MM-DD" with month and day in range; invalid for anything else.
QDate plainDate(std::string_view s) {
    // The length test comes first, so the indexes used here and below lie within the text.
    if (s.size() != 10 || s[4] != '-' || s[7] != '-') return {};
    int v[3] = {0, 0, 0};
    const std::size_t starts[3] = {0, 5, 8}, lengths[3] = {4, 2, 2};
    for (int part = 0; part < 3; ++part)
        for (std::size_t k = starts[part]; k < starts[part] + lengths[part]; ++k) {
            if (s[k] < '0' || s[k] > '9') return {};
            v[part] = v[part] * 10 + (s[k] - '0');
        }
    // Well-formed digits can still name no date: 2024-02-30 gives an invalid QDate, which
    // calendarDate() tests with isValid().
    return QDate(v[0], v[1], v[2]);
}

}  // namespace

QString jsonText(const Json& value) {
    // get_ref throws nlohmann's type_error when the value is no string, so textForm() and
    // strictText() check the kind first.
    const auto& s = value.get_ref<const std::string&>();
    return QString::fromUtf8(s.data(), qsizetype(s.size()));
}

QString textForm(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return jsonText(value);
        case Json::value_t::number_integer:
            return QString::number(value.get<qint64>());
        // The parser stores non-negative integers as unsigned; reading them as quint64 keeps the
        // digits of values above the qint64 range.
        case Json::value_t::number_unsigned:
            return QString::number(value.get<quint64>());
        case Json::value_t::number_float:
            return realText(value.get<double>());
        case Json::value_t::boolean:
            return value.get<bool>() ? u"true"_qs : u"false"_qs;
        case Json::value_t::null:
            return u"null"_qs;
        default:
            // Invalid UTF-8 inside a list or object is replaced instead of making dump() throw.
            return QString::fromStdString(value.dump(-1, ' ', false, Json::error_handler_t::replace));
    }
}

std::optional<qint64> parseWholeNumber(QStringView text) {
    qsizetype i = 0;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) i = 1;
    if (i >= text.size()) return std::nullopt;
    // Checked character by character because toLongLong() alone would also accept surrounding
    // blanks.
    for (qsizetype j = i; j < text.size(); ++j)
        if (text[j] < u'0' || text[j] > u'9') return std::nullopt;
    bool ok = false;
    const qint64 v = text.toLongLong(&ok, 10);
    // Digits beyond the qint64 range, such as 9223372036854775808, give none.
    if (!ok) return std::nullopt;
    return v;
}

QString kindName(const Json& value) {
    switch (value.type()) {
        case Json::value_t::string:
            return u"text"_qs;
        case Json::value_t::number_integer:
        case Json::value_t::number_unsigned:
            return u"integer"_qs;
        case Json::value_t::number_float:
            return u"real"_qs;
        case Json::value_t::boolean:
            return u"boolean"_qs;
        case Json::value_t::array:
            return u"list"_qs;
        case Json::value_t::object:
            return u"object"_qs;
        default:
            return u"null"_qs;
    }
}

QString dateOnlyText(const Timestamp& t) {
    const QDate d = t.date();
    return QString::number(d.year()) + u'-' + QString::number(d.month()).rightJustified(2, u'0') + u'-' +
           QString::number(d.day()).rightJustified(2, u'0');
}

std::optional<QString> formatDateOnly(const std::optional<Timestamp>& t) {
    if (!t) return std::nullopt;
    return dateOnlyText(*t);
}

QString localMidnightText(const QDate& date) {
    const int y = date.year();
    // Years outside 0 to 9999 get a sign and six digits: 12024 becomes +012024 and -5 becomes
    // -000005.
    const QString year = (y >= 0 && y <= 9999)
                             ? QString::number(y).rightJustified(4, u'0')
                             : (y < 0 ? u"-"_qs : u"+"_qs) + QString::number(std::abs(y)).rightJustified(6, u'0');
    return year + u'-' + QString::number(date.month()).rightJustified(2, u'0') + u'-' +
           QString::number(date.day()).rightJustified(2, u'0') + u"T00:00:00.000"_qs;
}

// ---- JsonRow

JsonRow::JsonRow(const Json& row, QStringView table) : m_row(row), m_table(table.toString()) {
    // Only a reference to the row is kept, so the row must outlive the reader. The DecryptedRow
    // constructor delegates here, so its source row gets the same check.
    if (!row.is_object()) throw TypeError(m_table + u": expected an object, got "_qs + kindName(row));
}

const Json& JsonRow::json() const { return m_plain ? m_plain->json() : m_row; }

QString JsonRow::where(std::string_view key) const {
    const QString k = QString::fromUtf8(key.data(), qsizetype(key.size()));
    // Gives patient.first_name, or the bare key without a table name.
    return m_table.isEmpty() ? k : m_table + u'.' + k;
}

void JsonRow::failKind(std::string_view key, const Json& value, const char* expected) const {
    throw TypeError(where(key) + u": expected "_qs + QString::fromLatin1(expected) + u", got "_qs + kindName(value));
}

void JsonRow::failMissing(std::string_view key) const {
    throw TypeError(where(key) + u": required value is missing"_qs);
}

// Although const, a successful search moves m_nextIndex, so one JsonRow must not be read from
// several threads at once.
const Json* JsonRow::find(std::string_view key) const {
    if (!m_row.is_object()) return nullptr;
    // Readers mostly ask for the keys in the row's own order: the search starts after the last key found
    // and wraps around, so a row read through is one pass instead of a scan per key.
    const auto& items = static_cast<const Json::object_t::Container&>(m_row.get_ref<const Json::object_t&>());
    const std::size_t n = items.size();
    std::size_t i = m_nextIndex < n ? m_nextIndex : 0;
    // Visits each item at most once: with 4 items and a start at 3 the order is 3, 0, 1, 2. A key
    // that is not found leaves m_nextIndex as it was.
    for (std::size_t k = 0; k < n; ++k, i = i + 1 < n ? i + 1 : 0) {
        if (items[i].first != key) continue;
        m_nextIndex = i + 1;
        const Json* value = &items[i].second;
        // Deciphered values are looked up by the item's position in the row; where there is none,
        // the stored value counts.
        if (m_plain)
            if (const Json* plain = m_plain->plainAt(i)) value = plain;
        // Tested after the exchange, so a deciphered null is absent too.
        return value->is_null() ? nullptr : value;
    }
    return nullptr;
}

// True for a key holding null as well, unlike has(); dateTimeOrNow() needs that difference.
bool JsonRow::containsKey(std::string_view key) const { return m_row.find(key) != m_row.end(); }

std::optional<qint64> JsonRow::lenientInt(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    // Unsigned integers take the text route below, where a value above the qint64 range gives
    // none. The text "42" gives 42 there, while 10.0 and true give none.
    if (v->is_number_integer() && !v->is_number_unsigned()) return v->get<qint64>();
    return parseWholeNumber(textForm(*v));
}

std::optional<QString> JsonRow::text(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    return textForm(*v);
}

QString JsonRow::text(std::string_view key, const QString& fallback) const {
    const Json* v = find(key);
    return v ? textForm(*v) : fallback;
}

std::optional<Timestamp> JsonRow::dateTime(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    const auto t = Timestamp::parseIso(textForm(*v));
    if (!t) return std::nullopt;
    return t->toLocal();
}

std::optional<Timestamp> JsonRow::calendarDate(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    // A plain calendar date (the usual form) is its own local midnight, without a round trip through the zone.
    if (v->is_string())
        if (const QDate d = plainDate(v->get_ref<const std::string&>()); d.isValid()) return Timestamp::localMidnight(d);
    const auto t = Timestamp::parseIso(textForm(*v));
    if (!t) return std::nullopt;
    // The date is taken before any conversion to local time: 2024-05-01T23:30:00Z stays May 1,
    // even where local time is already May 2.
    return calendarDateOf(*t);
}

Timestamp JsonRow::dateTimeOrNow(std::string_view key, FilledIn* filledIn) const {
    const auto t = dateTime(key);
    // A null and an unreadable value both count as noValue, so utc() writes null for either and
    // leaves the key out only for keyMissing.
    if (filledIn) *filledIn = t ? FilledIn::no : (containsKey(key) ? FilledIn::noValue : FilledIn::keyMissing);
    return t ? *t : Clock::now();
}

QStringList JsonRow::textList(std::string_view key) const {
    const Json* v = find(key);
    QStringList out;
    if (!v || !v->is_array()) return out;
    out.reserve(qsizetype(v->size()));
    // A null item becomes the text "null"; no item is dropped.
    for (const auto& item : *v) out.append(textForm(item));
    return out;
}

bool JsonRow::trueOnly(std::string_view key) const {
    const Json* v = find(key);
    return v && v->is_boolean() && v->get<bool>();
}

std::optional<qint64> JsonRow::strictNumber(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (v->is_number_float()) {
        // 10.9 gives 10 and -10.9 gives -10.
        const double d = std::trunc(v->get<double>());
        // The upper bound is 2^63 and excluded: it is one above the largest qint64, and the cast
        // would be undefined. The negated form also refuses NaN, for which both comparisons are
        // false.
        if (!(d >= -9.2233720368547758e18 && d < 9.2233720368547758e18)) failKind(key, *v, "a number in range");
        return qint64(d);
    }
    // Without this test the conversion below would turn a large unsigned value into a negative
    // one.
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        failKind(key, *v, "a number in range");
    if (v->is_number()) return v->get<qint64>();
    // Booleans end here too, as they are no JSON numbers. failKind() does not return, so no return
    // statement follows.
    failKind(key, *v, "a number");
}

std::optional<qint64> JsonRow::strictInt(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    // is_number_integer() is true for signed and unsigned integers, so the range test below is
    // still needed.
    if (!v->is_number_integer()) failKind(key, *v, "an integer");
    if (v->is_number_unsigned() && v->get<quint64>() > quint64(std::numeric_limits<qint64>::max()))
        failKind(key, *v, "an integer in range");
    return v->get<qint64>();
}

// The fallback stands in for an absent value only; a wrong kind still throws.
qint64 JsonRow::strictInt(std::string_view key, qint64 fallback) const { return strictInt(key).value_or(fallback); }

qint64 JsonRow::requiredInt(std::string_view key) const {
    const auto v = strictInt(key);
    // failMissing() does not return, so *v is reached only with a value.
    if (!v) failMissing(key);
    return *v;
}

std::optional<QString> JsonRow::strictText(std::string_view key) const {
    const Json* v = find(key);
    if (!v) return std::nullopt;
    if (!v->is_string()) failKind(key, *v, "a text");
    return jsonText(*v);
}

QString JsonRow::strictText(std::string_view key, const QString& fallback) const {
    return strictText(key).value_or(fallback);
}

QString JsonRow::requiredText(std::string_view key) const {
    auto v = strictText(key);
    if (!v) failMissing(key);
    return std::move(*v);
}

bool JsonRow::strictBool(std::string_view key, bool fallback) const {
    const Json* v = find(key);
    if (!v) return fallback;
    if (!v->is_boolean()) failKind(key, *v, "a boolean");
    return v->get<bool>();
}

std::optional<Timestamp> JsonRow::strictDateTime(std::string_view key) const {
    const auto s = strictText(key);
    if (!s) return std::nullopt;
    const auto t = Timestamp::parseIso(*s);
    // Where dateTime() gives none for such a text, the strict rule reports it.
    if (!t) throw FormatError(where(key) + u": invalid date-time \""_qs + *s + u'"');
    return t->toLocal();
}

Timestamp JsonRow::requiredDateTime(std::string_view key) const {
    const auto t = strictDateTime(key);
    if (!t) failMissing(key);
    return *t;
}

// ---- JsonRowWriter

JsonRowWriter& JsonRowWriter::set(const char* key, std::nullptr_t) {
    // In this and the other overloads a new key goes to the end, while a repeated key keeps its
    // place and has its value replaced.
    m_row[key] = nullptr;
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, qint64 value) {
    m_row[key] = value;
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, bool value) {
    m_row[key] = value;
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, const QString& value) {
    m_row[key] = value.toStdString();
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, const std::optional<qint64>& value) {
    if (value)
        m_row[key] = *value;
    else
        m_row[key] = nullptr;
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, const std::optional<QString>& value) {
    if (value)
        m_row[key] = value->toStdString();
    else
        m_row[key] = nullptr;
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, const std::optional<bool>& value) {
    if (value)
        m_row[key] = *value;
    else
        m_row[key] = nullptr;
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, const QStringList& value) {
    // Starts as an array so that an empty list is written as [] and not as null.
    Json arr = Json::array();
    for (const auto& s : value) arr.push_back(s.toStdString());
    m_row[key] = std::move(arr);
    return *this;
}
JsonRowWriter& JsonRowWriter::set(const char* key, Json value) {
    m_row[key] = std::move(value);
    return *this;
}

JsonRowWriter& JsonRowWriter::utc(const char* key, const std::optional<Timestamp>& value) {
    // Naming the optional type gives both branches one type and picks the optional overload of
    // set().
    return set(key, value ? std::optional<QString>(utcText(*value)) : std::nullopt);
}

JsonRowWriter& JsonRowWriter::utc(const char* key, const Timestamp& value, FilledIn filledIn) {
    switch (filledIn) {
        case FilledIn::keyMissing:
            // Leaves out the key; writing the value would store the time of reading as if it were
            // the row's date.
            return *this;
        case FilledIn::noValue:
            return set(key, nullptr);
        case FilledIn::no:
            break;
    }
    return set(key, utcText(value));
}

JsonRowWriter& JsonRowWriter::utcIfPresent(const char* key, const std::optional<Timestamp>& value) {
    if (value) set(key, utcText(*value));
    return *this;
}

JsonRowWriter& JsonRowWriter::asHeld(const char* key, const std::optional<Timestamp>& value) {
    return set(key, value ? std::optional<QString>(value->toIsoString()) : std::nullopt);
}

JsonRowWriter& JsonRowWriter::dateOnly(const char* key, const std::optional<Timestamp>& value) {
    return set(key, formatDateOnly(value));
}

JsonRowWriter& JsonRowWriter::localMidnight(const char* key, const std::optional<Timestamp>& value) {
    // Drops the time of day: 2024-05-01 14:30 becomes 2024-05-01T00:00:00.000.
    return set(key, value ? std::optional<QString>(localMidnightText(*value)) : std::nullopt);
}

}  // namespace halvex
