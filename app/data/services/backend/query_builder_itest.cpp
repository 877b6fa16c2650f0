/*
 * Runs query builder chains against a backend and checks the rows, counts, statuses and error
 * codes that come back. One practice and one signed-in admin are created for the whole suite, and
 * the fixture's helpers insert the rows a test needs through that admin. A chain ends in rows() or
 * execute(), await() turns the task into its result, and backendFailure() captures the error of a
 * call that must be refused. Rows stay behind between tests, so most queries narrow to ids created
 * in the same test. Where one does not, its expectation depends on what the other tests leave in
 * the practice.
 */
#include "core/timestamp.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <regex>

namespace halvex {
namespace {

using namespace halvex::test;
using ::testing::HasSubstr;

// Returns the keys in the order the object holds them. The comparison with {"id", "first_name"}
// passes only because that order is the one named in select(); with sorted keys "first_name" would
// come first.
std::vector<std::string> keys(const Json& row) {
    std::vector<std::string> out;
    for (const auto& [k, _] : row.items()) out.push_back(k);
    return out;
}

// Keeps the order of the rows, so a comparison with more than one expected id needs an order() in
// the query. The id column must be among the selected ones.
std::vector<qint64> ids(const Json& rows) {
    std::vector<qint64> out;
    for (const auto& r : rows) out.push_back(r["id"].get<qint64>());
    return out;
}

class QueryBuilderTest : public ::testing::Test {
protected:
    // Runs once before the first test, not before each one. The practice has to exist first,
    // because the sign-in uses its admin's email.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Abfragen"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    // Releases in the reverse order of creation, the session before the practice it belongs to.
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }

    // The client stays owned by admin; the reference is valid until the suite is torn down.
    BackendClient& db() { return *admin->client; }
    qint64 office() const { return practice->officeId; }

    // Inserts a therapist and returns the new id. single() makes the answer an object, so ["id"]
    // can be read directly instead of through [0].
    qint64 therapist(const std::string& name = "Eva", const char* roles = nullptr) {
        Json row = {{"office_id", office()}, {"first_name", name}};
        // Without roles the key is left out altogether, so the column default applies; a null
        // would be sent as a value.
        if (roles) row["roles"] = roles;
        return await(db().from(u"therapist"_qs).insert(row).select().single().rows())["id"].get<qint64>();
    }
    // The fixed last name matters to the audit test, which expects the label "Audit X" for
    // patient("Audit").
    qint64 patient(const std::string& name = "Pat") {
        return await(db().from(u"patient"_qs)
                         .insert({{"office_id", office()}, {"first_name", name}, {"last_name", "X"}})
                         .select()
                         .single()
                         .rows())["id"]
            .get<qint64>();
    }
    qint64 treatment() {
        return await(db().from(u"treatment"_qs)
                         .insert({{"office_id", office()}, {"name", "KG"}, {"duration", 20}})
                         .select()
                         .single()
                         .rows())["id"]
            .get<qint64>();
    }
    // Returns the stored row, or lets the backend's refusal escape as an exception; the overlap
    // test relies on both. Start and end are ISO texts in UTC.
    Json appointment(qint64 therapistId, std::optional<qint64> patientId, const char* start, const char* end,
                     const char* status = "planned") {
        Json row = {{"office_id", office()}, {"therapist_id", therapistId}, {"start", start}, {"end", end}, {"status", status}};
        // A row without a patient is marked as a blocker, so the two keys never go out together.
        if (patientId) row["patient_id"] = *patientId;
        else row["blocker"] = true;
        return await(db().from(u"appointment"_qs).insert(row).select().single().rows());
    }

