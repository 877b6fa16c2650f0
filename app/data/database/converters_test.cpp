/*
 * Pins down the edge cases of the converters: rounding and range of date-times, what each JSON
 * reader does with wrong input, and how loosely times of day are read. Each test calls the static
 * functions directly and needs no database.
 */
#include "data/database/converters.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;

TEST(ConvertersTest, DateTimeFloorsMicrosecondsAndReadsLocal) {
    EXPECT_EQ(DateTimeConverter::encode(*Timestamp::parseIso(u"1970-01-01T00:00:00.000999Z")), 0);
    // This is -1 microsecond; flooring gives -1 ms, where truncating towards zero would give 0.
    EXPECT_EQ(DateTimeConverter::encode(*Timestamp::parseIso(u"1969-12-31T23:59:59.999999Z")), -1);
    // The trip through milliseconds drops the last 456 microseconds, and the UTC flag is lost
    // because decode builds a local time. The instant is otherwise the same.
    const auto utc = Timestamp::fromMicros(1718000000123456, true);
    const auto back = DateTimeConverter::decode(DateTimeConverter::encode(utc));
    EXPECT_FALSE(back.isUtc());
    EXPECT_EQ(back.micros(), 1718000000123000);
    EXPECT_EQ(DateTimeConverter::encode(utc.toLocal()), DateTimeConverter::encode(utc));
    // The limit is inclusive: one millisecond beyond it throws, while the limit itself, here the
    // negative one, passes.
    EXPECT_THROW(DateTimeConverter::decode(8640000000000001LL), std::range_error);
    EXPECT_NO_THROW(DateTimeConverter::decode(-8640000000000000LL));
}

TEST(ConvertersTest, NullableDateTime) {
    EXPECT_FALSE(DateTimeConverterNullable::decode(QVariant()).has_value());
    EXPECT_TRUE(DateTimeConverterNullable::encode(std::nullopt).isNull());
    EXPECT_EQ(DateTimeConverterNullable::encode(Timestamp::fromMillis(5, true)).toLongLong(), 5);
    EXPECT_EQ(DateTimeConverterNullable::decode(QVariant::fromValue<qint64>(5))->micros(), 5000);
}

TEST(ConvertersTest, JsonMapAndItsNullableTwinDiffer) {
    EXPECT_EQ(JsonMapConverter::decode(u"[]"_qs), Json::object());
    EXPECT_EQ(JsonMapConverter::decode(u"null"_qs), Json::object());
    EXPECT_THROW(JsonMapConverter::decode(u"{nope"_qs), std::exception);
    // Key order survives because Json is the ordered variant, so "b" stays before "a", and 2.0
    // stays a floating-point number.
    EXPECT_EQ(JsonMapConverter::decode(u"{\"b\":1,\"a\":2.0}"_qs).dump(), "{\"b\":1,\"a\":2.0}");
    EXPECT_FALSE(JsonMapConverterNullable::decode(u"[]"_qs).has_value());
    EXPECT_FALSE(JsonMapConverterNullable::decode(u"null"_qs).has_value());
    EXPECT_FALSE(JsonMapConverterNullable::decode(u"{nope"_qs).has_value());
    EXPECT_FALSE(JsonMapConverterNullable::decode(QVariant()).has_value());
    EXPECT_TRUE(JsonMapConverterNullable::encode(std::nullopt).isNull());
    EXPECT_EQ(JsonMapConverter::encode(Json{{"x", "ä"}}), u"{\"x\":\"ä\"}"_qs);
}

TEST(ConvertersTest, StringListFallsBackToEmpty) {
    // Three paths lead to the empty list: empty text returns early, "not json" fails to parse, and
    // "{}" and "3" parse but are no arrays.
    for (const char* t : {"", "{}", "not json", "3"})
        EXPECT_TRUE(JsonStringListConverter::decode(QString::fromLatin1(t)).isEmpty()) << t;
    EXPECT_EQ(JsonStringListConverter::decode(u"[\"b\",\"a\"]"_qs), (QStringList{u"b"_qs, u"a"_qs}));
    EXPECT_EQ(JsonStringListConverter::encode({u"x"_qs, u"y\"z"_qs}), u"[\"x\",\"y\\\"z\"]"_qs);
}

TEST(ConvertersTest, TimeOfDay) {
    EXPECT_EQ(TimeOfDayConverter::decode(u"9:5"_qs), (TimeOfDay{9, 5}));
    EXPECT_EQ(TimeOfDayConverter::encode({9, 5}), u"09:05"_qs);
    EXPECT_EQ(TimeOfDayConverter::decode(u"08:30:00"_qs), (TimeOfDay{8, 30}));
    EXPECT_EQ(TimeOfDayConverter::decode(u"25:70"_qs), (TimeOfDay{25, 70}));
    EXPECT_THROW(TimeOfDayConverter::decode(u"0830"_qs), std::invalid_argument);
    EXPECT_THROW(TimeOfDayConverter::decode(u"ab:cd"_qs), std::invalid_argument);
    // The split yields "08" and an empty part, so the count check passes and parseDecimal throws;
    // "0830" already fails the count check.
    EXPECT_THROW(TimeOfDayConverter::decode(u"08:"_qs), std::invalid_argument);
}
