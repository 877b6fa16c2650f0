// Upserts through the REST client against the stand-in: the conflict target, merging and ignoring
// duplicates, the answer's status and shape, rows of an array with missing keys, and row-level
// security on the insert and the update path.
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The practices are shared by the suite, so a test works on device rows with keys of its own from
// newKey(). The pair device_key, office_id is the conflict target of these rows.
class RestUpsertTest : public TwoPracticesTest<RestUpsertTest> {
public:
    static constexpr const char* kPractices = "Praxis Upsert";

protected:


    // Id128 writes the 32 hex digits without braces or hyphens, so left(32) keeps the whole id.
    static std::string newKey() { return QUuid::createUuid().toString(QUuid::Id128).left(32).toStdString(); }
    static Json device(const Practice& p, const std::string& key) {
        return {{"office_id", p.officeId}, {"user_uuid", p.adminUserId.toStdString()}, {"device_key", key}};
    }
    // The stored row, read past row-level security.
    static Json stored(const std::string& key) {
        // Gives JSON null when no row has the key; the test of a batch with a repeated row relies
        // on that. Searches by device_key alone, across practices, so the key has to be unique.
        return await(serviceClient()->from(u"office_device"_qs).select().eq(u"device_key"_qs, key).maybeSingle().rows());
    }
};

TEST_F(RestUpsertTest, AnExistingRowIsMergedOnItsConflictColumns) {
    const std::string key = newKey();
    Json beat = device(*a, key);
    beat["device_name"] = "PC-1";
    beat["last_seen_at"] = "2030-01-01T10:00:00.000Z";
    const QueryResult first = await((*adminA)->from(u"office_device"_qs).upsert(beat, u"device_key,office_id"_qs).select().single().execute());
    EXPECT_EQ(first.status, 201);
    // Sets a column that beat does not send, so that the merge below can be seen to leave it
    // alone.
    await((*adminA)->from(u"office_device"_qs).update({{"sign_out_at", "2030-01-01T11:00:00.000Z"}}).eq(u"device_key"_qs, key).execute());

    // The second write of the pair updates the row: 200, the same id, the sent columns new, the others kept.
    beat["device_name"] = "PC-2";
    beat["last_seen_at"] = "2030-01-02T10:00:00.000Z";
    const QueryResult second = await((*adminA)->from(u"office_device"_qs).upsert(beat, u"device_key,office_id"_qs).select().single().execute());
    EXPECT_EQ(second.status, 200);
    EXPECT_EQ(second.data["id"], first.data["id"]);
    EXPECT_EQ(second.data["device_name"], "PC-2");
    // Sent with milliseconds and Z, answered with an offset and no zero fraction: the same instant
    // in the server's own form.
    EXPECT_EQ(second.data["last_seen_at"], "2030-01-02T10:00:00+00:00");
    EXPECT_EQ(second.data["sign_out_at"], "2030-01-01T11:00:00+00:00");

    // return=minimal: no rows in the answer, the row written all the same.
    beat["last_seen_at"] = "2030-01-03T10:00:00.000Z";
    // select() is what asks for the rows; without it the data is null and only stored() can show
    // that the write took place.
    const QueryResult minimal = await((*adminA)->from(u"office_device"_qs).upsert(beat, u"device_key,office_id"_qs).execute());
    EXPECT_EQ(minimal.status, 200);
    EXPECT_TRUE(minimal.data.is_null());
    EXPECT_EQ(stored(key)["last_seen_at"], "2030-01-03T10:00:00+00:00");

    EXPECT_EQ(await(serviceClient()->from(u"office_device"_qs).select().eq(u"device_key"_qs, key).rows()).size(), 1u);

    // Without on_conflict the primary key is the target.
    auto service = serviceClient();
    // Same zip twice: the first call inserts with latitude 1.5 and answers 201, the second turns
    // it into 3.5 and answers 200.
    const QueryResult inserted = await(service->from(u"plz_geocache"_qs).upsert({{"zip", "99998"}, {"latitude", 1.5}, {"longitude", 2.5}}).execute());
    const QueryResult updated =
        await(service->from(u"plz_geocache"_qs).upsert({{"zip", "99998"}, {"latitude", 3.5}, {"longitude", 4.5}}).select().single().execute());
    EXPECT_EQ(inserted.status, 201);
    EXPECT_EQ(updated.status, 200);
    EXPECT_EQ(updated.data["latitude"], 3.5);
}

TEST_F(RestUpsertTest, RowsOfAnArrayWithMissingKeysTakeTheColumnDefaultOrNull) {
    const std::string old = newKey(), fresh = newKey(), nulled = newKey();
    Json existing = device(*a, old);
    existing["device_name"] = "Alt";
    existing["platform"] = "Linux";
    await((*adminA)->from(u"office_device"_qs).insert(existing).execute());

    Json renamed = device(*a, old);
    renamed["device_name"] = "Neu";
    // The request names the columns that occur in any of its objects. device_name occurs in
    // renamed, so the fresh row gets the default of that column; platform occurs in neither, so
    // the old row keeps Linux.
    const QueryResult merged = await((*adminA)->from(u"office_device"_qs)
                                         .upsert(Json::array({renamed, device(*a, fresh)}), u"device_key,office_id"_qs)
                                         .select()
                                         .execute());
    EXPECT_EQ(merged.status, 201) << "a row was inserted";
    ASSERT_EQ(merged.data.size(), 2u);
    EXPECT_EQ(stored(old)["device_name"], "Neu");
    EXPECT_EQ(stored(old)["platform"], "Linux") << "a column no row names stays";
    EXPECT_EQ(stored(fresh)["device_name"], "") << "the column default";

    Json named = device(*a, newKey());
    named["device_name"] = "X";
    // The last two arguments are ignoring duplicates, off, and defaultToNull, on. named brings
    // device_name into the column list, and the row without it gets null in place of the default.
    await((*adminA)->from(u"office_device"_qs).upsert(Json::array({device(*a, nulled), named}), u"device_key,office_id"_qs, false, true).execute());
    EXPECT_TRUE(stored(nulled)["device_name"].is_null()) << "defaultToNull";

    // Without a columns list every object of an array must have the same keys.
    HttpRequest r;
    // Built by hand, since the query builder would add the columns list. The first object has
    // three keys and the second four, device_name being the extra one.
    r.method = "POST";
    r.path = u"/rest/v1/office_device"_qs;
    r.query = "on_conflict=device_key,office_id";
    r.headers = {{"Content-Type", "application/json"}, {"Prefer", "resolution=merge-duplicates"}};
    r.body = QByteArray::fromStdString(Json::array({device(*a, newKey()), named}).dump());
    const HttpResponse mismatch = await((*adminA)->send(r));
    EXPECT_EQ(mismatch.status, 400);
    EXPECT_EQ(Json::parse(mismatch.body.toStdString())["code"], "PGRST102");
}