    // Static because all tests of the suite share them; set and deleted by the two suite functions
    // above.
    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(QueryBuilderTest, SelectsAllColumnsOrAList) {
    const qint64 id = therapist("Liste");
    const Json all = await(db().from(u"therapist"_qs).select().eq(u"id"_qs, id).rows());
    ASSERT_EQ(all.size(), 1u);
    EXPECT_EQ(all[0]["first_name"], "Liste");
    EXPECT_TRUE(all[0].contains("updated_at"));
    EXPECT_TRUE(all[0]["color"].is_number_integer());
    const Json some = await(db().from(u"therapist"_qs).select(u"id,first_name"_qs).eq(u"id"_qs, id).rows());
    EXPECT_EQ(keys(some[0]), (std::vector<std::string>{"id", "first_name"}));
    // An unknown column in a select list is reported by the database itself (42703, undefined
    // column). In a write body it fails with PGRST204 instead, as the error test shows.
    EXPECT_EQ(backendFailure([&] { await(db().from(u"therapist"_qs).select(u"id,nope"_qs).rows()); }).code, u"42703"_qs);
}

TEST_F(QueryBuilderTest, FiltersCombineEqGtInAndBooleans) {
    // The order of creation counts: c gets the highest id, which the gt() query below depends on.
    const qint64 a = patient("A"), b = patient("B"), c = patient("C");
    const std::string hashA(64, 'a'), hashB(64, 'b');
    await(db().from(u"patient"_qs).update({{"email_hash", hashA}}).eq(u"id"_qs, a).execute());
    await(db().from(u"patient"_qs).update({{"email_hash", hashB}, {"deleted", true}}).eq(u"id"_qs, b).execute());
    // Filters are joined with AND. The hash list matches a and b, deleted = false drops b, and the
    // third hash belongs to no patient made here, so a alone remains.
    const Json live = await(db().from(u"patient"_qs)
                                .select(u"id,email_hash"_qs)
                                .eq(u"office_id"_qs, office())
                                .eq(u"deleted"_qs, false)
                                .in(u"email_hash"_qs, Json::array({hashA, hashB, std::string(64, 'c')}))
                                .rows());
    EXPECT_EQ(ids(live), std::vector<qint64>{a});
    // Not limited to this test's ids: it expects c to be the newest patient the admin can see.
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).gt(u"id"_qs, b).order(u"id"_qs).rows())), std::vector<qint64>{c});
    // Also unrestricted, so no test that runs earlier may leave a deleted patient in the shared
    // practice.
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).eq(u"deleted"_qs, true).rows())), std::vector<qint64>{b});
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).in(u"id"_qs, Json::array({a, c})).order(u"id"_qs).rows())),
              (std::vector<qint64>{a, c}));
    // An empty list is a valid filter that matches nothing. It neither fails nor drops the
    // condition, which would return every patient.
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).in(u"id"_qs, Json::array()).rows())), std::vector<qint64>{});
    // NULL has to be tested with is(); an SQL equality with NULL matches no row. Only c never got
    // a hash.
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).in(u"id"_qs, Json::array({a, b, c})).is(u"email_hash"_qs, nullptr).rows())),
              std::vector<qint64>{c});
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).in(u"id"_qs, Json::array({a, b, c})).not_(u"id"_qs, u"eq"_qs, a).order(u"id"_qs).rows())),
              (std::vector<qint64>{b, c}));
    // Texts with reserved characters are quoted in lists and bound as values, never as SQL.
    const qint64 odd = patient("O'Brien, \"Jr.\" (x)");
    // The name contains a comma, quotes and parentheses, all of which have a meaning in
    // PostgREST's list syntax. Unquoted, it would be split into several elements and the patient
    // would not be found.
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).in(u"first_name"_qs, Json::array({"O'Brien, \"Jr.\" (x)"})).rows())),
              std::vector<qint64>{odd});
    // The whole text is compared with the name, so the OR inside it has no effect and no patient
    // matches.
    EXPECT_EQ(ids(await(db().from(u"patient"_qs).select(u"id"_qs).eq(u"first_name"_qs, "x' OR '1'='1").rows())), std::vector<qint64>{});
}

TEST_F(QueryBuilderTest, OrdersWithNullsPlacement) {
    const qint64 t = therapist("Ordnung");
    const qint64 p1 = patient(), p2 = patient(), p3 = patient();
    // The three rows make time order and note order differ: by start the notes run none, b, a. The
    // second row has no note key and is stored with null.
    await(db().from(u"appointment"_qs).insert(Json::array({
        {{"office_id", office()}, {"therapist_id", t}, {"patient_id", p1}, {"start", "2030-01-02T09:00:00.000Z"}, {"end", "2030-01-02T09:30:00.000Z"}, {"note", "b"}},
        {{"office_id", office()}, {"therapist_id", t}, {"patient_id", p2}, {"start", "2030-01-02T08:00:00.000Z"}, {"end", "2030-01-02T08:30:00.000Z"}},
        {{"office_id", office()}, {"therapist_id", t}, {"patient_id", p3}, {"start", "2030-01-02T10:00:00.000Z"}, {"end", "2030-01-02T10:30:00.000Z"}, {"note", "a"}},
    })).execute());
    // Takes the builder by value, so the chain built on a temporary is copied before that
    // temporary ends. A null note becomes "-" to make its position visible.
    auto notes = [&](QueryBuilder q) {
        std::vector<std::string> out;
        for (const auto& r : await(q.rows())) out.push_back(r["note"].is_null() ? "-" : r["note"].get<std::string>());
        return out;
    };
    // The chain ends in a reference to a temporary, but a lambda without a declared return type
    // returns a copy. Each call therefore starts a fresh query, and no order() carries over to the
    // next check.
    auto base = [&] { return db().from(u"appointment"_qs).select(u"note,start"_qs).eq(u"therapist_id"_qs, t); };
    EXPECT_EQ(notes(base().order(u"start"_qs, true, false)), (std::vector<std::string>{"-", "b", "a"}));
    EXPECT_EQ(notes(base().order(u"note"_qs, true, false)), (std::vector<std::string>{"a", "b", "-"}));
    EXPECT_EQ(notes(base().order(u"note"_qs, true, true)), (std::vector<std::string>{"-", "a", "b"}));
    // PostgreSQL puts nulls first in a descending order by default, so the explicit false is what
    // moves "-" to the end.
    EXPECT_EQ(notes(base().order(u"note"_qs, false, false)), (std::vector<std::string>{"b", "a", "-"}));
    EXPECT_EQ(notes(base().order(u"start"_qs, false)), (std::vector<std::string>{"a", "b", "-"}));
    // Two order() calls add up: updated_at sorts first and id breaks ties. Rows written by one
    // insert can share a timestamp, and without the second key their order would be open.
    const Json delta = await(db().from(u"appointment"_qs)
                                 .select()
                                 .gt(u"updated_at"_qs, "2000-01-01T00:00:00.000Z")
                                 .eq(u"therapist_id"_qs, t)
                                 .order(u"updated_at"_qs, true, false)
                                 .order(u"id"_qs, true, false)
                                 .rows());
    EXPECT_EQ(delta.size(), 3u);
}

