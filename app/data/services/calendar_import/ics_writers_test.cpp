// Calendar files as common calendar programs export them (testdata/), read by the import and, for every
// event, checked against a second reading of the same bytes by the distribution's RFC 5545 library
// (python3-icalendar), so that the two readings cannot share a mistake.
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/calendar_import/ics_parser.h"

#include "core/clock.h"
#include "test_support/test_util.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <map>

namespace halvex {
namespace {

// Reads the file on standard input and writes its events as JSON: summary, UID, status, and start, end and
// recurrence id, each a date, a floating time, a UTC instant, or a zoned time (its instant, and whether the
// zone name is one of the zone database's or only a VTIMEZONE of the file); none where the library could
// not read the value.
constexpr const char* kReader = R"(
import datetime, json, re, sys, zoneinfo
from icalendar import Calendar
try:
    from icalendar.windows_to_olson import WINDOWS_TO_OLSON
except ImportError:
    from icalendar.prop import WINDOWS_TO_OLSON
ZONES = zoneinfo.available_timezones()

raw = sys.stdin.buffer.read()
if raw.startswith(b'\xef\xbb\xbf'):
    raw = raw[3:]
# RFC 5545 3.1 folds octets, so a fold may split a UTF-8 sequence; this icalendar decodes before it
# unfolds, so the folds are removed here first.
raw = re.sub(rb'\r?\n[ \t]', b'', raw)
try:
    text = raw.decode('utf-8')
except UnicodeDecodeError:
    text = raw.decode('latin-1')

def value(prop):
    if prop is None:
        return None
    v = prop.dt
    if not isinstance(v, datetime.datetime):
        return {'kind': 'date', 'wall': v.strftime('%Y%m%d')}
    wall = v.strftime('%Y%m%dT%H%M%S')
    if v.tzinfo is None:
        return {'kind': 'floating', 'wall': wall}
    tzid = prop.params.get('TZID')
    if tzid is None:
        return {'kind': 'utc', 'epoch': int(v.timestamp()), 'wall': wall}
    known = tzid in ZONES or tzid in WINDOWS_TO_OLSON
    return {'kind': 'zoned' if known else 'custom', 'epoch': int(v.timestamp()), 'wall': wall}

events = []
for ev in Calendar.from_ical(text).walk('VEVENT'):
    events.append({'summary': str(ev.get('summary', '')).strip(), 'uid': str(ev.get('uid', '')).strip(),
                   'status': str(ev.get('status', '')).strip().upper(),
                   'start': value(ev.get('dtstart')), 'end': value(ev.get('dtend')),
                   'recurrence': value(ev.get('recurrence-id'))})
json.dump(events, sys.stdout, ensure_ascii=False)
)";

QByteArray fixture(const char* name) {
    QFile f(u":/testdata/data/services/calendar_import/testdata/"_qs + QString::fromLatin1(name));
    if (!f.open(QIODevice::ReadOnly)) {
        ADD_FAILURE() << "missing fixture " << name;
        return {};
    }
    return f.readAll();
}

// Debian's Python (the one on PATH may lack the distribution's packages), isolated from the environment.
QJsonArray independentReading(const QByteArray& bytes) {
    QProcess p;
    p.start(u"/usr/bin/python3"_qs, {u"-I"_qs, u"-c"_qs, QString::fromUtf8(kReader)});
    if (!p.waitForStarted(30000)) {
        ADD_FAILURE() << "/usr/bin/python3 did not start";
        return {};
    }
    p.write(bytes);
    p.closeWriteChannel();
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << "icalendar failed: " << p.readAllStandardError().toStdString();
        return {};
    }
    return QJsonDocument::fromJson(p.readAllStandardOutput()).array();
}

// The instant the import must give for the independent reading of a DTSTART or DTEND. A zone name that
// only the file's VTIMEZONE defines is read by that VTIMEZONE's rules; a name that is no zone and has none
// leaves the time floating: local wall clock.
std::optional<Timestamp> expectedTime(const QJsonValue& v) {
    if (v.isNull()) return std::nullopt;
    const QJsonObject o = v.toObject();
    const QString kind = o[u"kind"_qs].toString();
    const QString wall = o[u"wall"_qs].toString();
    if (kind == u"date") return Timestamp::localMidnight(QDate::fromString(wall, u"yyyyMMdd"_qs));
    const QDate date = QDate::fromString(wall.left(8), u"yyyyMMdd"_qs);
    const QTime time = QTime::fromString(wall.mid(9), u"HHmmss"_qs);
    if (kind == u"floating") return Timestamp::localFromParts(date, time);
    return Timestamp::fromMicros(o[u"epoch"_qs].toInteger() * 1000000, false);
}

