/*
 * Checks how single values are read out of a JSON object through JsonRow, how rows are written
 * through JsonRowWriter, and the text, number and copy helpers around them. The table-driven tests
 * parse a literal, put it under the key "v" and compare the readers: the lenient ones answer with
 * none, the strict ones throw TypeError for a value of the wrong kind. The later tests turn to
 * dates, and to the FilledIn state that a reader hands out and the writer takes back, so that a
 * missing date does not come back as a real one.
 */
#include "data/entities/row/json_row.h"

#include "core/clock.h"
#include "data/entities/row/copy_arg.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {

Json row(const char* text) { return Json::parse(text); }
QString q(const char* s) { return QString::fromUtf8(s); }

// One value under the key "v" and the expected result; nullptr for none.
struct Case {
    // JSON source, not a plain text: a text value carries its own quotes inside the raw string.
    const char* json;
    const char* expected;
};

TEST(JsonRowTest, TextFormOfEveryKind) {
    // A floating-point number keeps its fraction even when it is whole, so 10.0 stays distinct
    // from an integer. 0.000001 and 1e20 are still written out in digits, while 1e-7 and 1e21 take
    // an exponent, the latter with a plus sign.
    const Case cases[] = {
        {R"("abc")", "abc"},
        {"12", "12"},
        {"-7", "-7"},
        {"10.0", "10.0"},
        {"10.5", "10.5"},
        {"1250.0", "1250.0"},
        {"0.1", "0.1"},
        {"0.000001", "0.000001"},
        {"1e-7", "1e-7"},
        {"1.5e-7", "1.5e-7"},
        {"1e21", "1e+21"},
        {"1e20", "100000000000000000000.0"},
        {"-0.0", "-0.0"},
        {"true", "true"},
        {"false", "false"},
        {"null", "null"},
        {R"([1,"b"])", R"([1,"b"])"},
        {R"({"a":1})", R"({"a":1})"},
    };
    for (const auto& c : cases) EXPECT_EQ(textForm(Json::parse(c.json)), q(c.expected)) << c.json;
}

TEST(JsonRowTest, LenientRulesNeverFail) {
    struct Lenient {
        const char* json;
        // None unless the value is an integer or a text that is one from its first character to
        // its last. 10.0 does not count although it is whole, and neither does " 12" with its
        // leading space.
        std::optional<qint64> integer;
        // nullptr stands for none: JSON null has no text here, although textForm() on its own
        // gives "null" for it.
        const char* text;
    };
    const Lenient cases[] = {
        {"12", 12, "12"},
        {R"("12")", 12, "12"},
        {R"("-3")", -3, "-3"},
        {R"("+3")", 3, "+3"},
        {"10.5", std::nullopt, "10.5"},
        {"10.0", std::nullopt, "10.0"},
        {R"("10.0")", std::nullopt, "10.0"},
        {R"("zehn")", std::nullopt, "zehn"},
        {R"(" 12")", std::nullopt, " 12"},
        {"true", std::nullopt, "true"},
        {"null", std::nullopt, nullptr},
    };
    for (const auto& c : cases) {
        // The single pair of a string and a value makes this an object with the key "v", not a
        // nested array.
        const Json j = Json{{"v", Json::parse(c.json)}};
        const JsonRow r(j);
        EXPECT_EQ(r.lenientInt("v"), c.integer) << c.json;
        EXPECT_EQ(r.text("v"), c.text ? std::optional<QString>(q(c.text)) : std::nullopt) << c.json;
    }
    // A missing key behaves like null for the lenient readers: none, the given fallback, an empty
    // list or false.
    const Json empty = Json::object();
    const JsonRow r(empty);
    EXPECT_EQ(r.lenientInt("v"), std::nullopt);
    EXPECT_EQ(r.text("v", u"fallback"_qs), u"fallback"_qs);
    EXPECT_TRUE(r.textList("v").isEmpty());
    EXPECT_FALSE(r.trueOnly("v"));
}

