/*
 * Writes a row with LocalRowWriter, reads it back with LocalRowReader, and checks that the readers
 * answer NULL or a value of another kind with TypeError.
 */
#include "data/entities/row/local_row.h"

#include "core/errors.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;

TEST(LocalRowTest, WritesBooleansDatesAndListsThroughTheConverters) {
    // Chosen to show what storage loses: the last 999 microseconds and the UTC mark. It is stored
    // as 1'700'000'000'123, cut and not rounded to 124, and comes back as local time with 123'000
    // at the end.
    const auto t = Timestamp::fromMicros(1'700'000'000'123'999, true);
    LocalRowWriter w;
    w.set(u"id", std::optional<qint64>())
        .set(u"flag", true)
        .set(u"off", false)
        .set(u"at", t)
        .set(u"maybe", std::optional<Timestamp>())
        .set(u"keys", QStringList{u"a"_qs, u"b"_qs})
        .set(u"name", std::optional<QString>(u"x"_qs));
    const SqlRow r = w.take();
    // Empty optionals still take up a column, as NULL, so all seven are there.
    ASSERT_EQ(r.size(), 7u);
    EXPECT_TRUE(r.isNull(u"id"));
    EXPECT_EQ(r.value(u"flag").toLongLong(), 1);
    EXPECT_EQ(r.value(u"off").toLongLong(), 0);
    EXPECT_EQ(r.value(u"at").toLongLong(), 1'700'000'000'123);
    EXPECT_TRUE(r.isNull(u"maybe"));
    EXPECT_EQ(r.value(u"keys").toString(), u"[\"a\",\"b\"]"_qs);

    const LocalRowReader rr(r, u"t");
    EXPECT_EQ(rr.optInteger(u"id"), std::nullopt);
    EXPECT_TRUE(rr.boolean(u"flag"));
    EXPECT_FALSE(rr.boolean(u"off"));
    EXPECT_EQ(rr.dateTime(u"at").micros(), 1'700'000'000'123'000);
    EXPECT_FALSE(rr.dateTime(u"at").isUtc());
    EXPECT_EQ(rr.optDateTime(u"maybe"), std::nullopt);
    EXPECT_EQ(rr.textList(u"keys"), (QStringList{u"a"_qs, u"b"_qs}));
    EXPECT_EQ(rr.optText(u"name"), u"x"_qs);
}

TEST(LocalRowTest, NotNullReadersFailOnNullOrAnotherKind) {
    SqlRow r;
    r.set(u"n"_qs, QVariant());
    r.set(u"t"_qs, u"abc"_qs);
    r.set(u"two"_qs, QVariant::fromValue<qint64>(2));
    const LocalRowReader rr(r, u"patient");
    EXPECT_THROW(rr.integer(u"n"), TypeError);
    EXPECT_THROW(rr.boolean(u"n"), TypeError);
    EXPECT_THROW(rr.text(u"n"), TypeError);
    EXPECT_THROW(rr.integer(u"t"), TypeError);
    // The opt readers forgive NULL alone; a text in an integer column still throws.
    EXPECT_THROW(rr.optInteger(u"t"), TypeError);
    // 2 is true although the writer only stores 1 and 0.
    EXPECT_TRUE(rr.boolean(u"two"));
    try {
        rr.text(u"two");
        FAIL();
    } catch (const TypeError& e) {
        EXPECT_EQ(e.message(), u"patient.two: expected a text, got qlonglong"_qs);
    }
}