TEST_F(QueryBuilderTest, PagesRangesAndExactCounts) {
    const qint64 block = await(db().from(u"heilpraktiker_service_block"_qs).insert({{"office_id", office()}, {"name", "Seiten"}}).select().single().rows())["id"].get<qint64>();
    Json rows = Json::array();
    // sort_order runs from 0 to 24 in insertion order, so a row's value tells its position in the
    // pages below.
    for (int i = 0; i < 25; ++i) rows.push_back({{"office_id", office()}, {"block_id", block}, {"name", "P" + std::to_string(i)}, {"sort_order", i}});
    await(serviceClient()->from(u"heilpraktiker_service_block_item"_qs).insert(rows).execute());

    // Both ends are inclusive, so 0 to 9 asks for ten rows. The fixed order by id keeps rows from
    // repeating or going missing between separate page requests.
    auto page = [&](qint64 from, qint64 to) {
        return await(db().from(u"heilpraktiker_service_block_item"_qs).select().eq(u"block_id"_qs, block).order(u"id"_qs, true, false).range(from, to).count().execute());
    };
    const QueryResult first = page(0, 9), second = page(10, 19), third = page(20, 29);
    EXPECT_EQ(first.data.size(), 10u);
    EXPECT_EQ(second.data.size(), 10u);
    // Rows 20 to 29 are asked for but 25 exist, so the last page is short, not an error.
    EXPECT_EQ(third.data.size(), 5u);
    // The count covers all matching rows, not the ten on this page. Since the page is only part of
    // them, the status is 206 and not 200.
    EXPECT_EQ(first.count, 25);
    EXPECT_EQ(first.status, 206);
    // The fifth row of the page that starts at 20 is row 24, which also shows that ids rose in the
    // order of the request.
    EXPECT_EQ(third.data[4]["sort_order"], 24);

    const QueryResult head = await(db().from(u"heilpraktiker_service_block_item"_qs).select().eq(u"block_id"_qs, block).count().head().execute());
    EXPECT_EQ(head.count, 25);
    EXPECT_TRUE(head.data.is_null());
    // Skips the values 0 to 4 and takes the next three. With a single column selected, the whole
    // answer can be compared at once.
    const Json limited = await(db().from(u"heilpraktiker_service_block_item"_qs).select(u"sort_order"_qs).eq(u"block_id"_qs, block).order(u"sort_order"_qs).limit(3).offset(5).rows());
    EXPECT_EQ(limited, Json::parse(R"([{"sort_order":5},{"sort_order":6},{"sort_order":7}])"));
}

TEST_F(QueryBuilderTest, SingleAndMaybeSingle) {
    const qint64 id = therapist("Einzeln");
    const Json one = await(db().from(u"therapist"_qs).select().eq(u"id"_qs, id).single().rows());
    EXPECT_TRUE(one.is_object());
    EXPECT_EQ(one["id"], id);
    // No row has the id -1. single() turns that into an error, while maybeSingle() below answers
    // the same query with null.
    const auto e = backendFailure([&] { await(db().from(u"therapist"_qs).select().eq(u"id"_qs, -1).single().rows()); });
    EXPECT_EQ(e.status, 406);
    EXPECT_EQ(e.code, u"PGRST116"_qs);
    EXPECT_TRUE(await(db().from(u"therapist"_qs).select().eq(u"id"_qs, -1).maybeSingle().rows()).is_null());
    // limit(1) caps the answer before maybeSingle() looks at it, so a query with several matches
    // would not fail for having more than one row.
    EXPECT_EQ(await(db().from(u"therapist"_qs).select().eq(u"id"_qs, id).limit(1).maybeSingle().rows())["id"], id);
}

