/*
 * Checks the way from the bytes of a calendar file to matched appointments: decoding, unfolding,
 * splitting lines, reading times and zones, resolving series and matching titles to patients.
 * Small exports kept as byte strings go through decodeBytes and the parser, and a Python parser
 * serves as a second opinion on them. Expected times are built either as UTC instants or in the
 * machine's local zone, so the tests are not tied to one zone. Tests whose result depends on today
 * set a fixed clock before they call the matcher.
 */
#include "data/services/calendar_import/ics_parser.h"
#include "data/services/calendar_import/calendar_import_service.h"

#include "core/clock.h"
#include "test_support/test_util.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimeZone>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Uses localFromParts as the parser does for floating times, so an expectation built with it holds
// in whatever zone the machine runs.
Timestamp local(int y, int mo, int d, int h = 0, int mi = 0) {
    return Timestamp::localFromParts(QDate(y, mo, d), QTime(h, mi));
}

// Small exports in the forms the big calendar applications write.
struct Fixture {
    const char* name;
    // Raw bytes rather than text, since the byte-order mark and the Latin-1 letters exist only
    // before decoding.
    QByteArray bytes;
};

const std::vector<Fixture>& fixtures() {
    // Built once, on first use; the order of the files is also the order of the expected lines in
    // the Python comparison. The literal is broken off after \xDF because a hex escape takes in
    // the hex digits that follow it, and the "e" of "Straße" is one. The folds belong to the data:
    // "Mül", a line break and " ler" must come back as "Müller".
    static const std::vector<Fixture> files = {
        // A web calendar: CRLF, VTIMEZONE with TZID times, a folded title, a weekly series with an exception,
        // an all-day event, escaped characters.
        {"web.ics",
         "BEGIN:VCALENDAR\r\nPRODID:-//Web//Calendar 70.9054//EN\r\nVERSION:2.0\r\nCALSCALE:GREGORIAN\r\n"
         "BEGIN:VTIMEZONE\r\nTZID:Europe/Berlin\r\nX-LIC-LOCATION:Europe/Berlin\r\n"
         "BEGIN:DAYLIGHT\r\nTZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nTZNAME:CEST\r\nDTSTART:19700329T020000\r\n"
         "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU\r\nEND:DAYLIGHT\r\n"
         "BEGIN:STANDARD\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nTZNAME:CET\r\nDTSTART:19701025T030000\r\n"
         "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU\r\nEND:STANDARD\r\nEND:VTIMEZONE\r\n"
         "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20270115T083000\r\nDTEND;TZID=Europe/Berlin:20270115T090000\r\n"
         "RRULE:FREQ=WEEKLY;COUNT=6;BYDAY=FR\r\nEXDATE;TZID=Europe/Berlin:20270122T083000\r\n"
         "UID:abc123@web\r\nSUMMARY:Krankengymnastik Mül\r\n ler\\, Anna\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nDTSTART;TZID=Europe/Berlin:20270705T140000\r\nDTEND;TZID=Europe/Berlin:20270705T143000\r\n"
         "SUMMARY:MT Schmidt\\; Peter\r\nEND:VEVENT\r\n"
         "BEGIN:VEVENT\r\nDTSTART;VALUE=DATE:20270201\r\nDTEND;VALUE=DATE:20270202\r\nSUMMARY:Praxis geschlossen\r\n"
         "END:VEVENT\r\nEND:VCALENDAR\r\n"},
        // A desktop mail program: byte-order mark, Windows zone names, a title with umlauts in UTF-8.
        {"desktop.ics",
         "\xEF\xBB\xBF"
         "BEGIN:VCALENDAR\r\nPRODID:-//Desktop Mail 16.0//DE\r\nVERSION:2.0\r\nMETHOD:PUBLISH\r\n"
         "BEGIN:VTIMEZONE\r\nTZID:W. Europe Standard Time\r\nBEGIN:STANDARD\r\nDTSTART:16011028T030000\r\n"
         "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\r\nTZOFFSETFROM:+0200\r\nTZOFFSETTO:+0100\r\nEND:STANDARD\r\n"
         "BEGIN:DAYLIGHT\r\nDTSTART:16010325T020000\r\nRRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\r\n"
         "TZOFFSETFROM:+0100\r\nTZOFFSETTO:+0200\r\nEND:DAYLIGHT\r\nEND:VTIMEZONE\r\n"
         "BEGIN:VEVENT\r\nCLASS:PUBLIC\r\nDTSTART;TZID=\"W. Europe Standard Time\":20270310T161500\r\n"
         "DTEND;TZID=\"W. Europe Standard Time\":20270310T164500\r\nSUMMARY;LANGUAGE=de-de:Lymphdrainage Jürgen "
         "Weiß\r\n"
         "END:VEVENT\r\n"
         "BEGIN:VEVENT\r\nDTSTART;TZID=\"W. Europe Standard Time\":20270311T090000\r\nSUMMARY:Ohne "
         "Ende\r\nEND:VEVENT\r\n"
         "END:VCALENDAR\r\n"},
        // A phone calendar: UTC times with "Z", LF line ends, tab-folded line, an all-day event without DTEND.
        {"phone.ics",
         "BEGIN:VCALENDAR\nVERSION:2.0\nPRODID:-//Phone Inc.//Calendar 14.0//EN\n"
         "BEGIN:VEVENT\nDTSTAMP:20261201T100000Z\nDTSTART:20270115T083000Z\nDTEND:20270115T091500Z\n"
         "SUMMARY:Termin \n\tBecker\nEND:VEVENT\n"
         "BEGIN:VEVENT\nDTSTART;VALUE=DATE:20270801\nSUMMARY:Urlaub\nEND:VEVENT\n"
         "BEGIN:VEVENT\nDTSTART:20270615T220000Z\nDTEND:20270615T230000Z\nSUMMARY:Spät Koch\nEND:VEVENT\n"
         "END:VCALENDAR\n"},
        // An older program writing Latin-1 with floating times.
        {"latin1.ics",
         "BEGIN:VCALENDAR\r\nVERSION:2.0\r\nBEGIN:VEVENT\r\nDTSTART:20270402T100000\r\nDTEND:20270402T103000\r\n"
         "SUMMARY:KG M\xFCller\r\nEND:VEVENT\r\nBEGIN:VEVENT\r\nDTSTART:20270403T111500\r\nDTEND:20270403T111500\r\n"
         "SUMMARY:Stra\xDF"
         "e\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n"},
    };
    return files;
}