// What the import takes of the library's reading: the first occurrence of each series unless an instance
// of its UID names that occurrence (RECURRENCE-ID) and replaces it, never a cancelled event (STATUS), and
// no event whose start the library could not read.
struct Selection {
    std::vector<QJsonObject> events;
    QStringList unreadable;          // their titles
    std::vector<Timestamp> cancelled;  // their starts
};

Selection selected(const QJsonArray& theirs) {
    std::map<QString, qsizetype> series;
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        const QJsonObject e = theirs[i].toObject();
        if (e[u"recurrence"_qs].isNull() && !e[u"uid"_qs].toString().isEmpty()) series.try_emplace(e[u"uid"_qs].toString(), i);
    }
    std::vector<bool> replaced(std::size_t(theirs.size()), false);
    for (const QJsonValue& v : theirs) {
        const QJsonObject e = v.toObject();
        const auto named = expectedTime(e[u"recurrence"_qs]);
        const auto s = series.find(e[u"uid"_qs].toString());
        if (!named || s == series.end()) continue;
        const auto first = expectedTime(theirs[s->second].toObject()[u"start"_qs]);
        if (first && first->isSameInstant(*named)) replaced[std::size_t(s->second)] = true;
    }
    Selection out;
    for (qsizetype i = 0; i < theirs.size(); ++i) {
        const QJsonObject e = theirs[i].toObject();
        if (replaced[std::size_t(i)]) continue;
        const auto start = expectedTime(e[u"start"_qs]);
        if (e[u"status"_qs].toString() == u"CANCELLED") {
            if (const auto when = start ? start : expectedTime(e[u"recurrence"_qs])) out.cancelled.push_back(*when);
        } else if (!start) {
            out.unreadable << e[u"summary"_qs].toString();
        } else {
            out.events.push_back(e);
        }
    }
    return out;
}

std::string shown(const std::optional<Timestamp>& t) { return t ? t->toIsoUtc().toStdString() : "none"; }

Patient namedPatient(qint64 id, const char* first, const char* last) {
    Patient p;
    p.id = id;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    return p;
}

struct WriterCase {
    const char* name;
    const char* file;
    // The patient each event goes to, in file order; empty: no patient.
    std::vector<const char*> patients;

    friend void PrintTo(const WriterCase& c, std::ostream* os) { *os << c.file; }
};

class IcsWritersTest : public ::testing::TestWithParam<WriterCase> {};