TEST(JsonRowTest, TrueOnlyAndStrictBoolean) {
    struct BoolCase {
        const char* json;
        bool trueOnly;
        int strict;  // 0 false, 1 true, -1 fails
    };
    // null is plain false even for the strict reader, but 1, 0 and "true" are not taken for
    // booleans: trueOnly() gives false for them and strictBool() throws.
    const BoolCase cases[] = {
        {"true", true, 1}, {"false", false, 0},      {"null", false, 0}, {"1", false, -1},
        {"0", false, -1},  {R"("true")", false, -1}, {"[]", false, -1},
    };
    for (const auto& c : cases) {
        const Json j = Json{{"v", Json::parse(c.json)}};
        const JsonRow r(j, u"t");
        EXPECT_EQ(r.trueOnly("v"), c.trueOnly) << c.json;
        if (c.strict < 0)
            EXPECT_THROW(r.strictBool("v"), TypeError) << c.json;
        else
            EXPECT_EQ(r.strictBool("v"), c.strict == 1) << c.json;
    }
    // The default of strictBool() steps in both for null and for a missing key.
    const Json j = Json{{"v", nullptr}};
    EXPECT_TRUE(JsonRow(j).strictBool("v", true));
    EXPECT_TRUE(JsonRow(j).strictBool("missing", true));
}

TEST(JsonRowTest, StrictNumbersAndIntegers) {
    struct NumCase {
        const char* json;
        std::optional<qint64> number;  // strictNumber; nullopt with fails = true means it throws
        // A flag of its own is needed because none is also a regular result: null gives none
        // without throwing.
        bool numberFails;
        std::optional<qint64> integer;
        bool integerFails;
    };
    // strictNumber() cuts the fraction towards zero, so -7.9 gives -7 and not -8. strictInt()
    // refuses every number written with a fraction, even 7.0. 1e30 and 18446744073709551615 lie
    // beyond qint64, whose largest value is 9223372036854775807, and must throw instead of
    // wrapping round.
    const NumCase cases[] = {
        {"7", 7, false, 7, false},
        {"-7", -7, false, -7, false},
        {"7.9", 7, false, std::nullopt, true},
        {"-7.9", -7, false, std::nullopt, true},
        {"7.0", 7, false, std::nullopt, true},
        {R"("7")", std::nullopt, true, std::nullopt, true},
        {"true", std::nullopt, true, std::nullopt, true},
        {"null", std::nullopt, false, std::nullopt, false},
        {"1e30", std::nullopt, true, std::nullopt, true},
        {"18446744073709551615", std::nullopt, true, std::nullopt, true},
    };
    for (const auto& c : cases) {
        const Json j = Json{{"v", Json::parse(c.json)}};
        const JsonRow r(j, u"t");
        if (c.numberFails)
            EXPECT_THROW(r.strictNumber("v"), TypeError) << c.json;
        else
            EXPECT_EQ(r.strictNumber("v"), c.number) << c.json;
        if (c.integerFails)
            EXPECT_THROW(r.strictInt("v"), TypeError) << c.json;
        else
            EXPECT_EQ(r.strictInt("v"), c.integer) << c.json;
    }
}

TEST(JsonRowTest, StrictTextsAndRequiredValues) {
    const Json j = row(R"({"s":"x","n":5,"z":null})");
    // The second argument names the row and becomes the prefix of the error message checked below.
    const JsonRow r(j, u"patient");
    EXPECT_EQ(r.strictText("s"), u"x"_qs);
    EXPECT_EQ(r.strictText("z"), std::nullopt);
    EXPECT_EQ(r.strictText("missing", u"d"_qs), u"d"_qs);
    try {
        r.strictText("n");
        // Reached only when strictText() did not throw, which must fail the test.
        FAIL();
    } catch (const TypeError& e) {
        EXPECT_EQ(e.message(), u"patient.n: expected a text, got integer"_qs);
    }
    EXPECT_THROW(r.requiredText("z"), TypeError);
    EXPECT_THROW(r.requiredInt("missing"), TypeError);
    EXPECT_EQ(r.requiredInt("n"), 5);
    // A key holding null is contained but does not count as a value, so containsKey() and has()
    // differ here.
    EXPECT_TRUE(r.containsKey("z"));
    EXPECT_FALSE(r.has("z"));
    const Json list = Json::array();
    // The braces matter: JsonRow(list) as a statement would declare a new variable called list and
    // never pass the array in.
    EXPECT_THROW(JsonRow{list}, TypeError);
}

TEST(JsonRowTest, TextListTakesTextForms) {
    const Json j = row(R"({"a":[1,"b",2.5,null],"t":"[\"x\"]","o":{}})");
    const JsonRow r(j);
    // The elements go through their text forms, so null becomes the text "null" instead of being
    // dropped. A text that merely looks like a list is not parsed.
    EXPECT_EQ(r.textList("a"), (QStringList{u"1"_qs, u"b"_qs, u"2.5"_qs, u"null"_qs}));
    EXPECT_TRUE(r.textList("t").isEmpty());
    EXPECT_TRUE(r.textList("o").isEmpty());
}