TEST_F(QueryBuilderTest, InsertsTakeDefaultsForMissingKeysAndKeepTheRequestOrder) {
    // The rows carry different keys. The request names all of them, and a row that lacks one takes
    // the column default: the second row gets color 0, active true and rotation_weeks 1.
    const Json rows = await(db().from(u"therapist"_qs)
                                .insert(Json::array({
                                    {{"office_id", office()}, {"first_name", "Erste"}, {"color", 4}, {"active", false}, {"id", 999999}},
                                    {{"office_id", office()}, {"first_name", "Zweite"}},
                                    {{"office_id", office()}, {"first_name", "Dritte"}, {"rotation_weeks", 2}},
                                }))
                                .select()
                                .rows());
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["first_name"], "Erste");
    EXPECT_EQ(rows[1]["first_name"], "Zweite");
    EXPECT_EQ(rows[2]["first_name"], "Dritte");
    // The id sent with the first row is not used; the backend assigns its own.
    EXPECT_NE(rows[0]["id"], 999999);
    // Rising ids in request order let a caller match returned rows to sent rows by position.
    EXPECT_LT(rows[0]["id"].get<qint64>(), rows[1]["id"].get<qint64>());
    EXPECT_LT(rows[1]["id"].get<qint64>(), rows[2]["id"].get<qint64>());
    EXPECT_EQ(rows[1]["color"], 0);
    EXPECT_EQ(rows[1]["active"], true);
    EXPECT_EQ(rows[1]["rotation_weeks"], 1);
    // The false sent for the first row does not spill over to rows that left the key out.
    EXPECT_EQ(rows[2]["active"], true);
    // An import chunk of 100 rows in one request.
    Json chunk = Json::array();
    // Long last names make the request body large, over 20,000 characters for the names alone.
    for (int i = 0; i < 100; ++i) chunk.push_back({{"office_id", office()}, {"first_name", "P" + std::to_string(i)}, {"last_name", std::string(200, 'x')}});
    const Json imported = await(db().from(u"patient"_qs).insert(chunk).select(u"id,first_name"_qs).rows());
    ASSERT_EQ(imported.size(), 100u);
    EXPECT_EQ(imported[99]["first_name"], "P99");
    // Without select() the insert answers without rows.
    EXPECT_TRUE(await(db().from(u"therapist"_qs).insert({{"office_id", office()}, {"first_name", "Still"}}).rows()).is_null());
}

TEST_F(QueryBuilderTest, UpdatesByIdByIdListAndByFilters) {
    const qint64 t = therapist("Update");
    const qint64 a = patient(), b = patient(), c = patient();
    // select() after update() does not turn the request into a read; it asks for the changed rows
    // to be returned.
    const Json changed = await(db().from(u"patient"_qs).update({{"city", "Bonn"}}).eq(u"id"_qs, a).select().rows());
    ASSERT_EQ(changed.size(), 1u);
    EXPECT_EQ(changed[0]["city"], "Bonn");
    EXPECT_EQ(await(db().from(u"patient"_qs).update({{"newsletter_enabled", false}}).in(u"id"_qs, Json::array({b, c})).select().rows()).size(), 2u);
    // An update that matches nothing succeeds with an empty array. A caller that must know whether
    // the row existed has to look at the size.
    EXPECT_EQ(await(db().from(u"patient"_qs).update({{"city", "Köln"}}).eq(u"id"_qs, -5).select().rows()), Json::array());

    const qint64 prescription = await(db().from(u"prescription"_qs).insert({{"office_id", office()}, {"patient_id", a}}).select().single().rows())["id"].get<qint64>();
    // The two appointments fall on 1 and 2 March, because the same therapist and patient may not
    // be booked twice at one time. The "0" in front of the day works for one-digit days.
    for (int i = 0; i < 2; ++i)
        await(db().from(u"appointment"_qs).insert({{"office_id", office()}, {"therapist_id", t}, {"patient_id", a}, {"prescription_id", prescription},
                                                   {"start", "2031-03-0" + std::to_string(i + 1) + "T09:00:00.000Z"},
                                                   {"end", "2031-03-0" + std::to_string(i + 1) + "T09:30:00.000Z"}}).execute());
    // An explicit null clears the column, whereas a key left out would keep its value. The filter
    // tests the value before the update, and the returned rows show the one after it.
    const Json detached = await(db().from(u"appointment"_qs).update({{"prescription_id", nullptr}}).eq(u"prescription_id"_qs, prescription).select().rows());
    EXPECT_EQ(detached.size(), 2u);
    EXPECT_TRUE(detached[0]["prescription_id"].is_null());

    await(db().from(u"gkv_tariff"_qs).insert(Json::array({{{"office_id", office()}, {"position_number", "X1"}}, {{"office_id", office()}, {"position_number", "X2"}}})).execute());
    // Retires whatever is still live in the office. The expected two rows require that the
    // practice had no other live tariff.
    const Json retired = await(db().from(u"gkv_tariff"_qs).update({{"deleted", true}}).eq(u"office_id"_qs, office()).eq(u"deleted"_qs, false).select().rows());
    EXPECT_EQ(retired.size(), 2u);
    EXPECT_EQ(retired[0]["deleted"], true);
}

