#pragma once

#include "core/timestamp.h"
#include "data/services/calendar_import/ics_content_line.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QTimeZone>

#include <map>
#include <optional>
#include <vector>

namespace halvex {

// The zones an iCalendar file's times name (TZID). A name is a zone of the system's database when it is an
// IANA id or a Windows zone id; otherwise the file's own VTIMEZONE of that name, when its rules are of the
// simple kinds calendar programs write (fixed onsets, or yearly on a weekday of a month). Any other name
// (a display name without readable rules, a word such as "MEZ") is no zone.
class IcsTimeZones {
public:
    // The content lines of one VTIMEZONE component, from its BEGIN line to its END line.
    void addComponent(const std::vector<ics::ContentLine>& lines);

    // The instant of a wall-clock time of the zone named `tzid`; none when the name is no zone. A time the
    // zone's clocks pass twice is the first occurrence; one they skip takes the offset in force before the
    // change (RFC 5545 3.3.5).
    std::optional<Timestamp> instantOf(const QString& tzid, const QDate& date, const QTime& time) const;

    // The system's zone of an IANA or Windows id ("/Europe/Berlin" of some exporters included); none for any
    // other name.
    static std::optional<QTimeZone> systemZone(QString id);

private:
    // A yearly rule: the day in `month` is the `ordinal`-th `weekday` (negative: counted from the end), the
    // first `weekday` among `monthDays`, the one day of `monthDays` (negative: from the end), or without
    // either the day of the observance's start.
    struct Rule {
        int month = 0;
        int weekday = 0;  // 1 Monday … 7 Sunday; 0 none
        int ordinal = 0;
        std::vector<int> monthDays;
        std::optional<qint64> untilSeconds;  // the last onset, as an instant (untilIsWall: as wall clock)
        bool untilIsWall = false;
        std::optional<int> count;
        QDate dayIn(int year, const QDate& start) const;
    };
    // One STANDARD or DAYLIGHT part: from its onsets on the clocks show UTC + offsetTo.
    struct Observance {
        int offsetFrom = 0;
        int offsetTo = 0;
        qint64 startWall = 0;  // DTSTART as wall-clock seconds (the clock before the change)
        std::optional<Rule> rule;
        std::vector<qint64> extraWalls;  // RDATE
        std::optional<qint64> latestOnset(qint64 utcSeconds) const;
    };
    struct FileZone {
        std::vector<Observance> observances;
        int offsetAt(qint64 utcSeconds) const;
    };
    static std::optional<Observance> readObservance(const std::vector<ics::ContentLine>& lines);

    std::map<QString, FileZone> m_fileZones;
    mutable std::map<QString, std::optional<QTimeZone>> m_systemZones;
};

}  // namespace halvex