TEST_F(RestUpsertTest, IgnoringDuplicatesKeepsTheExistingRowAndAnswersOnlyNewOnes) {
    const std::string old = newKey(), fresh = newKey();
    Json existing = device(*a, old);
    existing["device_name"] = "Alt";
    await((*adminA)->from(u"office_device"_qs).insert(existing).execute());
    Json again = device(*a, old), added = device(*a, fresh);
    again["device_name"] = added["device_name"] = "Neu";
    // The third argument turns on ignoring duplicates. Two rows go out, but only the one inserted
    // comes back, so a caller cannot take the answer's size for the number of rows sent.
    const QueryResult r = await((*adminA)->from(u"office_device"_qs)
                                    .upsert(Json::array({again, added}), u"device_key,office_id"_qs, true)
                                    .select()
                                    .execute());
    EXPECT_EQ(r.status, 201);
    ASSERT_EQ(r.data.size(), 1u);
    EXPECT_EQ(r.data[0]["device_key"], fresh);
    EXPECT_EQ(stored(old)["device_name"], "Alt");
}

TEST_F(RestUpsertTest, ABatchThatMeetsOneRowTwiceWritesNothing) {
    const std::string key = newKey();
    Json one = device(*a, key), two = device(*a, key);
    one["device_name"] = "eins";
    two["device_name"] = "zwei";
    const auto e = backendFailure([&] {
        await((*adminA)->from(u"office_device"_qs).upsert(Json::array({one, two}), u"device_key,office_id"_qs).execute());
    });
    EXPECT_EQ(e.status, 400);
    // 21000 is PostgreSQL's cardinality violation: one ON CONFLICT DO UPDATE may not touch the
    // same row twice. The statement fails as a whole, so not even the first object is stored.
    EXPECT_EQ(e.code, u"21000"_qs);
    EXPECT_TRUE(stored(key).is_null());
}

TEST_F(RestUpsertTest, RowLevelSecurityGuardsTheInsertAndTheUpdatePath) {
    const std::string key = newKey();
    Json mine = device(*a, key);
    mine["device_name"] = "A";
    await((*adminA)->from(u"office_device"_qs).insert(mine).execute());

    // Practice B writing a row of practice A: the insert path's check refuses it.
    Json foreign = device(*a, key);
    // The user is B's own, so the office alone makes the row foreign.
    foreign["user_uuid"] = b->adminUserId.toStdString();
    foreign["device_name"] = "B";
    auto e = backendFailure([&] { await((*adminB)->from(u"office_device"_qs).upsert(foreign, u"device_key,office_id"_qs).execute()); });
    EXPECT_EQ(e.status, 403);
    EXPECT_EQ(e.code, u"42501"_qs);

    EXPECT_EQ(stored(key)["device_name"], "A");

    // A row of practice B that meets a row of practice A on a unique column: the update path refuses it.
    const std::string token = newKey();
    // calendar_feed_token is unique across practices, so B can collide with a row it does not own.
    // B's new row carries B's own office and passes the insert check; the refusal comes from the
    // existing row.
    const Json therapistA = await((*adminA)->from(u"therapist"_qs)
                                      .insert({{"office_id", a->officeId}, {"first_name", "Anna"}, {"calendar_feed_token", token}})
                                      .select()
                                      .single()
                                      .rows());
    e = backendFailure([&] {
        await((*adminB)->from(u"therapist"_qs)
                  .upsert({{"office_id", b->officeId}, {"first_name", "Bert"}, {"calendar_feed_token", token}}, u"calendar_feed_token"_qs)
                  .select()
                  .execute());
    });
    EXPECT_EQ(e.status, 403);
    EXPECT_EQ(e.code, u"42501"_qs);
    // Read with the service role, as B's view could not tell an unchanged row from a hidden one.
    const Json kept = await(serviceClient()->from(u"therapist"_qs).select().eq(u"id"_qs, therapistA["id"]).single().rows());
    EXPECT_EQ(kept["first_name"], "Anna");
    EXPECT_EQ(kept["office_id"], a->officeId);

    // Without a session nothing is written.
    auto anon = anonClient();
    e = backendFailure([&] { await(anon->from(u"office_device"_qs).upsert(mine, u"device_key,office_id"_qs).execute()); });
    // 401 and not 403: the caller is not signed in at all, whereas B above was signed in but not
    // allowed.
    EXPECT_EQ(e.status, 401);
}

}  // namespace
}  // namespace halvex