TEST_F(QueryBuilderTest, UpdatedAtIsTheBackendsAndCreatedAtStays) {
    // created_at is accepted on insert but ignored on the update below.
    const Json before = await(db().from(u"calendar_day_note"_qs)
                                  .insert({{"office_id", office()}, {"date", "2030-05-06"}, {"note", "n"}, {"created_at", "2030-01-01T10:00:00.000Z"}})
                                  .select().single().rows());
    // The backend writes times in its own form: ".000Z" comes back as "+00:00" without the zero
    // fraction. Sent and returned times therefore can't be compared as texts.
    EXPECT_EQ(before["created_at"], "2030-01-01T10:00:00+00:00");
    const Json after = await(db().from(u"calendar_day_note"_qs)
                                 .update({{"note", "m"}, {"updated_at", "2000-01-01T00:00:00.000Z"}, {"created_at", "2031-01-01T00:00:00.000Z"}})
                                 .eq(u"id"_qs, before["id"]).select().single().rows());
    EXPECT_EQ(after["created_at"], before["created_at"]);
    // Had the sent year 2000 been stored, the new time would be the earlier one. Both are parsed
    // because the length of the fraction can vary in the text.
    EXPECT_GT(*Timestamp::parseIso(QString::fromStdString(after["updated_at"].get<std::string>())),
              *Timestamp::parseIso(QString::fromStdString(before["updated_at"].get<std::string>())));
    EXPECT_EQ(after["date"], "2030-05-06");
}

TEST_F(QueryBuilderTest, DeletesByIdAndByLinkColumns) {
    const qint64 t = therapist("Links"), tr1 = treatment(), tr2 = treatment();
    await(db().from(u"therapist_treatment"_qs).insert(Json::array({{{"therapist_id", t}, {"treatment_id", tr1}, {"office_id", office()}},
                                                                      {{"therapist_id", t}, {"treatment_id", tr2}, {"office_id", office()}}})).execute());
    // The three link columns together identify one row, so the therapist's second link stays.
    await(db().from(u"therapist_treatment"_qs).remove().eq(u"therapist_id"_qs, t).eq(u"treatment_id"_qs, tr1).eq(u"office_id"_qs, office()).execute());
    const Json left = await(db().from(u"therapist_treatment"_qs).select().eq(u"therapist_id"_qs, t).rows());
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(left[0]["treatment_id"], tr2);
    // A delete also returns its rows after select(), which tells the caller how many were removed.
    const Json removed = await(db().from(u"therapist_treatment"_qs).remove().eq(u"id"_qs, left[0]["id"]).select().rows());
    EXPECT_EQ(removed.size(), 1u);
    EXPECT_TRUE(await(db().from(u"therapist_treatment"_qs).select().eq(u"therapist_id"_qs, t).rows()).empty());
    // Soft-delete tables have no hard delete.
    const qint64 p = patient();
    // 403 means that the session is known but lacks the right; without a session the status is
    // 401, as checked in the error test.
    EXPECT_EQ(backendFailure([&] { await(db().from(u"patient"_qs).remove().eq(u"id"_qs, p).execute()); }).status, 403);
}

