/*
 * Checks the path from German availability phrases to weekday maps, dated ranges and shift
 * schedules, mostly through tables of input text and expected rendering. Each parsed map is turned
 * into one line of text, so a single comparison covers the days, the ranges and their order. Tests
 * whose results depend on the current moment fix the clock first. The last two tests cover the
 * choice between parser and AI and the decoding of the AI's JSON answers.
 */
#include "data/services/availability/availability_service.h"

#include "core/clock.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Both parts are padded to two digits, so 9 and 5 give "09:05"; the expected strings rely on that
// width.
QString hm(const db::TimeOfDay& t) {
    return u"%1:%2"_qs.arg(t.hour, 2, 10, QChar(u'0')).arg(t.minute, 2, 10, QChar(u'0'));
}

// "Mo 09:00-12:00 | Di …": the days with ranges; "<leer>" for an empty map.
QString describe(const WeekdayAvailability& map) {
    // An empty map differs from a map whose days all lack ranges: the first gives "<leer>", the
    // second an empty string.
    if (map.empty()) return u"<leer>"_qs;
    // The map's key is the index into this list, so 0 stands for Monday and 6 for Sunday.
    static const QStringList names = {u"Mo"_qs, u"Di"_qs, u"Mi"_qs, u"Do"_qs, u"Fr"_qs, u"Sa"_qs, u"So"_qs};
    QStringList days;
    for (const auto& [day, ranges] : map) {
        if (ranges.empty()) continue;
        QStringList r;
        for (const TimeRange& t : ranges) r << hm(t.start) + u'-' + hm(t.end);
        days << names[day] + u' ' + r.join(u',');
    }
    return days.join(u" | "_qs);
}

struct ParseCase {
    const char* text;
    const char* expected;
};

TEST(AvailabilityServiceTest, ParsesGermanWeekdayAndTimePhrases) {
    // arg() replaces every occurrence of the marker, so one call fills in the same range for all
    // seven days.
    const QString all = u"Mo %1 | Di %1 | Mi %1 | Do %1 | Fr %1 | Sa %1 | So %1"_qs;
    // The rows hold rules that are easy to break. "Fr - Mo" runs backwards and stays two single
    // days, while "Mi -" runs on to Sunday. A time belongs to the days before it, so "vormittags
    // montags" leaves Monday whole. In "18-8" the end lies before the start and becomes 23:59. A
    // bare "10" means from 10:00, but "5" and "23" give nothing. Ranges that touch or overlap are
    // merged: 8-10 and 9-11 become 08:00-11:00, and 13-14 stays apart.
    const std::vector<std::pair<const char*, QString>> cases = {
        {"Mo-Fr vormittags", u"Mo 09:00-12:00 | Di 09:00-12:00 | Mi 09:00-12:00 | Do 09:00-12:00 | Fr 09:00-12:00"_qs},
        {"Di und Do ab 15 Uhr", u"Di 15:00-23:59 | Do 15:00-23:59"_qs},
        {"vormittags", all.arg(u"09:00-12:00"_qs)},
        {"montags", u"Mo 00:00-23:59"_qs},
        {"immer", all.arg(u"00:00-23:59"_qs)},
        {"Jeden Tag", all.arg(u"00:00-23:59"_qs)},
        {"jeden tag ab 17", all.arg(u"17:00-23:59"_qs)},
        {"Fr - Mo", u"Mo 00:00-23:59 | Fr 00:00-23:59"_qs},
        {"ab Mi", u"Mi 00:00-23:59"_qs},
        {"Mi -", u"Mi 00:00-23:59 | Do 00:00-23:59 | Fr 00:00-23:59 | Sa 00:00-23:59 | So 00:00-23:59"_qs},
        {"zwischen 14 und 16 Uhr", all.arg(u"14:00-16:00"_qs)},
        {"zw. 8 und 9.30", all.arg(u"08:00-09:30"_qs)},
        {"18-8", all.arg(u"18:00-23:59"_qs)},
        {"10", all.arg(u"10:00-23:59"_qs)},
        {"5", u""_qs},
        {"23", u""_qs},
        {"2 mal", u""_qs},
        {"30 min", u""_qs},
        {"vormittags montags", u"Mo 00:00-23:59"_qs},
        {"Mo 9-12 und Mo 12-14", u"Mo 09:00-14:00"_qs},
        {"Mo 8-10, Mo 9-11 und Mo 13-14", u"Mo 08:00-11:00,13:00-14:00"_qs},
        {"Wochenende nachmittags", u"Sa 14:00-18:00 | So 14:00-18:00"_qs},
        {"Montagvormittag", u"Mo 09:00-12:00"_qs},
        {"Di/Do 8:30-11", u"Di 08:30-11:00 | Do 08:30-11:00"_qs},
        {"Mo bis Mi abends", u"Mo 18:00-22:00 | Di 18:00-22:00 | Mi 18:00-22:00"_qs},
        {"Mo, Mi 14.30 bis 17 Uhr", u"Mo 14:30-17:00 | Mi 14:30-17:00"_qs},
        {"Sa. früh morgens", u"Sa 06:00-08:00"_qs},
        {"Freitgs bis 12", u"Fr 00:00-12:00"_qs},
        {"Mo vormittags, Do nachmittags", u"Mo 09:00-12:00 | Do 14:00-18:00"_qs},
        {"Mo 10-10", u"Mo"_qs},
        {"", u"<leer>"_qs},
        {"   ", u"<leer>"_qs},
    };
    // One instance serves all rows, so state left over from one parse could show up in a later
    // row.
    AvailabilityService service;
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        // The table holds narrow strings with umlauts, as in "früh", which need decoding as UTF-8.
        QString got = describe(service.parseAvailability(QString::fromUtf8(text)));
        // "Mo" alone marks a special row and is not a rendering: describe() leaves out days
        // without ranges, so the text to expect is empty.
        if (expected == u"Mo") {
            // A range of no length gives nothing, but the day was named.
            EXPECT_EQ(got, QString());
            continue;
        }
        // On failure the token text is printed too, which shows whether the preparation or the
        // later parsing went astray.
        EXPECT_EQ(got, expected) << service.prepareForParsing(QString::fromUtf8(text)).toStdString();
    }
}