// Decodes as the import does, so byte-order mark, Latin-1 and folds are dealt with before parsing.
// An unknown name gives an empty list, which the size checks of the next test report as a failure.
std::vector<IcsEvent> parseFixture(const char* name) {
    for (const Fixture& f : fixtures())
        if (qstrcmp(f.name, name) == 0) return IcsParser::parse(CalendarImportService::decodeBytes(f.bytes));
    return {};
}

TEST(IcsParserTest, ReadsTheExportsOfCommonCalendarApplications) {
    auto web = parseFixture("web.ics");
    // ASSERT rather than EXPECT before the indexing: a wrong size ends the test here, where EXPECT
    // would go on and read past the end.
    ASSERT_EQ(web.size(), 3u);
    // TZID times are that zone's wall-clock time, whatever the local zone.
    EXPECT_EQ(web[0].summary, u"Krankengymnastik Müller, Anna"_qs);
    ASSERT_TRUE(web[0].end);
    // Berlin is one hour ahead of UTC in January, so the end at 09:00 is 08:00 UTC and the start
    // at 08:30 is 07:30 UTC. In July it is two hours ahead, so 14:00 becomes 12:00 UTC.
    EXPECT_TRUE(web[0].end->isSameInstant(Timestamp::utcFromParts(QDate(2027, 1, 15), QTime(8, 0))));
    // isSameInstant alone would also accept a value still marked as UTC; the start of an event has
    // to be local.
    EXPECT_FALSE(web[0].start.isUtc());
    EXPECT_TRUE(web[0].start.isSameInstant(Timestamp::utcFromParts(QDate(2027, 1, 15), QTime(7, 30))));
    EXPECT_TRUE(web[1].start.isSameInstant(Timestamp::utcFromParts(QDate(2027, 7, 5), QTime(12, 0))));  // summer time
    EXPECT_EQ(web[1].summary, u"MT Schmidt; Peter"_qs);
    EXPECT_EQ(web[2].start, local(2027, 2, 1));
    // An all-day event names the day after its last one as DTEND. The parser passes that midnight
    // on unchanged, so a closure on 1 February ends on 2 February at 00:00.
    EXPECT_EQ(web[2].end, local(2027, 2, 2));

    auto desktop = parseFixture("desktop.ics");
    ASSERT_EQ(desktop.size(), 2u);
    EXPECT_EQ(desktop[0].summary, u"Lymphdrainage Jürgen Weiß"_qs);
    // The zone is a Windows name in quotes. 10 March still has winter time, so 16:15 is 15:15 UTC.
    EXPECT_TRUE(desktop[0].start.isSameInstant(Timestamp::utcFromParts(QDate(2027, 3, 10), QTime(15, 15))));
    // The parser leaves a missing DTEND empty; a default length is added by the matcher.
    EXPECT_EQ(desktop[1].end, std::nullopt);

    auto phone = parseFixture("phone.ics");
    ASSERT_EQ(phone.size(), 3u);
    // The fold stands behind "Termin " and unfolding removes just the tab, so the blank before the
    // line break is what separates the two words.
    EXPECT_EQ(phone[0].summary, u"Termin Becker"_qs);
    EXPECT_EQ(phone[0].start, Timestamp::utcFromParts(QDate(2027, 1, 15), QTime(8, 30)).toLocal());
    EXPECT_EQ(phone[1].start, local(2027, 8, 1));
    EXPECT_EQ(phone[1].end, std::nullopt);

    auto latin = parseFixture("latin1.ics");
    // The byte FC is no valid UTF-8, which makes decodeBytes read the whole file as Latin-1.
    ASSERT_EQ(latin.size(), 2u);
    EXPECT_EQ(latin[0].summary, u"KG Müller"_qs);
    EXPECT_EQ(latin[0].start, local(2027, 4, 2, 10, 0));  // floating: local wall-clock time
    EXPECT_EQ(latin[1].summary, u"Straße"_qs);
}

// python3-icalendar reads the same files; summaries and instants must agree.
TEST(IcsParserTest, AgreesWithPythonIcalendar) {
    const QString python = u"/usr/bin/python3"_qs;
    // A missing interpreter fails the test instead of skipping it, and a missing icalendar module
    // shows up later as a non-zero exit code. Both are needed on a machine that runs these tests.
    ASSERT_TRUE(QFile::exists(python));
    // The script repeats the decoding of the import: mark removed, UTF-8 tried first, then
    // Latin-1. epoch() turns a date into midnight and reads a time without a zone through mktime,
    // which means local time, to agree with localMidnight and localFromParts. For an event it
    // prints file name, title, start and end in seconds, with "-" for no end.
    const char* script = R"(
import sys, datetime, time
from icalendar import Calendar
def epoch(v):
    if not isinstance(v, datetime.datetime):
        v = datetime.datetime(v.year, v.month, v.day)
    if v.tzinfo is None:
        return int(time.mktime(v.timetuple()))
    return int(v.timestamp())
for path in sys.argv[1:]:
    raw = open(path, 'rb').read()
    if raw.startswith(b'\xef\xbb\xbf'): raw = raw[3:]
    try: text = raw.decode('utf-8')
    except UnicodeDecodeError: text = raw.decode('latin-1')
    for ev in Calendar.from_ical(text).walk('VEVENT'):
        end = ev.get('dtend')
        print('%s\t%s\t%d\t%s' % (path.rsplit('/', 1)[-1], str(ev.get('summary', '')).strip(), epoch(ev.get('dtstart').dt),
              '-' if end is None else str(epoch(end.dt))))
)";
    // Removed with its files when it goes out of scope, so it has to outlive the Python process.
    QTemporaryDir dir;
    QStringList args = {u"-c"_qs, QString::fromUtf8(script)};
    QStringList expected;
    for (const Fixture& f : fixtures()) {
        QFile file(dir.filePath(QString::fromLatin1(f.name)));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(f.bytes);
        // Closing flushes the buffered bytes to disk before Python opens the file.
        file.close();
        args << file.fileName();
        // Expected lines are built in the format the script prints. Microseconds are divided down
        // to whole seconds because the script prints whole seconds.
        for (const IcsEvent& e : parseFixture(f.name))
            expected << QString::fromLatin1(f.name) + u'\t' + e.summary + u'\t' +
                            QString::number(e.start.micros() / 1000000) + u'\t' +
                            (e.end ? QString::number(e.end->micros() / 1000000) : u"-"_qs);
    }
    QProcess p;
    // The child inherits the environment, so a zone set there through TZ applies to the floating
    // times of both sides.
    p.start(python, args);
    ASSERT_TRUE(p.waitForFinished(60000));
    // The error output of Python is added to the failure message, since an exit code alone would
    // not tell a missing module from a parsing error.
    ASSERT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    const QStringList got = QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    // Comparing whole lists also catches a missing, additional or reordered event, not just a
    // wrong time.
    EXPECT_EQ(got, expected);
}