TEST_F(QueryBuilderTest, UpsertUpdatesOnlyTheSentColumns) {
    const std::string key = "abcdefghijklmnopqrstuvwxyz012345";
    // A device's regular report. It leaves out the sign-out columns on purpose, so that repeating
    // it can't undo a sign-out set by someone else.
    Json beat = {{"office_id", office()}, {"user_uuid", practice->adminUserId.toStdString()}, {"device_key", key}, {"device_name", "PC-1"},
                 {"platform", "Windows"}, {"app_version", "1.0.0"}, {"app_role", "praxis"}, {"last_seen_at", "2030-01-01T10:00:00.000Z"}};
    const Json first = await(db().from(u"office_device"_qs).upsert(beat, u"device_key,office_id"_qs).select().single().rows());
    // Sets the sign-out separately from the report, between the two upserts.
    await(db().from(u"office_device"_qs).update({{"sign_out_at", "2030-01-01T11:00:00.000Z"}}).eq(u"device_key"_qs, key).eq(u"office_id"_qs, office()).execute());
    beat["last_seen_at"] = "2030-01-01T12:00:00.000Z";
    beat["app_version"] = "1.1.0";
    const Json second = await(db().from(u"office_device"_qs).upsert(beat, u"device_key,office_id"_qs).select().single().rows());
    // The same id shows that the second upsert found the row by device_key and office_id and
    // updated it instead of adding another.
    EXPECT_EQ(second["id"], first["id"]);
    EXPECT_EQ(second["app_version"], "1.1.0");
    // sign_out_at was not among the sent columns, so it survives the upsert.
    EXPECT_EQ(second["sign_out_at"], "2030-01-01T11:00:00+00:00");
    EXPECT_FALSE(second["session_id"].is_null());
    // Once the keys are present, null counts as a sent value and clears the columns.
    beat["sign_out_requested_at"] = nullptr;
    beat["sign_out_at"] = nullptr;
    const Json cleared = await(db().from(u"office_device"_qs).upsert(beat, u"device_key,office_id"_qs).select().single().rows());
    EXPECT_TRUE(cleared["sign_out_at"].is_null());
    EXPECT_EQ(await(db().from(u"office_device"_qs).select().eq(u"device_key"_qs, key).rows()).size(), 1u);
}