// Pins the steps between raw text and map. "#" marks a day and "§" a time range; a time is copied
// to each day that precedes it, and days without one get the whole day.
TEST(AvailabilityServiceTest, PreparesTokenText) {
    AvailabilityService s;
    EXPECT_EQ(s.prepareForParsing(u"Di und Do ab 15 Uhr"_qs), u"#di §15:00-23:59 #do §15:00-23:59"_qs);
    // The dash survives here because Friday to Monday is not expanded, unlike "#mo - #mi" below,
    // which becomes three days.
    EXPECT_EQ(s.prepareForParsing(u"Fr - Mo"_qs), u"#fr §00:00-23:59 - #mo §00:00-23:59"_qs);
    EXPECT_EQ(s.fixDays(u"Mo-Fr"_qs), u"#mo-#fr"_qs);
    EXPECT_EQ(s.fixDayRanges(u"#mo - #mi"_qs), u"#mo #di #mi"_qs);
    // A finished "§" token passes through unchanged; only the bare 7 is converted, with 23:59 as
    // its open end.
    EXPECT_EQ(s.fixTimes(u"§09:00-12:00 und 7"_qs), u"§09:00-12:00 §07:00-23:59"_qs);
    EXPECT_EQ(s.extendTimesToDayRange(u""_qs), QString());
    // Every day is a key, and the map is empty only for empty text.
    EXPECT_EQ(s.parseAvailability(u"5"_qs).size(), 7u);
}

TEST(AvailabilityServiceTest, DatedRangesStartNow) {
    AvailabilityService s;
    // Monday 14 December 2026.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2026, 12, 14), QTime(10, 30)));
    // 10:30 lies inside the 09:00-12:00 range, so today's range is cut to start now, while the one
    // a week later keeps its full 09:00 start.
    auto ranges = s.fetchAvailability(u"Mo vormittags"_qs, 2);
    ASSERT_EQ(ranges.size(), 2u);
    EXPECT_EQ(ranges[0], (DateTimeRange{Timestamp::localFromParts(QDate(2026, 12, 14), QTime(10, 30)),
                                        Timestamp::localFromParts(QDate(2026, 12, 14), QTime(12, 0))}));
    EXPECT_EQ(ranges[1].start, Timestamp::localFromParts(QDate(2026, 12, 21), QTime(9, 0)));
    // At 12:30 today's range is over and drops out. No third Monday takes its place, so the second
    // argument limits the span looked at, not the number of results.
    clock.set(Timestamp::localFromParts(QDate(2026, 12, 14), QTime(12, 30)));
    ranges = s.fetchAvailability(u"Mo vormittags"_qs, 2);
    ASSERT_EQ(ranges.size(), 1u);
    EXPECT_EQ(ranges[0].start.date(), QDate(2026, 12, 21));
    // Day by day, in the order of the merged list.
    ranges = s.fetchAvailability(u"Di 8-9 und 14-15, Mi 7-8"_qs, 1);
    ASSERT_EQ(ranges.size(), 3u);
    EXPECT_EQ(ranges[0].start, Timestamp::localFromParts(QDate(2026, 12, 15), QTime(8, 0)));
    EXPECT_EQ(ranges[1].start, Timestamp::localFromParts(QDate(2026, 12, 15), QTime(14, 0)));
    EXPECT_EQ(ranges[2].end, Timestamp::localFromParts(QDate(2026, 12, 16), QTime(8, 0)));
    EXPECT_TRUE(s.fetchAvailability(QString(), 20).empty());
    // Unchecked hours roll over instead of giving invalid times.
    EXPECT_EQ(s.fetchAvailability(u"Mi zwischen 20 und 30"_qs, 1).front().end,
              Timestamp::localFromParts(QDate(2026, 12, 17), QTime(6, 0)));
}