TEST(IcsParserTest, LinesValuesAndEscapes) {
    EXPECT_EQ(CalendarImportService::decodeBytes("\xEF\xBB\xBF"), QString());
    // Two of the three bytes are no byte-order mark, so nothing is removed. They are no valid
    // UTF-8 either and come back as two Latin-1 characters.
    EXPECT_EQ(CalendarImportService::decodeBytes("\xEF\xBB"), QString::fromLatin1("\xEF\xBB"));
    EXPECT_EQ(CalendarImportService::decodeBytes("M\xC3\xBCller"), u"Müller"_qs);
    EXPECT_EQ(CalendarImportService::decodeBytes("M\xFCller"), u"Müller"_qs);

    // One text mixes CRLF, a lone CR and LF. " lead" keeps its blank because no line stands before
    // it, " b" joins "A:1", and the tab-led "x" joins "C:2" across the empty line.
    EXPECT_EQ(IcsParser::unfold(u" lead\r\nA:1\r\n b\rC:2\n\n\tx"_qs),
              (QStringList{u" lead"_qs, u"A:1b"_qs, u"C:2x"_qs}));

    struct DateCase {
        const char* name;
        const char* value;
        std::optional<Timestamp> expected;
    };
    // "x20270115T083000" with VALUE=DATE shows that the eight digits may stand anywhere and that
    // the time is ignored. Month 13 and hour 25 fit the digit pattern but are no real day or time.
    // The form with hyphens fits no pattern at all, and Mars/Olympus, which is no zone, falls back
    // to the wall clock.
    const std::vector<DateCase> dates = {
        {"DTSTART;VALUE=DATE", "20270115", local(2027, 1, 15)},
        {"DTSTART", "20270115", local(2027, 1, 15)},
        {"DTSTART;VALUE=DATE", "x20270115T083000", local(2027, 1, 15)},
        {"DTSTART", " 20270115T083000 ", local(2027, 1, 15, 8, 30)},
        {"DTSTART", "20270115T083000Z", Timestamp::utcFromParts(QDate(2027, 1, 15), QTime(8, 30)).toLocal()},
        {"DTSTART;TZID=Europe/Berlin", "20270115T083000",
         Timestamp::fromQDateTime(QDateTime(QDate(2027, 1, 15), QTime(8, 30), QTimeZone("Europe/Berlin"))).toLocal()},
        {"DTSTART;TZID=Mars/Olympus", "20270115T083000", local(2027, 1, 15, 8, 30)},
        {"DTSTART", "20271315T083000", std::nullopt},
        {"DTSTART", "20270115T253000", std::nullopt},
        {"DTSTART", "2027-01-15T08:30:00", std::nullopt},
        {"DTSTART;VALUE=DATE", "heute", std::nullopt},
        {"DTSTART", "", std::nullopt},
    };
    // The name and value in the message identify the failing row, and EXPECT lets the remaining
    // rows run.
    for (const DateCase& c : dates)
        EXPECT_EQ(IcsParser::parseDateTime(QString::fromLatin1(c.name), QString::fromLatin1(c.value)), c.expected)
            << c.name << ":" << c.value;

    // The literal is raw, so a backslash in it is one in the value. Both \n and \N become line
    // breaks, the other escapes give the bare character, and the last backslash has nothing to
    // escape and stays.
    EXPECT_EQ(IcsParser::unescapeText(uR"(a\nb\Nc\,d\;e\\f\)"_qs), u"a\nb\nc,d;e\\f\\"_qs);

    // No DTSTART: dropped; an END without BEGIN and lines outside events are ignored.
    const auto events = IcsParser::parse(
        u"END:VEVENT\nSUMMARY:draußen\nBEGIN:VEVENT\nSUMMARY:ohne Beginn\nEND:VEVENT\nBEGIN:VEVENT\nsummary:klein\n"
        "DTSTART:kaputt\nDTSTART:20270115T080000\nohne Doppelpunkt\nEND:VEVENT\nBEGIN:VEVENT\nDTSTART:20270116T080000"_qs);
    // Three events begin and one is left. "summary" counts because property names are upper-cased,
    // and "kaputt" does no harm because a readable DTSTART follows it. The last event has a start
    // but no END:VEVENT, so it is not returned.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].summary, u"klein"_qs);
    EXPECT_EQ(events[0].start, local(2027, 1, 15, 8, 0));
}

// Takes the parts in UTC and returns them as a local timestamp, the form parseDateTime gives for
// times with a zone or a Z.
Timestamp utc(int y, int mo, int d, int h, int mi) { return Timestamp::utcFromParts(QDate(y, mo, d), QTime(h, mi)).toLocal(); }