TEST_F(QueryBuilderTest, ErrorsCarryPostgrestShapesAndStatuses) {
    // An unknown column in a write body (the media_type retry relies on it).
    const qint64 p = patient();
    auto e = backendFailure([&] { await(db().from(u"patient_images"_qs).insert({{"office_id", office()}, {"patient_id", p}, {"media_kind", "video"}}).select().execute()); });
    EXPECT_EQ(e.status, 400);
    EXPECT_EQ(e.code, u"PGRST204"_qs);
    EXPECT_THAT(e.message.toStdString(), HasSubstr("'media_kind' column of 'patient_images'"));

    // A foreign key that points nowhere: the table in the details, the default constraint name in the message.
    e = backendFailure([&] { await(db().from(u"patient"_qs).insert({{"office_id", office()}, {"first_name", "F"}, {"last_name", "K"}, {"therapist_id", 987654}}).execute()); });
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.code, u"23503"_qs);
    // Stops the test here if there are no details, since they are dereferenced below.
    ASSERT_TRUE(e.details);
    std::smatch m;
    // The match keeps iterators into this string, so it must be a named variable that outlives m.
    const std::string details = e.details->toStdString();
    ASSERT_TRUE(std::regex_search(details, m, std::regex(R"re(table "([^"]+)")re")));
    EXPECT_EQ(m[1], "therapist");
    EXPECT_THAT(e.message.toStdString(), HasSubstr("patient_therapist_id_fkey"));

    // A duplicate link row.
    const qint64 t = therapist("Doppelt"), tr = treatment();
    const Json link = {{"therapist_id", t}, {"treatment_id", tr}, {"office_id", office()}};
    await(db().from(u"therapist_treatment"_qs).insert(link).select().single().execute());
    // The same link a second time breaks the unique constraint. Its name in the message tells
    // which rule was hit.
    e = backendFailure([&] { await(db().from(u"therapist_treatment"_qs).insert(link).select().single().execute()); });
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.code, u"23505"_qs);
    EXPECT_THAT(e.message.toStdString(), HasSubstr("therapist_treatment_therapist_id_treatment_id_office_id_key"));

    // A value of the wrong kind, and a check.
    e = backendFailure([&] { await(db().from(u"therapist"_qs).insert({{"office_id", office()}, {"color", 2.5}}).execute()); });
    // 2.5 can't be read as an integer, so the value fails on its type. The 12 below has the right
    // type and fails on the column's check instead.
    EXPECT_EQ(e.status, 400);
    EXPECT_EQ(e.code, u"22P02"_qs);
    e = backendFailure([&] { await(db().from(u"therapist"_qs).insert({{"office_id", office()}, {"color", 12}}).execute()); });
    EXPECT_EQ(e.code, u"23514"_qs);
    EXPECT_THAT(e.message.toStdString(), HasSubstr("therapist_color_check"));

    // Unknown tables and procedures.
    EXPECT_EQ(backendFailure([&] { await(db().from(u"nope"_qs).select().execute()); }).status, 404);
    e = backendFailure([&] { await(db().rpc(u"nope"_qs)); });
    EXPECT_EQ(e.status, 404);
    EXPECT_EQ(e.code, u"PGRST202"_qs);
    // Without a session the app sees only what anonymous callers may.
    EXPECT_EQ(backendFailure([&] { await(anonClient()->from(u"patient"_qs).select().execute()); }).status, 401);
    // The same anonymous client may read this table, so the 401 above concerns the patient table
    // and not anonymous access as such.
    EXPECT_NO_THROW(await(anonClient()->from(u"app_version"_qs).select(u"platform,download_url"_qs).execute()));
}

TEST_F(QueryBuilderTest, OverlappingAppointmentsAreRefused) {
    const qint64 t = therapist("Kalender"), t2 = therapist("Zweite"), sport = therapist("Sport", "physiotherapist,sport_therapist");
    const qint64 p = patient(), q = patient();
    appointment(t, p, "2032-01-05T09:00:00.000Z", "2032-01-05T09:30:00.000Z");

    // Tries a booking that must be refused and returns the error, so that its wording can be
    // checked.
    auto overlap = [&](qint64 therapistId, std::optional<qint64> patientId, const char* s, const char* e) {
        return backendFailure([&] { appointment(therapistId, patientId, s, e); });
    };
    // Same therapist, other patient: 09:15 falls into the 09:00 to 09:30 booking. The message must
    // not blame the patient.
    auto e = overlap(t, q, "2032-01-05T09:15:00.000Z", "2032-01-05T09:45:00.000Z");
    EXPECT_EQ(e.status, 409);
    EXPECT_EQ(e.code, u"23P01"_qs);
    EXPECT_THAT(e.message.toLower().toStdString(), HasSubstr("overlapping"));
    EXPECT_THAT(e.message.toLower().toStdString(), ::testing::Not(HasSubstr("for patient")));
    // Other therapist, same patient: the clash is now the patient's, and "for patient" in the
    // message is how the two cases can be told apart.
    e = overlap(t2, p, "2032-01-05T09:10:00.000Z", "2032-01-05T09:20:00.000Z");
    EXPECT_THAT(e.message.toLower().toStdString(), HasSubstr("overlapping"));
    EXPECT_THAT(e.message.toLower().toStdString(), HasSubstr("for patient"));
    overlap(t, std::nullopt, "2032-01-05T09:00:00.000Z", "2032-01-05T10:00:00.000Z");  // a blocker clashes too

    // Touching ends, sport therapists, and appointments that no longer block.
    EXPECT_NO_THROW(appointment(t, q, "2032-01-05T09:30:00.000Z", "2032-01-05T10:00:00.000Z"));
    // Two different patients at the same hour with one therapist are accepted here because of the
    // sport therapist role.
    EXPECT_NO_THROW(appointment(sport, p, "2032-01-06T09:00:00.000Z", "2032-01-06T10:00:00.000Z"));
    EXPECT_NO_THROW(appointment(sport, q, "2032-01-06T09:00:00.000Z", "2032-01-06T10:00:00.000Z"));
    // A missed appointment keeps its row but frees the hour, so the next booking with the same
    // therapist and time goes through.
    const Json missed = appointment(t2, q, "2032-01-07T09:00:00.000Z", "2032-01-07T10:00:00.000Z", "didNotShowUp");
    EXPECT_NO_THROW(appointment(t2, p, "2032-01-07T09:00:00.000Z", "2032-01-07T10:00:00.000Z"));
    // A batch that overlaps itself fails as a whole.
    e = backendFailure([&] {
        // The second row starts at 09:30, before the first ends at 10:00. Neither overlaps a
        // stored appointment; they clash with each other within one insert.
        await(db().from(u"appointment"_qs).insert(Json::array({
            {{"office_id", office()}, {"therapist_id", t2}, {"patient_id", q}, {"start", "2032-02-01T09:00:00.000Z"}, {"end", "2032-02-01T10:00:00.000Z"}},
            {{"office_id", office()}, {"therapist_id", t2}, {"patient_id", q}, {"start", "2032-02-01T09:30:00.000Z"}, {"end", "2032-02-01T10:30:00.000Z"}},
        })).execute());
    });
    EXPECT_EQ(e.code, u"23P01"_qs);
    // The lower bound leaves out this therapist's January appointments, so an empty answer means
    // that not even the first row of the batch was kept.
    EXPECT_TRUE(await(db().from(u"appointment"_qs).select().eq(u"therapist_id"_qs, t2).gte(u"start"_qs, "2032-02-01T00:00:00Z").rows()).empty());
    // Moving the missed appointment back to "planned" now clashes.
    e = backendFailure([&] { await(db().from(u"appointment"_qs).update({{"status", "planned"}}).eq(u"id"_qs, missed["id"]).execute()); });
    // The overlap rule also applies when an update changes nothing but the status.
    EXPECT_EQ(e.code, u"23P01"_qs);
}

TEST_F(QueryBuilderTest, ActorHeadersAreRecordedNotTrusted) {
    const qint64 p = patient("Audit");
    // The name has letters outside ASCII, so its UTF-8 bytes travel as Base64 and are decoded
    // again for the log.
    const QByteArray name = QByteArray("Jörg Müller").toBase64();
    await(db().from(u"patient"_qs).update({{"city", "Jena"}}).eq(u"id"_qs, p)
              .header("x-actor-name-b64", name).header("x-actor-role", "receptionist").header("x-actor-source", "questionnaire").execute());
    // The second update sends no name or source, to show that actor headers belong to one request
    // and don't linger on the client.
    await(db().from(u"patient"_qs).update({{"city", "Gera"}}).eq(u"id"_qs, p).header("x-actor-role", "admin").execute());
    // Newest first, with the id deciding between equal times: the change to Gera, the change to
    // Jena, then the insert.
    const Json history = await(db().from(u"audit_log"_qs).select().eq(u"table_name"_qs, "patient").eq(u"record_id"_qs, p).order(u"created_at"_qs, false).order(u"id"_qs, false).rows());
    ASSERT_EQ(history.size(), 3u);
    EXPECT_EQ(history[0]["operation"], "update");
    EXPECT_TRUE(history[0]["source"].is_null());
    EXPECT_EQ(history[0]["changes"]["city"]["old"], "Jena");
    EXPECT_EQ(history[0]["changes"]["city"]["new"], "Gera");
    EXPECT_EQ(history[1]["actor_name"], "Jörg Müller");
    EXPECT_EQ(history[1]["actor_role"], "receptionist");
    EXPECT_EQ(history[1]["source"], "questionnaire");
    // The user id comes from the session, whatever name and role the headers claim.
    EXPECT_EQ(history[1]["user_id"], practice->adminUserId.toStdString());
    EXPECT_EQ(history[2]["operation"], "insert");
    EXPECT_EQ(history[2]["subject_label"], "Audit X");
    // The headers grant nothing: a receptionist account stays a receptionist whatever the role header says.
    auto reception = signedIn(addPracticeUser(office(), u"receptionist"_qs));
    // Reads the receptionist's own profile id, so the refused update below targets a row this
    // account can see.
    const Json own = await(reception->from(u"user_profile"_qs).select(u"id"_qs).eq(u"uuid"_qs, reception->auth().currentSession()->userId().toStdString()).single().rows());
    EXPECT_EQ(backendFailure([&] { await(reception->from(u"user_profile"_qs).update({{"role", "admin"}}).eq(u"id"_qs, own["id"]).header("x-actor-role", "admin").execute()); }).status, 403);
}

TEST_F(QueryBuilderTest, ProceduresAnswerWithTheirJsonKinds) {
    // Without conflict columns the primary key decides, so the row may already exist when the test
    // runs again.
    await(serviceClient()->from(u"plz_geocache"_qs).upsert({{"zip", "80331"}, {"latitude", 48.1372}, {"longitude", 11.5755}}).execute());
    // Spaces around the zip are ignored, and the answer is one text with latitude and longitude. A
    // zip of four digits gives null, not an error.
    EXPECT_EQ(await(db().rpc(u"geocode_zip"_qs, {{"p_zip", " 80331 "}})), "48.1372,11.5755");
    EXPECT_TRUE(await(db().rpc(u"geocode_zip"_qs, {{"p_zip", "8033"}})).is_null());
    const Json added = await(db().rpc(u"seed_accident_insurers"_qs, {{"p_office_id", office()}}));
    EXPECT_TRUE(added.is_number_integer());
    // The first call adds ten entries and the repeat adds none, so the procedure can be called
    // again without creating duplicates.
    EXPECT_EQ(added, 10);
    EXPECT_EQ(await(db().rpc(u"seed_accident_insurers"_qs, {{"p_office_id", office()}})), 0);
    const qint64 a = patient(), b = patient();
    // This procedure returns nothing, which arrives as JSON null.
    EXPECT_TRUE(await(db().rpc(u"merge_patients"_qs, {{"p_source", a}, {"p_target", b}})).is_null());
    EXPECT_EQ(backendFailure([&] { await(db().rpc(u"merge_patients"_qs, {{"p_source", a}, {"p_target", a}})); }).code, u"22023"_qs);
    // Procedures are looked up by name and argument names together, so a wrong argument name gives
    // the same code as an unknown procedure.
    EXPECT_EQ(backendFailure([&] { await(db().rpc(u"geocode_zip"_qs, {{"zip", "80331"}})); }).code, u"PGRST202"_qs);
}

}  // namespace
}  // namespace halvex
