// The stand-in's upsert through the platform's own JavaScript REST client (backend/tests/js, run by node):
// the client's requests (Prefer tokens, the quoted columns list, on_conflict) find the row they meet.
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "js_steps.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <QUuid>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Runs the steps through upsert.mjs as the signed-in user; the answers of the steps, in order.
Json runSteps(TestClient& user, const Json& steps) {
    return runJsSteps(u"upsert.mjs"_qs, {StandIn::instance().url() + u"/rest/v1"_qs, StandIn::instance().publishableKey(),
                                         user->auth().currentSession()->accessToken},
                      steps);
}

TEST(PostgrestJsITest, TheOfficialClientsUpsertUpdatesTheRowItMeets) {
    const Practice a = createPractice(u"Praxis JS A"_qs);
    const Practice b = createPractice(u"Praxis JS B"_qs);
    TestClient userA = signedIn(a.adminEmail);
    TestClient userB = signedIn(b.adminEmail);
    auto key = [] { return QUuid::createUuid().toString(QUuid::Id128).left(32).toStdString(); };
    const std::string k1 = key(), k2 = key(), k3 = key();
    auto device = [&](const std::string& k, Json extra = Json::object()) {
        Json row = {{"office_id", a.officeId}, {"user_uuid", a.adminUserId.toStdString()}, {"device_key", k}};
        row.update(extra);
        return row;
    };
    const Json onPair = {{"onConflict", "device_key,office_id"}};
    const Json steps = Json::array({
        // 0, 1: a heartbeat inserts the row, the next one updates it.
        {{"table", "office_device"}, {"values", device(k1, {{"device_name", "PC-1"}, {"last_seen_at", "2030-01-01T10:00:00Z"}})},
         {"options", onPair}, {"select", true}, {"single", true}},
        {{"table", "office_device"},
         {"values", device(k1, {{"device_name", "PC-2"}, {"last_seen_at", "2030-01-02T10:00:00Z"}, {"sign_out_at", nullptr}})},
         {"options", onPair}, {"select", true}, {"single", true}},
        // 2: an array with a key missing in one row: null by default.
        {{"table", "office_device"}, {"values", Json::array({device(k1, {{"device_name", "PC-3"}}), device(k2)})},
         {"options", onPair}, {"select", true}},
        // 3: the column default when defaultToNull is false.
        {{"table", "office_device"}, {"values", Json::array({device(k3), device(key(), {{"device_name", "X"}})})},
         {"options", {{"onConflict", "device_key,office_id"}, {"defaultToNull", false}}}},
        // 4: ignoring duplicates leaves the row.
        {{"table", "office_device"}, {"values", device(k1, {{"device_name", "ignoriert"}})},
         {"options", {{"onConflict", "device_key,office_id"}, {"ignoreDuplicates", true}}}, {"select", true}},
    });
    const Json answers = runSteps(userA, steps);
    ASSERT_EQ(answers.size(), steps.size());
    for (const Json& answer : answers) EXPECT_TRUE(answer["error"].is_null()) << answer.dump();

    EXPECT_EQ(answers[0]["status"], 201);
    EXPECT_EQ(answers[1]["status"], 200);
    EXPECT_EQ(answers[1]["data"]["id"], answers[0]["data"]["id"]);
    EXPECT_EQ(answers[1]["data"]["device_name"], "PC-2");
    EXPECT_EQ(answers[1]["data"]["last_seen_at"], "2030-01-02T10:00:00+00:00");
    EXPECT_EQ(answers[2]["status"], 201);
    EXPECT_EQ(answers[4]["data"], Json::array());

    auto service = serviceClient();
    auto stored = [&](const std::string& k) {
        return await(service->from(u"office_device"_qs).select().eq(u"device_key"_qs, k).maybeSingle().rows());
    };
    EXPECT_EQ(stored(k1)["device_name"], "PC-3");
    EXPECT_EQ(stored(k1)["last_seen_at"], "2030-01-02T10:00:00+00:00") << "a column no row names stays";
    EXPECT_TRUE(stored(k2)["device_name"].is_null());
    EXPECT_EQ(stored(k3)["device_name"], "");

    // Another practice's user writing practice A's row: refused as the platform refuses it.
    Json foreign = device(k1, {{"user_uuid", b.adminUserId.toStdString()}, {"device_name", "fremd"}});
    const Json refused = runSteps(userB, Json::array({{{"table", "office_device"}, {"values", foreign}, {"options", onPair}}}));
    ASSERT_EQ(refused.size(), 1u);
    EXPECT_EQ(refused[0]["status"], 403);
    EXPECT_EQ(refused[0]["error"]["code"], "42501");
    EXPECT_EQ(stored(k1)["device_name"], "PC-3");
}

}  // namespace
}  // namespace halvex