TEST(JsonRowTest, DateTimeReadsLocalOrNone) {
    const Json j = row(R"({"z":"2024-03-01T08:15:00Z","o":"2024-03-01T10:15:00+02:00","l":"2024-03-01T08:15:00",
                          "d":"2024-03-01","bad":"gestern","n":5})");
    const JsonRow r(j, u"t");
    const auto z = r.dateTime("z");
    ASSERT_TRUE(z);
    // The instant is kept but held as local time, which is why the expected values are compared
    // through toIsoUtc().
    EXPECT_FALSE(z->isUtc());
    EXPECT_EQ(z->toIsoUtc(), u"2024-03-01T08:15:00.000Z"_qs);
    // 10:15 at +02:00 is 08:15 UTC, the same instant as "z".
    EXPECT_EQ(r.dateTime("o")->toIsoUtc(), u"2024-03-01T08:15:00.000Z"_qs);
    // A text without a zone is read as local time and printed without one, so the result does not
    // depend on the zone of the machine.
    EXPECT_EQ(r.dateTime("l")->toIsoString(), u"2024-03-01T08:15:00.000"_qs);
    EXPECT_EQ(r.dateTime("d")->toIsoString(), u"2024-03-01T00:00:00.000"_qs);
    EXPECT_EQ(r.dateTime("bad"), std::nullopt);
    EXPECT_EQ(r.dateTime("n"), std::nullopt);
    EXPECT_EQ(r.dateTime("missing"), std::nullopt);

    EXPECT_EQ(r.strictDateTime("z")->toIsoUtc(), u"2024-03-01T08:15:00.000Z"_qs);
    // The strict reader tells two failures apart: a text that is no date gives FormatError, a
    // value that is no text gives TypeError. A missing key is still none until requiredDateTime()
    // is asked.
    EXPECT_THROW(r.strictDateTime("bad"), FormatError);
    EXPECT_THROW(r.strictDateTime("n"), TypeError);
    EXPECT_EQ(r.strictDateTime("missing"), std::nullopt);
    EXPECT_THROW(r.requiredDateTime("missing"), TypeError);
}

TEST(JsonRowTest, CalendarDateTakesTheDateOfTheTextsOwnZone) {
    struct DateCase {
        const char* text;
        QDate date;
    };
    // With an offset the UTC date counts: 00:30+02:00 on 1 March is 22:30 UTC on 29 February, so
    // the result is 29 February. Without a zone the date stands as written.
    const DateCase cases[] = {
        {"1980-02-29", QDate(1980, 2, 29)},
        {"1980-02-29T23:30:00Z", QDate(1980, 2, 29)},
        {"1980-03-01T00:30:00+02:00", QDate(1980, 2, 29)},
        {"1980-02-29T23:30:00", QDate(1980, 2, 29)},
        {"2024-03-31", QDate(2024, 3, 31)},  // DST change in Berlin
        {"2024-10-27T01:30:00Z", QDate(2024, 10, 27)},
        {"2023-02-29", QDate(2023, 3, 1)},  // a day past the month rolls over
    };
    for (const auto& c : cases) {
        const Json j = Json{{"v", c.text}};
        const auto t = JsonRow(j).calendarDate("v");
        ASSERT_TRUE(t) << c.text;
        // Whatever zone the text had, the result is local midnight of the chosen date.
        EXPECT_FALSE(t->isUtc());
        EXPECT_EQ(t->date(), c.date) << c.text;
        EXPECT_EQ(t->time(), QTime(0, 0)) << c.text;
    }
    const Json bad = Json{{"v", "kein Datum"}};
    EXPECT_EQ(JsonRow(bad).calendarDate("v"), std::nullopt);
}

