/*
 * Converts between microseconds since the epoch, QDateTime, calendar parts and ISO-8601 text. UTC
 * values use the day arithmetic below, while local ones go through Qt's zone conversion. parseIso
 * tries a quick hand-written reader first and falls back to a regular expression; both fill an
 * IsoParts, which fromIsoParts checks for range and turns into a Timestamp. A UTC flag travels
 * with the count and decides how it is shown, not which instant it is. The caches are per thread
 * and need no lock.
 */
#include "core/timestamp.h"

#include <QRegularExpression>
#include <QTimeZone>

#include <unordered_map>

namespace halvex {

namespace {

constexpr qint64 kMicrosPerDay = 86400LL * 1000000LL;
// Microseconds since the epoch reach about 292,000 years either way; instants beyond about 200,000
// years are not read (computed wide, so that no step overflows).
constexpr __int128 kMaxReadableMicros = __int128(200000) * 366 * kMicrosPerDay;

// The limit is about 6.3e18 and qint64 ends near 9.2e18, so an accepted value can be narrowed.
// margin shrinks the range at both ends, for values that a later step may still shift.
bool readable(__int128 micros, __int128 margin = 0) {
    return micros <= kMaxReadableMicros - margin && micros >= -kMaxReadableMicros + margin;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
qint64 daysFromCivil(qint64 y, qint64 m, qint64 d) {
    // Years are counted from March, which puts the leap day at their very end. January and
    // February belong to the year before.
    y -= m <= 2;
    const qint64 era = floorDiv(y, 400);
    const qint64 yoe = y - era * 400;
    // With March as month 0, (153 * month + 2) / 5 is the number of days before that month: 0, 31,
    // 61, 92 and so on.
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // An era of 400 years has 146097 days, and 719468 days lie between 0000-03-01 and 1970-01-01.
    // For 1970-01-01 the sum is 4 * 146097 + 135080 - 719468 = 0.
    return era * 146097 + doe - 719468;
}

struct Civil {
    qint64 y;
    int m, d;
};

// The inverse of daysFromCivil, with the same eras and March-based years.
Civil civilFromDays(qint64 z) {
    z += 719468;
    const qint64 era = floorDiv(z, 146097);
    const qint64 doe = z - era * 146097;
    // Takes out the leap days so far, so that dividing by 365 gives the year. The last term
    // matters on the final day of an era: 146096 becomes 145999 and stays in year 399 instead of
    // reaching 400.
    const qint64 yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const qint64 y = yoe + era * 400;
    const qint64 doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const qint64 mp = (5 * doy + 2) / 153;
    const int d = int(doy - (153 * mp + 2) / 5 + 1);
    const int m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February go back to the calendar year that follows their March-based one.
    return {y + (m <= 2), m, d};
}

QString pad(qint64 v, int width) { return QString::number(v).rightJustified(width, u'0'); }

}  // namespace

Timestamp Timestamp::fromQDateTime(const QDateTime& dt) {
    // QDateTime ends at milliseconds, so the microseconds start at 0. A time with a fixed offset
    // keeps its instant but is marked as UTC, and the offset is lost.
    return Timestamp(dt.toMSecsSinceEpoch() * 1000, dt.timeSpec() == Qt::UTC || dt.timeSpec() == Qt::OffsetFromUTC);
}

Timestamp Timestamp::localFromParts(const QDate& date, const QTime& time, int microsecond) {
    // The C library reads the zone file again for every local conversion; the instants of the local
    // times a thread converted are kept (the zone of a running process does not change).
    if (date.isValid() && time.isValid() && date.year() >= 1800 && date.year() <= 2400) {
        thread_local std::unordered_map<qint64, qint64> known;
        // The local wall-clock time in milliseconds. The microseconds are left out of the key and
        // added to the result, so they share an entry.
        const qint64 key = date.toJulianDay() * 86400000LL + time.msecsSinceStartOfDay();
        auto it = known.find(key);
        if (it == known.end()) {
            // Bounds the memory. Emptying the map costs no more than converting those times again.
            if (known.size() >= 65536) known.clear();
            it = known.emplace(key, QDateTime(date, time, Qt::LocalTime).toMSecsSinceEpoch()).first;
        }
        return Timestamp(it->second * 1000 + microsecond, false);
    }
    const QDateTime dt(date, time, Qt::LocalTime);
    return Timestamp(dt.toMSecsSinceEpoch() * 1000 + microsecond, false);
}

Timestamp Timestamp::utcFromParts(const QDate& date, const QTime& time, int microsecond) {
    const qint64 days = daysFromCivil(date.year(), date.month(), date.day());
    return Timestamp(days * kMicrosPerDay + qint64(time.msecsSinceStartOfDay()) * 1000 + microsecond, true);
}

// Rounds towards the past, so that this and microsecondOfMillisecond() add up again: -1
// microsecond is -1 ms plus 999.
qint64 Timestamp::millisFloor() const { return floorDiv(m_micros, 1000); }

int Timestamp::microsecondOfMillisecond() const { return int(floorMod(m_micros, 1000)); }

QDateTime Timestamp::toQDateTime() const {
    // The system zone is looked up once per thread: building it reads the zone files.
    thread_local const QTimeZone systemZone = QTimeZone::systemTimeZone();
    return QDateTime::fromMSecsSinceEpoch(millisFloor(), m_utc ? QTimeZone::utc() : systemZone)
        .toTimeSpec(m_utc ? Qt::UTC : Qt::LocalTime);
}

QString Timestamp::toIsoString() const {
    qint64 y;
    int mo, d, h, mi, s, ms;
    if (m_utc) {
        // Rounding down keeps rest from going negative before 1970: -1 microsecond is day -1 with
        // 86399999999 left, written as 1969-12-31T23:59:59.999999Z.
        const qint64 days = floorDiv(m_micros, kMicrosPerDay);
        qint64 rest = m_micros - days * kMicrosPerDay;
        const Civil c = civilFromDays(days);
        y = c.y;
        mo = c.m;
        d = c.d;
        h = int(rest / 3600000000LL);
        rest %= 3600000000LL;
        mi = int(rest / 60000000LL);
        rest %= 60000000LL;
        s = int(rest / 1000000LL);
        rest %= 1000000LL;
        ms = int(rest / 1000);
    } else {
        const QDateTime dt = toQDateTime();
        y = dt.date().year();
        mo = dt.date().month();
        d = dt.date().day();
        h = dt.time().hour();
        mi = dt.time().minute();
        s = dt.time().second();
        ms = dt.time().msec();
    }
    const int us = microsecondOfMillisecond();
    QString year;
    // Other years get a sign and at least six digits, such as -000005 or +012345, a form that the
    // pattern in parseIso accepts.
    if (y >= 0 && y <= 9999)
        year = pad(y, 4);
    else
        year = (y < 0 ? u"-"_qs : u"+"_qs) + pad(y < 0 ? -y : y, 6);
    QString out = year + u'-' + pad(mo, 2) + u'-' + pad(d, 2) + u'T' + pad(h, 2) + u':' + pad(mi, 2) + u':' +
                  pad(s, 2) + u'.' + pad(ms, 3);
    if (us != 0) out += pad(us, 3);
    // Local times carry no mark, and parseIso reads a text without a zone as local time.
    if (m_utc) out += u'Z';
    return out;
}

namespace {

// The parts of an ISO-8601 text; absent ones are 0.
struct IsoParts {
    qint64 year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0, micro = 0;
    bool hasZone = false;
    // Positive east of UTC. Stays 0 for "Z", so hasZone is what tells UTC from local time.
    qint64 offsetMinutes = 0;
};

// The common shapes without the pattern: "YYYY-MM-DD", optionally followed by "T" or a blank, "HH:MM",
// optionally ":SS" with a fraction after "." or ",", optionally "Z"/"z" or a sign with "HH" and
// optionally ":MM" — ASCII digits only. Anything else is left to the pattern.
std::optional<IsoParts> quickIsoParts(QStringView t) {
    qsizetype i = 0;
    // Moves i and sets out only when all n digits are there.
    auto digits = [&](int n, qint64& out) {
        if (i + n > t.size()) return false;
        qint64 v = 0;
        for (int k = 0; k < n; ++k) {
            const char16_t c = t[i + k].unicode();
            if (c < u'0' || c > u'9') return false;
            v = v * 10 + (c - u'0');
        }
        out = v;
        i += n;
        return true;
    };
    auto next = [&](char16_t c) {
        if (i < t.size() && t[i].unicode() == c) {
            ++i;
            return true;
        }
        return false;
    };
    IsoParts p;
    if (!digits(4, p.year) || !next(u'-') || !digits(2, p.month) || !next(u'-') || !digits(2, p.day)) return std::nullopt;
    if (i == t.size()) return p;
    if (!(next(u'T') || next(u' ')) || !digits(2, p.hour) || !next(u':') || !digits(2, p.minute)) return std::nullopt;
    if (next(u':')) {
        if (!digits(2, p.second)) return std::nullopt;
        if (next(u'.') || next(u',')) {
            // Digits after the sixth are read but dropped, not rounded, and shorter fractions are
            // filled up: ".5" is 500000 and ".1234567" is 123456.
            const qsizetype from = i;
            for (; i < t.size() && t[i].unicode() >= u'0' && t[i].unicode() <= u'9'; ++i)
                if (i - from < 6) p.micro = p.micro * 10 + (t[i].unicode() - u'0');
            if (i == from) return std::nullopt;
            for (qsizetype k = i - from; k < 6; ++k) p.micro *= 10;
        }
    }
    if (i == t.size()) return p;
    if (next(u'Z') || next(u'z')) {
        p.hasZone = true;
    } else if (i < t.size() && (t[i] == u'+' || t[i] == u'-')) {
        const bool minus = t[i] == u'-';
        ++i;
        qint64 h = 0, m = 0;
        if (!digits(2, h)) return std::nullopt;
        // In "+0530" the "30" stays unread, so the check at the end hands the text to the pattern.
        if (next(u':') && !digits(2, m)) return std::nullopt;
        p.hasZone = true;
        // The sign covers the minutes too: "-05:30" is -330.
        p.offsetMinutes = (minus ? -1 : 1) * (h * 60 + m);
    }
    if (i != t.size()) return std::nullopt;
    return p;
}

std::optional<Timestamp> fromIsoParts(const IsoParts& p) {
    const qint64 timeMicros = ((p.hour * 60 + p.minute) * 60 + p.second) * 1000000LL + p.micro;

    // Month and day may overflow their ranges; they roll over as in date arithmetic.
    const qint64 monthIndex = p.month - 1;
    // Month 14 of 2023 is index 13 and becomes February 2024. Month 0 becomes December of the year
    // before.
    const qint64 normYear = p.year + floorDiv(monthIndex, 12);
    const qint64 normMonth = floorMod(monthIndex, 12) + 1;
    // The day is added to the first of the month, so February 31 of 2023 comes out as March 3.
    const qint64 days = daysFromCivil(normYear, normMonth, 1) + (p.day - 1);

    if (p.hasZone) {
        // The offset is taken off to reach UTC: 12:00+02:00 is 10:00.
        const __int128 micros = __int128(days) * kMicrosPerDay + timeMicros - p.offsetMinutes * 60000000LL;
        if (!readable(micros)) return std::nullopt;
        return Timestamp::fromMicros(qint64(micros), true);
    }
    // The zone's offset moves a local time by less than a day.
    if (!readable(__int128(days) * kMicrosPerDay + timeMicros, 2 * __int128(kMicrosPerDay))) return std::nullopt;
    // Local wall-clock time.
    const Civil c = civilFromDays(days + floorDiv(timeMicros, kMicrosPerDay));
    // For 24:30 the extra day has already gone into c, and half an hour is left here.
    const qint64 dayMicros = floorMod(timeMicros, kMicrosPerDay);
    const QDate date(int(c.y), c.m, c.d);
    // QDate has no year 0, so a local text with that year is refused; one with a zone does not
    // come this far.
    if (!date.isValid()) return std::nullopt;
    const QTime time = QTime::fromMSecsSinceStartOfDay(int(dayMicros / 1000));
    return Timestamp::localFromParts(date, time, int(dayMicros % 1000));
}

}  // namespace

std::optional<Timestamp> Timestamp::parseIso(QStringView text) {
    IsoParts p;
    // Blanks at either end go to the pattern, which trims them. An empty result here means only
    // that the quick reader did not know the shape.
    if (const auto quick = !text.isEmpty() && !text.front().isSpace() && !text.back().isSpace() ? quickIsoParts(text)
                                                                                               : std::nullopt) {
        p = *quick;
    } else {
        static const QRegularExpression re(QStringLiteral(
            R"(^([+-]?\d{4,6})-?(\d\d)-?(\d\d)(?:[ T](\d\d)(?::?(\d\d)(?::?(\d\d)(?:[.,](\d+))?)?)?( ?[zZ]| ?([-+])(\d\d)(?::?(\d\d))?)?)?$)"));
        const auto m = re.match(text.trimmed().toString());
        if (!m.hasMatch()) return std::nullopt;
        // Groups that took no part in the match are empty and count as 0.
        auto num = [&](int i) -> qint64 { return m.capturedView(i).isEmpty() ? 0 : m.capturedView(i).toLongLong(); };
        p.year = m.capturedView(1).toLongLong();
        p.month = num(2), p.day = num(3), p.hour = num(4), p.minute = num(5), p.second = num(6);
        if (m.capturedLength(7) > 0) {
            const QStringView f = m.capturedView(7);
            // Cuts or fills the fraction to six digits, with the same result as the quick reader.
            for (int i = 0; i < 6; ++i) p.micro = p.micro * 10 + (i < f.size() ? f[i].digitValue() : 0);
        }
        p.hasZone = m.capturedLength(8) > 0;
        if (m.capturedLength(9) > 0) {
            p.offsetMinutes = num(10) * 60 + num(11);
            if (m.capturedView(9) == u"-") p.offsetMinutes = -p.offsetMinutes;
        }
    }
    return fromIsoParts(p);
}

}  // namespace halvex
