/*
 * Turns a wall-clock date and time plus a zone name into an instant. instantOf looks the name up
 * in the system's zone database first, keeping each result in a map, and only then among the zones
 * addComponent has stored, so a file's zones have to be added before times that rely on them are
 * resolved. Both kinds of zone reach wallClockIn as a function from instant to offset. For a
 * file's zone, that function compares the latest onset of each observance, and yearly rules
 * compute their onsets on demand instead of being expanded into a list.
 */
#include "data/services/calendar_import/ics_time_zones.h"

#include <QDateTime>
#include <QRegularExpression>

#include <algorithm>

namespace halvex {

namespace {

// Reads the wall clock as if it were UTC, so that subtracting a zone's offset gives the real
// instant: 01:00 on 1 January 1970 is 3600, and at offset 3600 the instant is 0.
qint64 wallSeconds(const QDate& date, const QTime& time) { return QDateTime(date, time, Qt::UTC).toSecsSinceEpoch(); }

// A wall-clock time as an instant, given the zone's offset at each instant. A time the clocks pass twice is
// the first occurrence; a time they skip takes the offset in force before the change.
template <typename OffsetAt>
Timestamp wallClockIn(const OffsetAt& offsetAt, const QDate& date, const QTime& time) {
    const qint64 wall = wallSeconds(date, time);
    // The offsets a day before and after; a time near a change is read with one of them.
    const int before = offsetAt(wall - 86400);
    // Each offset is accepted only if it is in force at the instant it produces. With offsets 3600
    // and 7200 and clocks going back at 01:00 UTC, 02:30 is tried with 7200 first, giving 00:30
    // UTC, where 7200 still holds: the first occurrence.
    const int after = offsetAt(wall + 86400);
    // The larger offset gives the earlier instant.
    for (const int offset : {std::max(before, after), std::min(before, after)})
        if (offsetAt(wall - offset) == offset) return Timestamp::fromMicros((wall - offset) * 1000000, false);
    // Neither offset fits, so the time was skipped. If clocks jump from 02:00 to 03:00 at 01:00
    // UTC, 02:30 less the earlier offset of 3600 is 01:30 UTC, which the changed clocks show as
    // 03:30.
    return Timestamp::fromMicros((wall - before) * 1000000, false);
}

// "+0100", "-0430", "+013015": seconds east of UTC.
std::optional<int> readOffset(const QString& value) {
    static const QRegularExpression offset(u"^([+-])(\\d{2})(\\d{2})(\\d{2})?$"_qs);
    const auto m = offset.match(value.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    // An absent seconds group is captured as an empty string, which toInt turns into 0. "+013015"
    // gives 3600 + 1800 + 15 = 5415.
    const int seconds = m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60 + m.captured(4).toInt();
    if (m.captured(3).toInt() > 59 || m.captured(4).toInt() > 59 || seconds > 24 * 3600) return std::nullopt;
    return m.captured(1) == u"-" ? -seconds : seconds;
}

// A local date-time "20270115T083000" as wall-clock seconds.
std::optional<qint64> readWall(const QString& value) {
    static const QRegularExpression dateTime(u"^(\\d{4})(\\d{2})(\\d{2})T(\\d{2})(\\d{2})(\\d{2})$"_qs);
    const auto m = dateTime.match(value.trimmed());
    if (!m.hasMatch()) return std::nullopt;
    const QDate d(m.captured(1).toInt(), m.captured(2).toInt(), m.captured(3).toInt());
    const QTime t(m.captured(4).toInt(), m.captured(5).toInt(), m.captured(6).toInt());
    // The pattern checks only digits; this turns away dates such as 30 February and times such as
    // 24:00:00.
    if (!d.isValid() || !t.isValid()) return std::nullopt;
    return wallSeconds(d, t);
}

// Numbers the days as QDate::dayOfWeek does, so dayIn can compare them directly; 0 means the code
// is unknown.
int weekdayOf(QStringView code) {
    static const QStringView codes[] = {u"MO", u"TU", u"WE", u"TH", u"FR", u"SA", u"SU"};
    for (int i = 0; i < 7; ++i)
        if (code.compare(codes[i], Qt::CaseInsensitive) == 0) return i + 1;
    return 0;
}

}  // namespace

// Gives the rule's single day in a year, or an invalid date when that year has none, which
// latestOnset skips.
QDate IcsTimeZones::Rule::dayIn(int year, const QDate& start) const {
    const int m = month ? month : start.month();
    const QDate first(year, m, 1);
    if (!first.isValid()) return {};
    const int days = first.daysInMonth();
    if (weekday && monthDays.empty()) {
        QDate d;
        if (ordinal > 0) {
            // Steps to the first such weekday, then adds whole weeks. If the 1st is a Monday, the
            // second Sunday is (7 - 1 + 7) % 7 + 7 = 13 days on, the 14th.
            d = first.addDays((weekday - first.dayOfWeek() + 7) % 7 + 7 * (ordinal - 1));
        } else {
            const QDate last(year, m, days);
            // The same from the month's end: if the 31st is a Wednesday, the last Sunday is (3 - 7
            // + 7) % 7 = 3 days back, the 28th.
            d = last.addDays(-((last.dayOfWeek() - weekday + 7) % 7) - 7 * (-ordinal - 1));
        }
        // A fifth weekday may run into the neighbouring month; such a year has no onset.
        return d.month() == m ? d : QDate();
    }
    const auto dayOf = [&](int n) {
        // In a month of 31 days, -1 is 31 + (-1) + 1 = 31. With 30 days, -31 comes to 0 and yields
        // no day.
        const int day = n > 0 ? n : days + n + 1;
        return day >= 1 && day <= days ? QDate(year, m, day) : QDate();
    };
    // The earliest match wins whatever the order of the list, so Sunday with days 8 to 14 is the
    // second Sunday.
    if (weekday) {
        QDate found;
        for (const int n : monthDays)
            if (const QDate d = dayOf(n); d.isValid() && d.dayOfWeek() == weekday && (!found.isValid() || d < found)) found = d;
        return found;
    }
    if (!monthDays.empty()) return dayOf(monthDays.front());
    return QDate(year, m, start.day());
}

// The last onset at or before the instant, or none if the observance has not begun. Onsets are
// written in the clock before the change, hence the subtraction of offsetFrom.
std::optional<qint64> IcsTimeZones::Observance::latestOnset(qint64 utcSeconds) const {
    std::optional<qint64> best;
    const auto consider = [&](qint64 wall) {
        const qint64 onset = wall - offsetFrom;
        if (onset <= utcSeconds && (!best || onset > *best)) best = onset;
    };
    consider(startWall);
    for (const qint64 wall : extraWalls) consider(wall);
    if (!rule) return best;
    const QDateTime start = QDateTime::fromSecsSinceEpoch(startWall, Qt::UTC);
    const int firstYear = start.date().year();
    // The extra year covers onsets whose local year is ahead of UTC: 00:30 on 1 January at offset
    // 3600 is still 31 December in UTC. Onsets that are too late are dropped by consider.
    int lastYear = QDateTime::fromSecsSinceEpoch(utcSeconds, Qt::UTC).date().year() + 1;
    // The start's year is the first one counted: a count of 3 from 2020 ends in 2022.
    if (rule->count) lastYear = std::min(lastYear, firstYear + *rule->count - 1);
    if (rule->untilSeconds)
        lastYear = std::min(lastYear, QDateTime::fromSecsSinceEpoch(*rule->untilSeconds, Qt::UTC).date().year() + 1);
    // The latest onset lies in one of the last two years before the instant (a year of the rule may have none).
    for (int year = lastYear; year >= std::max(firstYear, lastYear - 2); --year) {
        const QDate day = rule->dayIn(year, start.date());
        if (!day.isValid()) continue;
        const qint64 wall = wallSeconds(day, start.time());
        // In the first year the rule's day can fall before DTSTART, where the observance is not
        // yet in force.
        if (wall < startWall) continue;
        if (rule->untilSeconds && (rule->untilIsWall ? wall : wall - offsetFrom) > *rule->untilSeconds) continue;
        consider(wall);
    }
    return best;
}

// The observance that changed the clocks most recently decides the offset; on equal onsets the one
// listed first stays. The list must not be empty, because the fallback dereferences its smallest
// element; addComponent stores no zone without observances.
int IcsTimeZones::FileZone::offsetAt(qint64 utcSeconds) const {
    std::optional<qint64> latest;
    int offset = 0;
    for (const Observance& o : observances)
        if (const auto onset = o.latestOnset(utcSeconds); onset && (!latest || *onset > *latest)) {
            latest = onset;
            offset = o.offsetTo;
        }
    if (latest) return offset;
    // Before the first onset: the offset that onset changes from.
    const auto first = std::min_element(observances.begin(), observances.end(), [](const Observance& a, const Observance& b) {
        return a.startWall - a.offsetFrom < b.startWall - b.offsetFrom;
    });
    return first->offsetFrom;
}

// Reads one part completely or not at all: an unreadable value or a missing start or offset gives
// none, so no zone is built from half-understood rules.
std::optional<IcsTimeZones::Observance> IcsTimeZones::readObservance(const std::vector<ics::ContentLine>& lines) {
    Observance o;
    std::optional<int> from, to;
    std::optional<qint64> start;
    int rules = 0;
    for (const ics::ContentLine& line : lines) {
        if (line.name == u"DTSTART") {
            start = readWall(line.value);
        } else if (line.name == u"TZOFFSETFROM") {
            from = readOffset(line.value);
        } else if (line.name == u"TZOFFSETTO") {
            to = readOffset(line.value);
        } else if (line.name == u"RDATE") {
            if (!line.param(u"VALUE"_qs).isEmpty() && line.param(u"VALUE"_qs).compare(u"DATE-TIME", Qt::CaseInsensitive) != 0)
                return std::nullopt;
            for (const QString& value : line.value.split(u',')) {
                const auto wall = readWall(value);
                if (!wall) return std::nullopt;
                o.extraWalls.push_back(*wall);
            }
        } else if (line.name == u"RRULE") {
            if (++rules > 1) return std::nullopt;
            Rule rule;
            bool yearly = false;
            for (const QString& part : line.value.trimmed().split(u';', Qt::SkipEmptyParts)) {
                const qsizetype eq = part.indexOf(u'=');
                if (eq < 0) return std::nullopt;
                const QString key = part.left(eq).trimmed().toUpper();
                const QString value = part.mid(eq + 1).trimmed();
                bool ok = true;
                if (key == u"FREQ") {
                    yearly = value.compare(u"YEARLY", Qt::CaseInsensitive) == 0;
                } else if (key == u"INTERVAL") {
                    // latestOnset steps through every year, so only an interval of 1 fits. Text
                    // that is no number becomes 0 and is refused too.
                    ok = value.toInt() == 1;
                } else if (key == u"BYMONTH") {
                    rule.month = value.toInt(&ok);
                    ok = ok && rule.month >= 1 && rule.month <= 12;
                } else if (key == u"BYDAY") {
                    static const QRegularExpression byDay(u"^([+-]?\\d{1,2})?([A-Za-z]{2})$"_qs);
                    const auto m = byDay.match(value);
                    ok = m.hasMatch() && (rule.weekday = weekdayOf(m.captured(2))) != 0;
                    if (ok && !m.captured(1).isEmpty()) {
                        rule.ordinal = m.captured(1).toInt();
                        ok = rule.ordinal != 0 && rule.ordinal >= -5 && rule.ordinal <= 5;
                    }
                } else if (key == u"BYMONTHDAY") {
                    for (const QString& n : value.split(u',')) {
                        const int day = n.toInt(&ok);
                        // Returns at once because the next item would overwrite ok.
                        if (!ok || day == 0 || day < -31 || day > 31) return std::nullopt;
                        rule.monthDays.push_back(day);
                    }
                } else if (key == u"UNTIL") {
                    static const QRegularExpression until(u"^(\\d{8})(T\\d{6})?(Z?)$"_qs);
                    const auto m = until.match(value);
                    ok = m.hasMatch();
                    if (ok && m.captured(2).isEmpty()) {
                        const QDate d = QDate::fromString(m.captured(1), u"yyyyMMdd"_qs);
                        ok = d.isValid();
                        // A date without a time lasts to the end of that day, so an onset on the
                        // day itself still counts.
                        rule.untilSeconds = wallSeconds(d, QTime(23, 59, 59));
                        rule.untilIsWall = true;
                    } else if (ok) {
                        const auto wall = readWall(m.captured(1) + m.captured(2));
                        ok = wall.has_value();
                        rule.untilSeconds = wall;
                        rule.untilIsWall = m.captured(3).isEmpty();
                    }
                } else if (key == u"COUNT") {
                    rule.count = value.toInt(&ok);
                    ok = ok && *rule.count > 0;
                } else if (key != u"WKST") {
                    ok = false;  // a rule of another kind is not read
                }
                if (!ok) return std::nullopt;
            }
            const bool weekdayAlone = rule.weekday && rule.monthDays.empty();
            // Only rules with at most one day a year pass, since dayIn returns a single date.
            // "-1SU" alone passes, as does "SU" with a list of month days; "SU" alone, "2SU" with
            // month days, and several month days without a weekday do not. A missing FREQ leaves
            // yearly false and is refused.
            if (!yearly || (weekdayAlone && rule.ordinal == 0) || (!weekdayAlone && rule.ordinal != 0) ||
                (!rule.weekday && rule.monthDays.size() > 1))
                return std::nullopt;
            o.rule = std::move(rule);
        }
    }
    if (!start || !from || !to) return std::nullopt;
    o.startWall = *start;
    o.offsetFrom = *from;
    o.offsetTo = *to;
    return o;
}

void IcsTimeZones::addComponent(const std::vector<ics::ContentLine>& lines) {
    QString tzid;
    FileZone zone;
    std::vector<ics::ContentLine> part;
    int depth = 0;  // 1 inside the VTIMEZONE, 2 inside one of its parts
    bool inObservance = false;
    for (const ics::ContentLine& line : lines) {
        if (line.name == u"BEGIN") {
            ++depth;
            if (depth == 2) {
                inObservance = line.opens(u"STANDARD") || line.opens(u"DAYLIGHT");
                // Each part starts with an empty buffer; otherwise its properties would mix with
                // those of the part before.
                part.clear();
            }
            continue;
        }
        if (line.name == u"END") {
            if (depth == 2 && inObservance) {
                auto observance = readObservance(part);
                if (!observance) return;  // rules that cannot be read: the zone is not the file's
                zone.observances.push_back(std::move(*observance));
            }
            // Lowered only after the part has been read, as the check above needs depth 2; the
            // floor keeps a stray END from making it negative.
            depth = std::max(0, depth - 1);
            continue;
        }
        if (depth == 1 && line.name == u"TZID") tzid = line.value.trimmed();
        else if (depth == 2 && inObservance) part.push_back(line);
    }
    if (tzid.isEmpty() || zone.observances.empty()) return;
    // emplace leaves an existing entry alone, so the first zone stored under a name stays.
    m_fileZones.emplace(tzid, std::move(zone));
}

std::optional<QTimeZone> IcsTimeZones::systemZone(QString id) {
    id = id.trimmed();
    if (id.startsWith(u'/')) id = id.mid(1);
    if (id.isEmpty() || id.size() > 100) return std::nullopt;
    const QByteArray name = id.toUtf8();
    // QTimeZone(name) alone is no test: Qt takes a word it does not know ("MEZ", "Berlin") for a POSIX rule
    // at offset 0. The ids of its tables count (links such as "Etc/UTC" are in the Windows table only).
    if (QTimeZone::isTimeZoneIdAvailable(name) || !QTimeZone::ianaIdToWindowsId(name).isEmpty()) {
        if (QTimeZone zone(name); zone.isValid()) return zone;
    }
    // Windows ids such as "W. Europe Standard Time" are mapped to their default IANA zone.
    if (const QByteArray iana = QTimeZone::windowsIdToDefaultIanaId(name); !iana.isEmpty()) {
        if (QTimeZone zone(iana); zone.isValid()) return zone;
    }
    return std::nullopt;
}

std::optional<Timestamp> IcsTimeZones::instantOf(const QString& tzid, const QDate& date, const QTime& time) const {
    auto system = m_systemZones.find(tzid);
    // Names that are no system zone are remembered as well, so each spelling is looked up once.
    // This writes to the map from a const method, so concurrent calls on one object need outside
    // locking.
    if (system == m_systemZones.end()) system = m_systemZones.emplace(tzid, systemZone(tzid)).first;
    if (const std::optional<QTimeZone>& zone = system->second) {
        return wallClockIn([&zone](qint64 s) { return zone->offsetFromUtc(QDateTime::fromSecsSinceEpoch(s, Qt::UTC)); },
                           date, time);
    }
    // Trimmed to match the keys addComponent stores; the system map is keyed by the name as given.
    const auto file = m_fileZones.find(tzid.trimmed());
    if (file == m_fileZones.end()) return std::nullopt;
    return wallClockIn([&zone = file->second](qint64 s) { return zone.offsetAt(s); }, date, time);
}

}  // namespace halvex