TEST(JsonRowTest, DateWriters) {
    const auto local = Timestamp::localFromParts(QDate(2024, 3, 5), QTime(15, 0));
    EXPECT_EQ(dateOnlyText(local), u"2024-03-05"_qs);
    // The year is not padded to four digits.
    EXPECT_EQ(dateOnlyText(Timestamp::localFromParts(QDate(987, 1, 2))), u"987-01-02"_qs);
    EXPECT_EQ(formatDateOnly(std::nullopt), std::nullopt);
    EXPECT_EQ(localMidnightText(local), u"2024-03-05T00:00:00.000"_qs);
    EXPECT_EQ(localMidnightText(QDate(2025, 3, 31)), u"2025-03-31T00:00:00.000"_qs);
    // Late evening local time: the local calendar date, not the UTC one.
    const auto lateEvening = Timestamp::localFromParts(QDate(2024, 3, 5), QTime(23, 30));
    EXPECT_EQ(dateOnlyText(lateEvening), u"2024-03-05"_qs);
    EXPECT_EQ(localMidnightText(lateEvening), u"2024-03-05T00:00:00.000"_qs);

    JsonRowWriter w;
    w.set("id", std::optional<qint64>())
        .set("n", 5)
        .set("b", true)
        .set("s", u"ä"_qs)
        .set("l", QStringList{u"a"_qs})
        .utc("u", Timestamp::fromMicros(1500, false))
        .utc("un", std::nullopt)
        .utcIfPresent("skipped", std::nullopt)
        .utcIfPresent("kept", Timestamp::fromMicros(0, true))
        .asHeld("held", Timestamp::fromMicros(0, true))
        .dateOnly("d", local)
        .localMidnight("m", local);
    // The keys stand in the order of the calls. utc() writes null for an absent value while
    // utcIfPresent() leaves the key out. The fraction has three digits for whole milliseconds and
    // six otherwise, so 1500 microseconds end in .001500Z.
    EXPECT_EQ(w.json().dump(),
              R"({"id":null,"n":5,"b":true,"s":"ä","l":["a"],"u":"1970-01-01T00:00:00.001500Z","un":null,)"
              R"("kept":"1970-01-01T00:00:00.000Z","held":"1970-01-01T00:00:00.000Z","d":"2024-03-05",)"
              R"("m":"2024-03-05T00:00:00.000"})");
}

TEST(JsonRowTest, FilledInDatesAreWrittenAsTheRowHadThem) {
    // With the clock held still, the filled-in value can be compared exactly with Clock::now() and
    // the written text is constant.
    const ScopedFixedClock clock(Timestamp::utcFromParts(QDate(2024, 3, 31), QTime(10, 0)));
    const Json j = row(R"({"stored":"2024-01-01T00:00:00Z","null":null,"bad":"x"})");
    const JsonRow r(j);
    FilledIn how = FilledIn::no;
    EXPECT_EQ(r.dateTimeOrNow("stored", &how).toIsoUtc(), u"2024-01-01T00:00:00.000Z"_qs);
    EXPECT_EQ(how, FilledIn::no);
    EXPECT_EQ(r.dateTimeOrNow("null", &how), Clock::now());
    EXPECT_EQ(how, FilledIn::noValue);
    // An unreadable text is reported like null, as noValue; keyMissing is kept for a key that is
    // not there.
    r.dateTimeOrNow("bad", &how);
    EXPECT_EQ(how, FilledIn::noValue);
    r.dateTimeOrNow("missing", &how);
    EXPECT_EQ(how, FilledIn::keyMissing);

    JsonRowWriter w;
    // The state decides what is written: no gives the date, noValue gives null, and keyMissing
    // writes no key at all, hence no "c" below.
    w.utc("a", Clock::now(), FilledIn::no)
        .utc("b", Clock::now(), FilledIn::noValue)
        .utc("c", Clock::now(), FilledIn::keyMissing);
    EXPECT_EQ(w.json().dump(), R"({"a":"2024-03-31T10:00:00.000Z","b":null})");
}

TEST(JsonRowTest, ParseWholeNumber) {
    EXPECT_EQ(parseWholeNumber(u"42"), 42);
    EXPECT_EQ(parseWholeNumber(u"-42"), -42);
    EXPECT_EQ(parseWholeNumber(u""), std::nullopt);
    EXPECT_EQ(parseWholeNumber(u"-"), std::nullopt);
    EXPECT_EQ(parseWholeNumber(u"4 2"), std::nullopt);
    EXPECT_EQ(parseWholeNumber(u"0x10"), std::nullopt);
    // Twenty digits overflow qint64, and the answer is none instead of a clamped value.
    EXPECT_EQ(parseWholeNumber(u"99999999999999999999"), std::nullopt);
}

TEST(CopyArgTest, ThreeStates) {
    const std::optional<QString> current = u"alt"_qs;
    // An argument left out keeps the current value, nullopt clears it and a value replaces it.
    EXPECT_EQ(CopyArg<QString>().apply(current), current);
    EXPECT_EQ(CopyArg<QString>(std::nullopt).apply(current), std::nullopt);
    EXPECT_EQ(CopyArg<QString>(u"neu"_qs).apply(current), u"neu"_qs);
    // An empty optional of the right type also means clear, not keep.
    EXPECT_EQ(CopyArg<qint64>(std::optional<qint64>()).apply(7), std::nullopt);
    EXPECT_EQ(keepOr<bool>(std::nullopt, true), true);
    // false is a given value and wins over the current true; only nullopt keeps.
    EXPECT_EQ(keepOr<bool>(false, true), false);
}

}  // namespace
