#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringView>
#include <QTime>

#include <compare>
#include <optional>

namespace halvex {

// An instant with microsecond precision, marked UTC or local (the instant is the same either way;
// the mark decides how it is shown and written). QDateTime keeps only milliseconds.
class Timestamp {
public:
    constexpr Timestamp() = default;

    static Timestamp fromMicros(qint64 microsSinceEpoch, bool utc) { return Timestamp(microsSinceEpoch, utc); }
    static Timestamp fromMillis(qint64 millisSinceEpoch, bool utc) { return Timestamp(millisSinceEpoch * 1000, utc); }
    static Timestamp fromQDateTime(const QDateTime& dt);
    // The instant of a local wall-clock time (a time in a DST gap moves forward as QDateTime does).
    static Timestamp localFromParts(const QDate& date, const QTime& time = QTime(0, 0), int microsecond = 0);
    static Timestamp utcFromParts(const QDate& date, const QTime& time = QTime(0, 0), int microsecond = 0);
    // Local midnight of a calendar date.
    static Timestamp localMidnight(const QDate& date) { return localFromParts(date); }

    // Lenient ISO-8601: "2024-03-01", "2024-03-01T10:15", "2024-03-01 10:15:30.123456", with "Z" or
    // "+01:00"/"+0100"/"+01" (read as UTC) or without zone designator (read as local time).
    static std::optional<Timestamp> parseIso(QStringView text);

    qint64 micros() const { return m_micros; }
    // Milliseconds since the epoch, rounded toward minus infinity.
    qint64 millisFloor() const;
    int microsecondOfMillisecond() const;  // 0..999
    bool isUtc() const { return m_utc; }

    Timestamp toUtc() const { return Timestamp(m_micros, true); }
    Timestamp toLocal() const { return Timestamp(m_micros, false); }
    Timestamp addMicros(qint64 us) const { return Timestamp(m_micros + us, m_utc); }

    // The instant as a QDateTime in UTC or local time (milliseconds kept, microseconds dropped).
    QDateTime toQDateTime() const;
    QDate date() const { return toQDateTime().date(); }  // in the timestamp's own zone
    QTime time() const { return toQDateTime().time(); }

    // "YYYY-MM-DDTHH:MM:SS.mmm" + "uuu" when the microseconds are not zero, + "Z" for UTC.
    // The year has four digits, or a sign and six outside 0..9999.
    QString toIsoString() const;
    // The same instant converted to UTC and written with "Z".
    QString toIsoUtc() const { return toUtc().toIsoString(); }

    friend bool operator==(const Timestamp& a, const Timestamp& b) {
        return a.m_micros == b.m_micros && a.m_utc == b.m_utc;
    }
    // Ordering compares instants only.
    friend std::strong_ordering operator<=>(const Timestamp& a, const Timestamp& b) {
        return a.m_micros <=> b.m_micros;
    }
    bool isSameInstant(const Timestamp& o) const { return m_micros == o.m_micros; }

private:
    constexpr Timestamp(qint64 us, bool utc) : m_micros(us), m_utc(utc) {}
    qint64 m_micros = 0;
    bool m_utc = true;
};

// Floor division and modulo for negative values.
constexpr qint64 floorDiv(qint64 a, qint64 b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }
constexpr qint64 floorMod(qint64 a, qint64 b) { return a - floorDiv(a, b) * b; }

}  // namespace halvex