TEST(AvailabilityServiceTest, ShiftSchedules) {
    AvailabilityService s;
    // The fixed day decides which year a date without a year gets, so the expected values below
    // hold only for it.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 1, 20), QTime(9, 0)));
    // Unlike describe(), this keeps a date without ranges, written with a trailing blank; the
    // expected strings contain that blank.
    const auto describeShifts = [](const ShiftAvailability& m) {
        QStringList out;
        for (const auto& [date, ranges] : m) {
            QStringList r;
            for (const TimeRange& t : ranges) r << hm(t.start) + u'-' + hm(t.end);
            out << date.toString(Qt::ISODate) + u' ' + r.join(u',');
        }
        return out.join(u" | "_qs);
    };
    // A date without a year moves to the next year once it has passed: "15.01." lies five days
    // back and becomes 2028, while "20.01." is today and stays in 2027. A written year is kept
    // even when it is past. Two entries for one date are merged, so 8-16 and 16-18 give
    // 08:00-18:00. Impossible dates are skipped without spoiling a valid one after them.
    const std::vector<std::pair<const char*, const char*>> cases = {
        {"31.02.", ""},
        {"15.01.", "2028-01-15 "},
        {"15.01.26 8-12", "2026-01-15 08:00-12:00"},
        {"12.01.2027", "2027-01-12 "},
        {"20.01. 8-16; 21.01. 9-12\n20.01. 16-18", "2027-01-20 08:00-18:00 | 2027-01-21 09:00-12:00"},
        {"29.02.", ""},  // no 29 February in 2027 and 2028 is not asked
        {"40.13. 99.99. 3.4. ab 14", "2027-04-03 14:00-23:59"},
        {"nichts", ""},
    };
    for (const auto& [text, expected] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(describeShifts(s.parseShiftSchedule(QString::fromUtf8(text))), QString::fromUtf8(expected));
    }
}

TEST(AvailabilityServiceTest, ChoosesTheAiForExceptionsWeeksAndMonths) {
    // "Wochenende" must stay with the parser although it begins like "Woche", which goes to the
    // AI.
    const std::vector<std::pair<const char*, bool>> cases = {
        {"nicht montags", true},
        {"immer außer mittwochs", true},
        {"sonst flexibel", true},
        {"Mittagspause", true},
        {"jede Woche", true},
        {"in 2 Wochen", true},
        {"email", true},
        {"ab März", true},
        {"Mo-Fr vormittags", false},
        {"Wochenende", false},
        {"Di und Do ab 15 Uhr", false},
    };
    for (const auto& [text, ai] : cases)
        EXPECT_EQ(AppointmentSuggestionsServiceImpl::needsGemini(QString::fromUtf8(text)), ai) << text;
}

TEST(AvailabilityServiceTest, DecodesAiAnswers) {
    const auto r = AppointmentSuggestionsServiceImpl::decodeAnswer(
        uR"([{"start":"2027-01-15T09:00:00","end":"2027-01-15T10:30:00"},{"start":"2027-01-16T08:00:00Z","end":"2027-01-16T09:00:00Z"}])"_qs);
    ASSERT_EQ(r.size(), 2u);
    // A time without a zone is read as local time.
    EXPECT_EQ(r[0].start, Timestamp::localFromParts(QDate(2027, 1, 15), QTime(9, 0)));
    // The trailing "Z" means UTC, so the comparison is by instant and does not depend on the
    // machine's time zone.
    EXPECT_TRUE(r[1].start.isSameInstant(Timestamp::utcFromParts(QDate(2027, 1, 16), QTime(8, 0))));
    // An object with the list under "slots" is accepted as well as a bare list.
    EXPECT_EQ(AppointmentSuggestionsServiceImpl::decodeAnswer(
                  uR"({"slots":[{"start":"2027-01-15T09:00:00","end":"2027-01-15T10:00:00"}]})"_qs)
                  .size(),
              1u);
    EXPECT_TRUE(AppointmentSuggestionsServiceImpl::decodeAnswer(u"[]"_qs).empty());
    // Each text need only occur somewhere in the exception's message. The row with 200 nested
    // brackets is well-formed JSON, yet it must be refused as "not JSON" because of its depth.
    const std::vector<std::pair<QString, std::string>> failures = {
        {uR"({"foo":1})"_qs, "Unexpected JSON format for availability response"},
        {u"\"text\""_qs, "Unexpected JSON format for availability response"},
        {uR"([{"start":"2027-01-15T09:00:00"}])"_qs, "Map must contain 'start' and 'end' keys."},
        {uR"([{"start":"morgen","end":"2027-01-15T09:00:00"}])"_qs, "Error parsing date strings from map: "},
        {uR"([{"start":5,"end":"2027-01-15T09:00:00"}])"_qs, "Error parsing date strings from map: "},
        {u"Hier sind die Termine: ..."_qs, "not JSON"},
        {QString(200, u'[') + QString(200, u']'), "not JSON"},
    };
    for (const auto& [answer, message] : failures) {
        try {
            AppointmentSuggestionsServiceImpl::decodeAnswer(answer);
            // Reached only when decoding did not throw; the answer is cut to 40 characters to keep
            // the report short.
            ADD_FAILURE() << answer.left(40).toStdString();
        } catch (const std::exception& e) {
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

}  // namespace
}  // namespace halvex