// Parameters are read by name and value, quoted values may hold ":" and ";", zoned times follow the zone
// (the repeated autumn hour is its first occurrence, a skipped spring hour takes the offset before it).
TEST(IcsParserTest, ParametersAndZonedTimes) {
    struct DateCase {
        const char* name;
        const char* value;
        std::optional<Timestamp> expected;
    };
    // The colon inside the quotes must not end the parameters; the one that counts is added by
    // parseDateTime behind the closing quote.
    const char* windowsName = "DTSTART;TZID=\"(UTC+01:00) Amsterdam, Berlin, Bern, Rom, Stockholm, Wien\"";
    // The first rows settle which parameter counts. VALUE=DATE inside a quoted X-NOTE, or
    // X-VALUE=DATE, does not make a value a date. The quote opened before "offen" is not closed,
    // so it swallows the TZID behind it and the time stays local wall clock.
    const std::vector<DateCase> dates = {
        {"DTSTART;VALUE=DATE-TIME", "20270115T083000", local(2027, 1, 15, 8, 30)},
        {"DTSTART;TZID=Europe/Berlin;VALUE=DATE-TIME", "20270115T083000", utc(2027, 1, 15, 7, 30)},
        {"DTSTART;VALUE=DATE-TIME;TZID=Europe/Berlin", "20270705T083000", utc(2027, 7, 5, 6, 30)},
        {"DTSTART;value=date", "20270115", local(2027, 1, 15)},
        {"DTSTART;VALUE=\"DATE\"", "20270115", local(2027, 1, 15)},
        {"DTSTART;X-NOTE=\"VALUE=DATE\"", "20270115T083000", local(2027, 1, 15, 8, 30)},
        {"DTSTART;X-VALUE=DATE", "20270115T083000", local(2027, 1, 15, 8, 30)},
        {"DTSTART;X-NOTE=\"offen;TZID=Europe/Berlin", "20270115T083000", local(2027, 1, 15, 8, 30)},
        // A zone name the system does not know: wall-clock time.
        {windowsName, "20270115T083000", local(2027, 1, 15, 8, 30)},
        {"DTSTART;TZID=\"W. Europe Standard Time\"", "20270115T083000", utc(2027, 1, 15, 7, 30)},
        {"DTSTART;TZID=\"Europe/Berlin\"", "20270115T083000", utc(2027, 1, 15, 7, 30)},
        {"DTSTART;TZID=Europe/Berlin", "20270115T083000Z", utc(2027, 1, 15, 8, 30)},
        {"DTSTART;TZID=Europe/Berlin", "20301027T020000", utc(2030, 10, 27, 0, 0)},
        {"DTSTART;TZID=Europe/Berlin", "20301027T023000", utc(2030, 10, 27, 0, 30)},
        {"DTSTART;TZID=Europe/Berlin", "20301027T025959", Timestamp::utcFromParts(QDate(2030, 10, 27), QTime(0, 59, 59)).toLocal()},
        {"DTSTART;TZID=Europe/Berlin", "20301027T030000", utc(2030, 10, 27, 2, 0)},
        {"DTSTART;TZID=Europe/Berlin", "20301027T015959", Timestamp::utcFromParts(QDate(2030, 10, 26), QTime(23, 59, 59)).toLocal()},
        {"DTSTART;TZID=Europe/Berlin", "20300331T023000", utc(2030, 3, 31, 1, 30)},
        {"DTSTART;TZID=Europe/Berlin", "20300331T030000", utc(2030, 3, 31, 1, 0)},
        {"DTSTART;TZID=America/New_York", "20301103T013000", utc(2030, 11, 3, 5, 30)},
        {"DTSTART;TZID=Australia/Sydney", "20300407T023000", utc(2030, 4, 6, 15, 30)},
    };
    // On 27 October 2030 Berlin sets its clocks back from 03:00 to 02:00, so 02:30 occurs twice;
    // the first, two hours ahead, is 00:30 UTC. 03:00 comes after the change, one hour ahead, and
    // is 02:00 UTC. On 31 March 02:30 is skipped, and the offset before the change, one hour,
    // makes it 01:30 UTC. 03:00 that day is already two hours ahead and gives 01:00 UTC.
    for (const DateCase& c : dates)
        EXPECT_EQ(IcsParser::parseDateTime(QString::fromLatin1(c.name), QString::fromLatin1(c.value)), c.expected)
            << c.name << ":" << c.value;

    const auto events = IcsParser::parse(
        u"BEGIN:VEVENT\nSUMMARY;ALTREP=\"https://termine.example.org/t?id=17;ansicht=tag:1\":KG Lena Vogel\n"
        u"DTSTART;TZID=\"(UTC+01:00) Amsterdam, Berlin, Bern, Rom, Stockholm, Wien\":20270115T083000\n"
        u"DTEND;X-A=\"a:b\";TZID=Europe/Berlin:20270115T090000\nEND:VEVENT\n"_qs);
    // The quoted link in the SUMMARY line holds one semicolon and two colons. The title begins
    // after the colon that follows the closing quote.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].summary, u"KG Lena Vogel"_qs);
    // The zone name in the start is no known zone, so 08:30 is taken as local wall clock, while
    // the end names Berlin and becomes 08:00 UTC.
    EXPECT_EQ(events[0].start, local(2027, 1, 15, 8, 30));
    EXPECT_EQ(events[0].end, utc(2027, 1, 15, 8, 0));
    // A quote that is never closed: the value begins after the first ":".
    const auto unclosed = IcsParser::parse(u"BEGIN:VEVENT\nSUMMARY;X-A=\"x:KG \"Lena\" Vogel\nDTSTART:20270115T083000\nEND:VEVENT"_qs);
    // The quote before "x" opens, the one before "Lena" closes and the one behind "Lena" opens
    // again, so the only colon lies inside quotes. splitLine then falls back to the first colon,
    // and the quotes in the title survive.
    ASSERT_EQ(unclosed.size(), 1u);
    EXPECT_EQ(unclosed[0].summary, u"KG \"Lena\" Vogel"_qs);
}

// Only an event's own properties count: reminders and any other component inside it are skipped whole.
TEST(IcsParserTest, ComponentsInsideAnEventAreSkipped) {
    const auto events = IcsParser::parse(
        u"BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:KG Anna Müller\nBEGIN:VALARM\nACTION:EMAIL\n"
        u"SUMMARY:Alarm notification\nDTSTART:20270101T000000\nTRIGGER:-P0DT0H30M0S\nEND:VALARM\n"
        u"DTSTART:20270115T083000\nBEGIN:X-OUTER\nBEGIN:X-INNER\nDTEND:20270115T120000\nEND:X-INNER\n"
        u"SUMMARY:innen\nEND:X-OUTER\nDTEND:20270115T090000\nEND:VEVENT\n"
        // A reminder without its END: the event still ends at END:VEVENT.
        u"BEGIN:VEVENT\nDTSTART:20270116T083000\nSUMMARY:KG Paul Becker\nBEGIN:VALARM\nSUMMARY:Alarm\nEND:VEVENT\n"
        u"END:VCALENDAR\n"_qs);
    ASSERT_EQ(events.size(), 2u);
    // X-INNER inside X-OUTER takes the depth to 2, so END:X-INNER leaves it at 1 and "innen" is
    // still skipped. A plain inside-or-outside flag would have let it overwrite the title. DTEND
    // counts again once END:X-OUTER brings the depth to 0.
    EXPECT_EQ(events[0], (IcsEvent{u"KG Anna Müller"_qs, local(2027, 1, 15, 8, 30), local(2027, 1, 15, 9, 0)}));
    // The depth is still 1 at END:VEVENT, yet the event ends, with the title it had before the
    // reminder.
    EXPECT_EQ(events[1], (IcsEvent{u"KG Paul Becker"_qs, local(2027, 1, 16, 8, 30), std::nullopt}));
}

