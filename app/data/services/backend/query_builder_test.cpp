/*
 * Pins the exact text that the query builder gives for values, lists and whole query strings,
 * using builders with a null first argument because only the encoding is checked.
 */
#include "data/services/backend/query_builder.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(QueryBuilderTextTest, ValuesAndListsInPostgrestSyntax) {
    EXPECT_EQ(QueryBuilder::valueText(Json(true)), u"true"_qs);
    EXPECT_EQ(QueryBuilder::valueText(Json(nullptr)), u"null"_qs);
    EXPECT_EQ(QueryBuilder::valueText(Json(42)), u"42"_qs);
    EXPECT_EQ(QueryBuilder::valueText(Json("a,b")), u"a,b"_qs);
    EXPECT_EQ(QueryBuilder::listText(Json::array({1, 2, 3})), u"(1,2,3)"_qs);
    // Elements holding a comma, quote or backslash, and the empty one, are wrapped in quotes so
    // the list still splits correctly; a single value such as a,b above stays bare.
    EXPECT_EQ(QueryBuilder::listText(Json::array({"plain", "a,b", "say \"hi\"", "back\\slash", ""})),
              u"(plain,\"a,b\",\"say \\\"hi\\\"\",\"back\\\\slash\",\"\")"_qs);
}

TEST(QueryBuilderTextTest, QueryIsPercentEncodedInOrder) {
    QueryBuilder q(nullptr, u"patient"_qs);
    // The two order() calls merge into one order parameter joined by an encoded comma, and a null
    // placement is written only where the third argument is given.
    q.select(u"id,email_hash"_qs).eq(u"office_id"_qs, 3).eq(u"deleted"_qs, false).in(u"id"_qs, Json::array({1, 2}))
        .order(u"updated_at"_qs, true, false).order(u"id"_qs, false).limit(1000).offset(2000);
    EXPECT_EQ(q.encodedQuery(), QByteArray("select=id%2Cemail_hash&office_id=eq.3&deleted=eq.false&id=in.%281%2C2%29"
                                           "&order=updated_at.asc.nullslast%2Cid.desc&limit=1000&offset=2000"));
    QueryBuilder u(nullptr, u"office_device"_qs);
    // A single row yields no columns parameter, and select() without arguments adds none either.
    u.upsert({{"device_key", "k"}}, u"device_key,office_id"_qs).select();
    EXPECT_EQ(u.encodedQuery(), QByteArray("on_conflict=device_key%2Coffice_id"));
    // Rows of an array name the union of their keys, quoted.
    QueryBuilder a(nullptr, u"office_device"_qs);
    a.upsert(Json::array({{{"device_key", "k"}, {"office_id", 1}}, {{"device_key", "j"}, {"say \"hi\"", "x"}}}), u"device_key,office_id"_qs);
    EXPECT_EQ(a.encodedQuery(),
              QByteArray("columns=%22device_key%22%2C%22office_id%22%2C%22say%20%5C%22hi%5C%22%22&on_conflict=device_key%2Coffice_id"));
    QueryBuilder e(nullptr, u"patient"_qs);
    // A raw & would end the parameter and a raw + could be read as a space, so both must be
    // escaped; ü becomes its two UTF-8 bytes.
    e.eq(u"first_name"_qs, "A&B=C+D ü");
    EXPECT_EQ(e.encodedQuery(), QByteArray("first_name=eq.A%26B%3DC%2BD%20%C3%BC"));
}

}  // namespace
}  // namespace halvex