TEST_P(IcsWritersTest, ReadsAsAnRfc5545LibraryReadsIt) {
    const WriterCase& c = GetParam();
    const std::vector<Patient> patients = {namedPatient(1, "Anna", "Müller"), namedPatient(2, "Jürgen", "Weiß"),
                                           namedPatient(3, "Paul", "Becker"), namedPatient(4, "Jörg", "Kühn"),
                                           namedPatient(5, "Gülten", "Schäfer"), namedPatient(6, "Lena", "Vogel")};
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 1, 1), QTime(12, 0)));
    const QByteArray bytes = fixture(c.file);
    const Selection theirs = selected(independentReading(bytes));
    const IcsParseResult ours = IcsParser::read(CalendarImportService::decodeBytes(bytes));
    ASSERT_EQ(theirs.events.size(), c.patients.size());
    ASSERT_EQ(ours.events.size(), c.patients.size());
    std::vector<MatchedAppointment> expectedMatches;
    for (std::size_t i = 0; i < theirs.events.size(); ++i) {
        SCOPED_TRACE("event " + std::to_string(i));
        const QJsonObject& e = theirs.events[i];
        const IcsEvent& got = ours.events[i];
        EXPECT_EQ(got.summary.toStdString(), e[u"summary"_qs].toString().toStdString());
        std::optional<Timestamp> start = expectedTime(e[u"start"_qs]);
        const std::optional<Timestamp> end = expectedTime(e[u"end"_qs]);
        ASSERT_TRUE(start);
        if (e[u"start"_qs][u"wall"_qs].toString() == u"20301027T023000") {
            // 02:30 happens twice in Berlin that night. RFC 5545 3.3.5 means the first occurrence
            // (+02:00, 00:30 UTC); icalendar 4 localises with pytz's is_dst=False and gives the second
            // (+01:00, 01:30 UTC), so the RFC's instant is asserted here. 03:15 exists once (+01:00).
            const Timestamp first = Timestamp::utcFromParts(QDate(2030, 10, 27), QTime(0, 30)).toLocal();
            const Timestamp second = Timestamp::utcFromParts(QDate(2030, 10, 27), QTime(1, 30)).toLocal();
            EXPECT_TRUE(*start == first || *start == second) << shown(start);
            start = first;
        }
        EXPECT_EQ(got.start, *start) << shown(got.start) << " / " << shown(start);
        EXPECT_EQ(got.end, end) << shown(got.end) << " / " << shown(end);
        if (*c.patients[i])
            expectedMatches.push_back({.patientName = QString::fromUtf8(c.patients[i]),
                                       .start = *start,
                                       .end = end && *end > *start ? *end : start->addMicros(qint64(30) * 60 * 1000000)});
    }
    // What could not be read or was cancelled, as the library sees it.
    QStringList unreadable;
    for (const IcsUnreadableEvent& e : ours.unreadable) unreadable << e.summary;
    EXPECT_EQ(unreadable, theirs.unreadable);
    ASSERT_EQ(ours.cancelled.size(), theirs.cancelled.size());
    for (std::size_t i = 0; i < ours.cancelled.size(); ++i) EXPECT_EQ(ours.cancelled[i], theirs.cancelled[i]) << shown(ours.cancelled[i]);

    // The import matches each event to its patient, with the times of the independent reading.
    const CalendarMatchResult match = CalendarImportService::matchFromBytes(bytes, patients);
    ASSERT_EQ(match.matched.size(), expectedMatches.size());
    EXPECT_EQ(match.skipped, int(c.patients.size() - expectedMatches.size()));
    EXPECT_EQ(match.cancelled, int(theirs.cancelled.size()));
    EXPECT_EQ(match.unreadable.size(), std::size_t(theirs.unreadable.size()));
    for (std::size_t i = 0; i < expectedMatches.size(); ++i) {
        SCOPED_TRACE("match " + std::to_string(i));
        EXPECT_EQ(match.matched[i].patientName.toStdString(), expectedMatches[i].patientName.toStdString());
        EXPECT_EQ(match.matched[i].start, expectedMatches[i].start) << shown(match.matched[i].start);
        EXPECT_EQ(match.matched[i].end, expectedMatches[i].end) << shown(match.matched[i].end);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Exports, IcsWritersTest,
    ::testing::Values(
        // CRLF, quoted zone display names defined by a VTIMEZONE, a Windows zone id, VALARMs.
        WriterCase{"DesktopMailProgram", "desktop_mail.ics", {"Anna Müller", "Jürgen Weiß", "Paul Becker"}},
        // CRLF, e-mail reminders with their own SUMMARY, folds by octets inside UTF-8 sequences, UTC times,
        // the repeated autumn hour and the skipped spring hour.
        WriterCase{"WebCalendar", "web_calendar.ics", {"Jörg Kühn", "Gülten Schäfer", "Anna Müller", "Anna Müller"}},
        // LF, VALUE=DATE-TIME (alone and after a TZID), a quoted ALTREP holding ":" and ";", an all-day event.
        WriterCase{"PhoneCalendar", "phone_calendar.ics", {"Paul Becker", "Lena Vogel", ""}},
        // Floating times only.
        WriterCase{"FloatingTimes", "floating.ics", {"Jörg Kühn", "Lena Vogel", "Paul Becker"}},
        // Zone names that are no zone ids, in winter and summer: two with a VTIMEZONE of the file (Outlook-like
        // rules from 1601; rules that changed in 1996, bounded by UNTIL), one without ("Berlin").
        WriterCase{"CustomZoneNames", "custom_zones.ics",
                   {"Anna Müller", "Jürgen Weiß", "Paul Becker", "Lena Vogel", "Jörg Kühn", "Gülten Schäfer"}},
        // A web calendar's series: a first instance moved (RECURRENCE-ID), a first instance cancelled (its
        // RECURRENCE-ID in UTC), a later instance moved, written before its series; a cancelled event and one
        // whose start cannot be read among readable ones.
        WriterCase{"CancelledAndMovedInstances", "cancelled_and_moved.ics",
                   {"Anna Müller", "Jürgen Weiß", "Jürgen Weiß", "Gülten Schäfer"}}),
    [](const ::testing::TestParamInfo<WriterCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace halvex