// Folds are removed from the bytes before they are decoded: a fold inside a UTF-8 sequence keeps the file
// UTF-8.
TEST(IcsParserTest, FoldsInsideUtf8SequencesAreJoinedBeforeDecoding) {
    // The folds cut the "ö" (C3 B6) and the dash (E2 80 93) between their bytes. Decoded before
    // joining, the file would not be valid UTF-8 and would be read as Latin-1 throughout. The
    // literal is broken off before "cken" because "c" is a hex digit and would run into the
    // escape.
    const QByteArray bytes = "BEGIN:VEVENT\r\nSUMMARY:KG J\xC3\r\n \xB6rg K\xC3\xBC\r\n\thn \xE2\x80\r\n \x93 R\xC3\xBC"
                             "cken\r\nDTSTART:20270115T083000\r\nEND:VEVENT\r\n";
    const auto events = IcsParser::parse(CalendarImportService::decodeBytes(bytes));
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].summary, u"KG Jörg Kühn – Rücken"_qs);
    // Latin-1 files stay Latin-1.
    EXPECT_EQ(IcsParser::parse(CalendarImportService::decodeBytes(
                                   "BEGIN:VEVENT\nSUMMARY:KG M\xFC\n ller\nDTSTART:20270115T083000\nEND:VEVENT\n"))[0]
                  .summary,
              u"KG Müller"_qs);
}

// Names are passed as UTF-8 literals; fromLatin1 would turn the "ü" of "Müller" into two
// characters.
Patient patient(qint64 id, const char* first, const char* last) {
    Patient p;
    p.id = id;
    p.firstName = QString::fromUtf8(first);
    p.lastName = QString::fromUtf8(last);
    return p;
}

TEST(CalendarImportMatchTest, MatchesTitlesToPatients) {
    // Noon, so the event at 00:00 of the same day lies twelve hours back and still has to count as
    // one from today on.
    ScopedFixedClock clock(local(2027, 1, 14, 12, 0));
    // Two patients share a surname, one has no first name, one no last name and one no id, so that
    // partial matches and unusable records are covered.
    const std::vector<Patient> patients = {patient(1, "Anna", "Müller"),
                                           patient(2, "Jürgen", "Müller"),
                                           patient(3, "Peter", "Schmidt"),
                                           patient(4, "", "Koch"),
                                           patient(5, "Nur", ""),
                                           [] {
                                               // A lambda called on the spot lets the id be cleared
                                               // within the initializer list. A match is reported
                                               // by patient id, so this patient can give none and
                                               // "Id Ohne" is expected among the skipped.
                                               Patient p = patient(0, "Ohne", "Id");
                                               p.id.reset();
                                               return p;
                                           }()};
    const auto ev = [](const char* title, Timestamp start, std::optional<Timestamp> end = std::nullopt) {
        return IcsEvent{QString::fromUtf8(title), start, end};
    };
    const std::vector<IcsEvent> events = {
        ev("KG Mueller Juergen", local(2027, 1, 15, 8, 0), local(2027, 1, 15, 8, 45)),
        ev("Müller", local(2027, 1, 15, 9, 0), local(2027, 1, 15, 9, 0)),  // end not after start: 30 min
        ev("KG Peter", local(2027, 1, 15, 10, 0)),                         // only a first name
        ev("Schmidt gestern", local(2027, 1, 13, 10, 0)),                  // before today: ignored
        ev("Unbekannt", local(2027, 1, 14, 0, 0)),                         // today, no patient: skipped
        ev("", local(2027, 1, 16, 0, 0)),
        ev("koch", local(2027, 1, 17, 7, 0)),
        ev("Id Ohne", local(2027, 1, 17, 8, 0)),
        ev("Nur", local(2027, 1, 17, 9, 0)),
    };
    const CalendarMatchResult r = CalendarImportService::matchEvents(events, patients);
    ASSERT_EQ(r.matched.size(), 3u);
    // "Mueller Juergen" finds Jürgen Müller although the spelling and the order of the names
    // differ. The result carries the name as the patient record has it and the end from the
    // calendar.
    EXPECT_EQ(r.matched[0],
              (MatchedAppointment{2, u"Jürgen Müller"_qs, local(2027, 1, 15, 8, 0), local(2027, 1, 15, 8, 45)}));
    // Both Müllers fit a bare surname, and the expected match is Anna, the first in the list. The
    // end equals the start, so 30 minutes are added and it becomes 09:30.
    EXPECT_EQ(r.matched[1],
              (MatchedAppointment{1, u"Anna Müller"_qs, local(2027, 1, 15, 9, 0), local(2027, 1, 15, 9, 30)}));
    EXPECT_EQ(r.matched[2].patientId, 4);
    // Without a first name there is no blank in front of the surname.
    EXPECT_EQ(r.matched[2].patientName, u"Koch"_qs);
    // Of nine events three match and one lies before today, which counts nowhere. The five left
    // are "KG Peter", "Unbekannt", the empty title, "Id Ohne" and "Nur"; a first name alone gives
    // no match.
    EXPECT_EQ(r.skipped, 5);
    // Dot, hyphen and comma become blanks, and runs of blanks shrink to one with none left at the
    // ends. "Ü" gives "ue" and "ß" gives "ss", so both spellings of a name meet in the same form.
    EXPECT_EQ(CalendarImportService::normalize(u"  Dr. MÜLLER-Lüdenscheidt, Straße 5 "_qs),
              u"dr mueller luedenscheidt strasse 5"_qs);
}

// An event that cannot be read is counted: no readable DTSTART, or no END (a cut file, or a new event
// begun inside it). An unreadable DTEND alone leaves the event without an end.
TEST(IcsParserTest, EventsThatCannotBeReadAreCounted) {
    const IcsParseResult r = IcsParser::read(
        u"BEGIN:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:Stunde 25\nDTSTART:20270115T253000\nDTEND:20270115T2\nEND:VEVENT\n"
        u"BEGIN:VEVENT\nSUMMARY:ohne Beginn\nEND:VEVENT\n"
        u"BEGIN:VEVENT\nSUMMARY:ohne Ende\nDTSTART:20270116T080000\n"
        u"BEGIN:VEVENT\nSUMMARY:Ende kaputt\nDTSTART:20270117T080000\nDTEND:2027011\nEND:VEVENT\n"
        u"END:VCALENDAR\nBEGIN:VEVENT\nSUMMARY:abgeschnitten\nDTSTART:20270118T080000\nDTEND:202701"_qs);
    // Five events begin. "Ende kaputt" alone has both a readable start and its END:VEVENT. Its
    // DTEND has seven digits and fits no form, which leaves the end empty without costing the
    // event.
    ASSERT_EQ(r.events.size(), 1u);
    EXPECT_EQ(r.events[0], (IcsEvent{u"Ende kaputt"_qs, local(2027, 1, 17, 8, 0), std::nullopt}));
    // Each named by its title, and by the day its start names where it names one.
    EXPECT_EQ(r.unreadable, (std::vector<IcsUnreadableEvent>{{u"Stunde 25"_qs, QDate(2027, 1, 15)},
                                                            {u"ohne Beginn"_qs, std::nullopt},
                                                            {u"ohne Ende"_qs, QDate(2027, 1, 16)},
                                                            {u"abgeschnitten"_qs, QDate(2027, 1, 18)}}));

    // Fixed at 1 January 2027: the events of the first file lie after that day, and those of the
    // second fall on the day before it and on the day itself.
    ScopedFixedClock clock(local(2027, 1, 1, 12, 0));
    const CalendarMatchResult match = CalendarImportService::matchFromBytes(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:KG Becker\r\nDTSTART:20270115T080000\r\nDTEND:2027011\r\n"
        "END:VEVENT\r\nBEGIN:VEVENT\r\nSUMMARY:KG Becker\r\nDTSTART:20270115T250000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nSUMMARY:Zahnarzt\r\nDTSTART:20270116T080000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        {patient(1, "Paul", "Becker")});
    ASSERT_EQ(match.matched.size(), 1u);
    // The broken DTEND counts as none, so the matcher adds 30 minutes to 08:00.
    EXPECT_EQ(match.matched[0].end, local(2027, 1, 15, 8, 30));
    // The one skipped is "Zahnarzt", which was read but names no patient. The event at hour 25 is
    // reported as unreadable and is not counted here as well.
    EXPECT_EQ(match.skipped, 1);
    EXPECT_EQ(match.unreadable, (std::vector<IcsUnreadableEvent>{{u"KG Becker"_qs, QDate(2027, 1, 15)}}));
    // One of a day before today would not have been imported: it is not named.
    const CalendarMatchResult past = CalendarImportService::matchFromBytes(
        "BEGIN:VCALENDAR\r\nBEGIN:VEVENT\r\nSUMMARY:KG Becker\r\nDTSTART:20261231T250000\r\nEND:VEVENT\r\n"
        "BEGIN:VEVENT\r\nSUMMARY:KG Becker\r\nDTSTART:20270101T250000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n",
        {patient(1, "Paul", "Becker")});
    // 31 December is the day before the fixed today and is left out; 1 January is today and is
    // named, so the boundary includes today.
    EXPECT_EQ(past.unreadable, (std::vector<IcsUnreadableEvent>{{u"KG Becker"_qs, QDate(2027, 1, 1)}}));
}

// A TZID applies only when it names a zone of the system's database (an IANA id, a link among Qt's ids, or
// a Windows id): Qt reads other words ("MEZ", "Berlin") as POSIX rules at offset 0, which is UTC. Without
// a VTIMEZONE of that name such a time is local wall clock, in winter and in summer.
TEST(IcsParserTest, AZoneNameThatIsNoZoneIsTheWallClock) {
    struct DateCase {
        const char* name;
        const char* value;
        Timestamp expected;
    };
    // Winter and summer rows of one name expose a fixed offset. On a machine in Berlin, reading
    // "MEZ" as UTC would turn 08:00 into 09:00 in January and into 10:00 in July. Among the real
    // zones, a leading slash is accepted, and Kiev, two hours ahead in January, gives 06:00 UTC.
    const std::vector<DateCase> dates = {
        {"DTSTART;TZID=MEZ", "20300121T080000", local(2030, 1, 21, 8, 0)},
        {"DTSTART;TZID=MEZ", "20300715T080000", local(2030, 7, 15, 8, 0)},
        {"DTSTART;TZID=Berlin", "20300121T080000", local(2030, 1, 21, 8, 0)},
        {"DTSTART;TZID=Berlin", "20300715T080000", local(2030, 7, 15, 8, 0)},
        {"DTSTART;TZID=CEST", "20300715T080000", local(2030, 7, 15, 8, 0)},
        {"DTSTART;TZID=\"Mitteleuropäische Zeit\"", "20300715T080000", local(2030, 7, 15, 8, 0)},
        {"DTSTART;TZID=MEZ-1", "20300121T080000", local(2030, 1, 21, 8, 0)},
        // Zones of the database, links and Windows ids among them.
        {"DTSTART;TZID=Europe/Berlin", "20300715T080000", utc(2030, 7, 15, 6, 0)},
        {"DTSTART;TZID=/Europe/Berlin", "20300121T080000", utc(2030, 1, 21, 7, 0)},
        {"DTSTART;TZID=Etc/UTC", "20300715T080000", utc(2030, 7, 15, 8, 0)},
        {"DTSTART;TZID=UTC", "20300715T080000", utc(2030, 7, 15, 8, 0)},
        {"DTSTART;TZID=Europe/Kiev", "20300121T080000", utc(2030, 1, 21, 6, 0)},
        {"DTSTART;TZID=W. Europe Standard Time", "20300715T080000", utc(2030, 7, 15, 6, 0)},
        {"DTSTART;TZID=\"Romance Standard Time\"", "20300121T080000", utc(2030, 1, 21, 7, 0)},
    };
    // The names go through fromUtf8 because one of them contains an umlaut.
    for (const DateCase& c : dates)
        EXPECT_EQ(IcsParser::parseDateTime(QString::fromUtf8(c.name), QString::fromLatin1(c.value)), c.expected)
            << c.name << ":" << c.value;
}

// A VTIMEZONE of the file gives the offsets of a name that is no zone id, when its rules are of the kinds
// calendar programs write; each case is compared with the database's zone the rules describe.
TEST(IcsParserTest, AFilesOwnZoneGivesTheOffsetsOfItsName) {
    // The observances must end with a line break, as those from part() do, since END:VTIMEZONE
    // follows them directly.
    const auto zone = [](const char* tzid, const char* observances) {
        return QByteArray("BEGIN:VTIMEZONE\nTZID:") + tzid + "\n" + observances + "END:VTIMEZONE\n";
    };
    // rules is either empty or made of whole lines with their line breaks, because the END line is
    // appended right behind it.
    const auto part = [](const char* kind, const char* start, const char* from, const char* to, const char* rules) {
        return QByteArray("BEGIN:") + kind + "\nDTSTART:" + start + "\nTZOFFSETFROM:" + from + "\nTZOFFSETTO:" + to + "\n" +
               rules + "END:" + kind + "\n";
    };
    // An onset is written in the wall clock that holds before the change. 03:00 at +0200 in
    // October and 02:00 at +0100 in March are therefore both 01:00 UTC.
    const QByteArray berlinYearly =
        part("STANDARD", "16011028T030000", "+0200", "+0100", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=10\n") +
        part("DAYLIGHT", "16010325T020000", "+0100", "+0200", "RRULE:FREQ=YEARLY;BYDAY=-1SU;BYMONTH=3\n");
    // The same two rules put differently: in a month of 31 days the last Sunday is the one that
    // falls on the 25th to the 31st.
    const QByteArray berlinMonthDays =
        part("STANDARD", "19961027T030000", "+0200", "+0100",
             "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=SU;BYMONTHDAY=25,26,27,28,29,30,31\n") +
        part("DAYLIGHT", "19810329T020000", "+0100", "+0200",
             "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=SU;BYMONTHDAY=25,26,27,28,29,30,31\n");
    // The rules of 2007 on, after ones that ended (UNTIL), as a desktop calendar writes New York.
    const QByteArray newYork =
        part("DAYLIGHT", "19870405T020000", "-0500", "-0400", "RRULE:FREQ=YEARLY;BYMONTH=4;BYDAY=1SU;UNTIL=20060402T070000Z\n") +
        part("STANDARD", "19671029T020000", "-0400", "-0500", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU;UNTIL=20061029T060000Z\n") +
        part("DAYLIGHT", "20070311T020000", "-0500", "-0400", "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=2SU\n") +
        part("STANDARD", "20071104T020000", "-0400", "-0500", "RRULE:FREQ=YEARLY;BYMONTH=11;BYDAY=1SU\n");
    // Onsets listed one by one (RDATE), and a zone without changes.
    const QByteArray listed =
        part("DAYLIGHT", "20290325T020000", "+0100", "+0200", "RDATE:20300331T020000,20310330T020000\n") +
        part("STANDARD", "20291028T030000", "+0200", "+0100", "RDATE:20301027T030000\nRDATE:20311026T030000\n");
    // With equal offsets and no rule, the single onset of 1970 holds from then on, in summer too.
    // Its counterpart in the database is Etc/GMT-1, whose sign is reversed: it is one hour ahead
    // of UTC.
    const QByteArray fixed = part("STANDARD", "19700101T000000", "+0100", "+0100", "");
    // A rule of another kind is not read: the name stays the wall clock.
    const QByteArray monthly = part("STANDARD", "19700101T000000", "+0300", "+0300", "RRULE:FREQ=MONTHLY;BYMONTHDAY=1\n");
    const QByteArray ics = "BEGIN:VCALENDAR\n" + zone("MEZ", berlinYearly) + zone("Mitteleuropa", berlinMonthDays) +
                           zone("Ostkueste", newYork) + zone("Liste", listed) + zone("Praxiszeit", fixed) +
                           zone("Monatlich", monthly);
    struct Case {
        const char* tzid;
        const char* wall;
        std::optional<const char*> zoneId;  // the database's zone of the rules; none: local wall clock
    };
    // The dates tell the rules apart. On 5 April 2030 New York already has summer time by the rule
    // of the second Sunday in March, but would not by the ended rule of the first Sunday in April.
    // On 30 October 2005 the older rule has just ended summer time. 15 July 2031 in "Liste" needs
    // the second date of the RDATE with two values. "Fehlt" has no VTIMEZONE at all.
    const std::vector<Case> cases = {
        {"MEZ", "20300121T080000", "Europe/Berlin"},          {"MEZ", "20300715T080000", "Europe/Berlin"},
        {"MEZ", "20301027T023000", "Europe/Berlin"},          {"MEZ", "20301027T033000", "Europe/Berlin"},
        {"MEZ", "20300331T023000", "Europe/Berlin"},          {"MEZ", "20300331T013000", "Europe/Berlin"},
        {"Mitteleuropa", "20300121T080000", "Europe/Berlin"}, {"Mitteleuropa", "20300715T080000", "Europe/Berlin"},
        {"Mitteleuropa", "20291028T020000", "Europe/Berlin"}, {"Ostkueste", "20300121T080000", "America/New_York"},
        {"Ostkueste", "20300315T080000", "America/New_York"}, {"Ostkueste", "20300405T080000", "America/New_York"},
        {"Ostkueste", "20051030T080000", "America/New_York"}, {"Ostkueste", "20051020T080000", "America/New_York"},
        {"Liste", "20300121T080000", "Europe/Berlin"},        {"Liste", "20300715T080000", "Europe/Berlin"},
        {"Liste", "20310715T080000", "Europe/Berlin"},        {"Praxiszeit", "20300715T080000", "Etc/GMT-1"},
        {"Monatlich", "20300715T080000", std::nullopt},       {"Fehlt", "20300715T080000", std::nullopt},
    };
    QByteArray events;
    for (const Case& c : cases)
        events += QByteArray("BEGIN:VEVENT\nSUMMARY:") + c.tzid + " " + c.wall + "\nDTSTART;TZID=" + c.tzid + ":" + c.wall +
                  "\nEND:VEVENT\n";
    const IcsParseResult r = IcsParser::read(QString::fromUtf8(ics + events + "END:VCALENDAR\n"));
    // One event was written per case, in the same order, so the index below pairs them; a dropped
    // event would shift the pairs.
    ASSERT_EQ(r.events.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Case& c = cases[i];
        const QDateTime wall = QDateTime::fromString(QString::fromLatin1(c.wall), u"yyyyMMdd'T'HHmmss"_qs);
        // The expectation is read with the database's zone id and without any VTIMEZONE, so the
        // two sides reach their offsets by different routes. value() throws if the expected time
        // itself cannot be read.
        const Timestamp expected =
            c.zoneId ? IcsParser::parseDateTime(u"DTSTART;TZID="_qs + QString::fromLatin1(*c.zoneId), QString::fromLatin1(c.wall)).value()
                     : Timestamp::localFromParts(wall.date(), wall.time());
        EXPECT_EQ(r.events[i].start, expected) << c.tzid << " " << c.wall << ": " << r.events[i].start.toIsoUtc().toStdString();
    }
}

// A series gives its first occurrence; an instance of the same UID naming that occurrence replaces it,
// moved or cancelled; an instance naming a later occurrence is an appointment of its own. Cancelled events
// are left out and their starts kept.
TEST(IcsParserTest, CancelledEventsAndInstancesOfASeries) {
    // extra holds whole lines with their line breaks, since END:VEVENT is appended directly behind
    // it.
    const auto ev = [](const char* uid, const char* title, const char* start, const char* extra = "") {
        return QByteArray("BEGIN:VEVENT\nUID:") + uid + "\nSUMMARY:" + title + "\nDTSTART;TZID=Europe/Berlin:" + start + "\n" +
               extra + "END:VEVENT\n";
    };
    const QByteArray ics =
        "BEGIN:VCALENDAR\n" +
        ev("a", "Serie verschoben", "20300107T090000", "RRULE:FREQ=WEEKLY;COUNT=4\n") +
        ev("a", "Serie verschoben", "20300107T110000", "RECURRENCE-ID;TZID=Europe/Berlin:20300107T090000\n") +
        // Named as the same instant in UTC, before its series.
        ev("b", "Serie abgesagt", "20300108T100000", "RECURRENCE-ID:20300108T090000Z\nSTATUS:CANCELLED\n") +
        ev("b", "Serie abgesagt", "20300108T100000", "RRULE:FREQ=WEEKLY\n") +
        ev("c", "Serie später verschoben", "20300109T140000", "RRULE:FREQ=WEEKLY\n") +
        ev("c", "Serie später verschoben", "20300117T150000", "RECURRENCE-ID;TZID=Europe/Berlin:20300116T140000\n") +
        ev("c", "Serie später abgesagt", "20300123T140000", "RECURRENCE-ID;TZID=Europe/Berlin:20300123T140000\nSTATUS:cancelled\n") +
        ev("d", "Einzeln abgesagt", "20300110T080000", "STATUS:CANCELLED\n") +
        ev("e", "Bestätigt", "20300111T080000", "STATUS:CONFIRMED\n") +
        // Another UID's instance replaces nothing; one whose own start cannot be read still replaces.
        ev("x", "Fremde Instanz", "20300112T080000", "RECURRENCE-ID;TZID=Europe/Berlin:20300111T080000\n") +
        ev("f", "Serie kaputt verschoben", "20300113T080000", "RRULE:FREQ=DAILY\n") +
        ev("f", "Serie kaputt verschoben", "20300113T250000", "RECURRENCE-ID;TZID=Europe/Berlin:20300113T080000\n") +
        "END:VCALENDAR\n";
    const IcsParseResult r = IcsParser::read(QString::fromUtf8(ics));
    // Builds an expected start in January 2030 from day and hour. The hour is padded to two
    // digits, because a 9 without its zero would leave five time digits and the value would not be
    // read.
    const auto berlin = [](int d, int h) {
        return IcsParser::parseDateTime(u"DTSTART;TZID=Europe/Berlin"_qs, QDate(2030, 1, d).toString(u"yyyyMMdd"_qs) +
                                                                                 u"T%1"_qs.arg(h, 2, 10, QLatin1Char('0')) + u"0000"_qs)
            .value();
    };
    std::vector<std::pair<QString, Timestamp>> events;
    for (const IcsEvent& e : r.events) events.emplace_back(e.summary, e.start);
    // Series "a" is left with its moved occurrence at 11:00. Series "c" keeps 9 January, since its
    // instance names 16 January and stands beside it on the 17th. "Fremde Instanz" names the start
    // of "Bestätigt" under another UID, so both remain.
    EXPECT_EQ(events, (std::vector<std::pair<QString, Timestamp>>{{u"Serie verschoben"_qs, berlin(7, 11)},
                                                                  {u"Serie später verschoben"_qs, berlin(9, 14)},
                                                                  {u"Serie später verschoben"_qs, berlin(17, 15)},
                                                                  {u"Bestätigt"_qs, berlin(11, 8)},
                                                                  {u"Fremde Instanz"_qs, berlin(12, 8)}}));
    // File order, not time order: the 8th, the 23rd, then the 10th. Series "b" appears in no list,
    // as its cancelled instance took its place.
    EXPECT_EQ(r.cancelled, (std::vector<Timestamp>{berlin(8, 10), berlin(23, 14), berlin(10, 8)}));
    // The instance at hour 25 cannot be read, but its RECURRENCE-ID can. It replaces its series,
    // so the occurrence is reported as unreadable and not imported at the old time.
    EXPECT_EQ(r.unreadable, (std::vector<IcsUnreadableEvent>{{u"Serie kaputt verschoben"_qs, QDate(2030, 1, 13)}}));

    // The import counts the cancelled ones from today on.
    ScopedFixedClock clock(local(2030, 1, 9, 12, 0));
    const CalendarMatchResult match = CalendarImportService::matchFromBytes(ics, {});
    // The cancelled events of 10 and 23 January count; the one of 8 January lies before today.
    EXPECT_EQ(match.cancelled, 2);
    // With no patients, the readable events from today on are skipped: those of 9, 11, 12 and 17
    // January. The one of the 7th is past, and the unreadable one is not counted here.
    EXPECT_EQ(match.skipped, 4);
}

TEST(CalendarImportMatchTest, RefusesBrokenFilesWithAGermanMessage) {
    // Returns the text of the refusal, or an empty string when the file is accepted. Other
    // exception types pass through and fail the test.
    const auto message = [](const QByteArray& bytes) -> std::string {
        try {
            CalendarImportService::matchFromBytes(bytes, {});
        } catch (const CalendarFileError& e) {
            return e.what();
        }
        return {};
    };
    // One byte over the limit. The filler is no calendar either, so this message also shows that
    // the size is judged before the content.
    EXPECT_EQ(message(QByteArray(CalendarImportService::kMaxFileBytes + 1, 'A')),
              "Die Kalenderdatei ist zu groß (höchstens 10 MB).");
    EXPECT_EQ(message("%PDF-1.7 binary"), "Die Datei ist keine iCalendar-Datei (.ics).");
    QByteArray many = "BEGIN:VCALENDAR\n";
    // The loop includes its bound and writes 20001 events, one over the limit. At 41 bytes an
    // event that is about 820 KB, far below the size limit, so it is the number of events that is
    // refused.
    for (std::size_t i = 0; i <= CalendarImportService::kMaxEvents; ++i)
        many += "BEGIN:VEVENT\nDTSTART:20270101\nEND:VEVENT\n";
    EXPECT_EQ(message(many), "Die Kalenderdatei enthält zu viele Termine (höchstens 20.000).");
    // Empty files and calendars without events give an empty result.
    EXPECT_EQ(message(""), "");
    EXPECT_TRUE(CalendarImportService::matchFromBytes("BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", {}).matched.empty());
    // A file holding just the byte-order mark is treated as empty and is not refused as something
    // other than a calendar.
    EXPECT_EQ(message("\xEF\xBB\xBF"), "");
}

}  // namespace
}  // namespace halvex
