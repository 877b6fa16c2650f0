#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/realtime_client.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Everything one channel reported.
struct Recorder {
    std::vector<RealtimeChange> changes;
    std::vector<RealtimeStatus> statuses;
    // The callbacks write into the vectors through this, so a recorder must stay where it was
    // built; a copy would leave them filling the first one. As the last members, the subscriptions
    // are destroyed before the vectors.
    Subscription a, b;
    explicit Recorder(RealtimeChannel* ch) {
        a = ch->changes().listen(nullptr, [this](const RealtimeChange& c) { changes.push_back(c); });
        b = ch->statusChanges().listen(nullptr, [this](const RealtimeStatus& s) { statuses.push_back(s); });
    }
    bool saw(RealtimeStatus s) const { return std::find(statuses.begin(), statuses.end(), s) != statuses.end(); }
};

// Posts an action to the server's test endpoint with the service role, which the endpoint demands.
// The ASSERT leaves only this helper: a refused action marks the test as failed, but the caller
// runs on.
void testHook(const Json& body) {
    auto service = serviceClient();
    HttpRequest r;
    r.method = "POST";
    r.path = u"/realtime/v1/api/test"_qs;
    r.headers = {{"Content-Type", "application/json"}};
    r.body = QByteArray::fromStdString(body.dump());
    const HttpResponse answer = await(service->send(r));
    ASSERT_EQ(answer.status, 200) << answer.body.toStdString();
}

// Every scenario runs under both serializers of the socket.
class RealtimeTest : public TwoPracticesTest<RealtimeTest, ::testing::TestWithParam<RealtimeSerializer>> {
public:
    static constexpr const char* kPractices = "Praxis Echtzeit";

protected:
    static void SetUpTestSuite() {
        TwoPracticesTest<RealtimeTest, ::testing::TestWithParam<RealtimeSerializer>>::SetUpTestSuite();
        receptionA = new TestClient(signedIn(addPracticeUser(a->officeId, u"receptionist"_qs)));
    }
    static void TearDownTestSuite() {
        delete receptionA;
        TwoPracticesTest<RealtimeTest, ::testing::TestWithParam<RealtimeSerializer>>::TearDownTestSuite();
    }
    void TearDown() override { testHook({{"action", "joins"}, {"mode", "normal"}}); }

    // Returns the single stored row as REST renders it, with its id, so that a test can compare it
    // whole with an event's record.
    static Json insertRoom(TestClient* c, qint64 office, const std::string& name) {
        return await((*c)->from(u"room"_qs).insert({{"office_id", office}, {"name", name}}).select().single().rows());
    }
    // Counts from the statuses already there, so it serves a rejoin too: with Subscribed and
    // ChannelError recorded, before is 2 and the wait ends at the third status, not at an old one.
    static void subscribed(RealtimeChannel* ch, const Recorder& r) {
        const size_t before = r.statuses.size();
        ch->subscribe();
        ASSERT_TRUE(spinUntil([&] { return r.statuses.size() > before; }, 10000));
        ASSERT_EQ(r.statuses.back(), RealtimeStatus::Subscribed);
    }

    static inline TestClient* receptionA = nullptr;
};

TEST_P(RealtimeTest, ChangesThroughRestReachASubscriberOfThePracticeAsOneEventEach) {
    RealtimeClient rt(**receptionA);
    rt.setSerializer(GetParam());
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    EXPECT_EQ(ch->topic(), u"realtime:public:room"_qs);
    Recorder rec(ch);
    subscribed(ch, rec);

    const Json inserted = insertRoom(adminA, a->officeId, "Raum Echtzeit");
    // Waiting after each write ties an event to its write: index 0 is the insert, 1 the update, 2
    // the delete.
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() >= 1; }));
    const Json updated = await((*adminA)->from(u"room"_qs).update({{"name", "Raum umbenannt"}}).eq(u"id"_qs, inserted["id"]).select().single().rows());
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() >= 2; }));
    await(serviceClient()->from(u"room"_qs).remove().eq(u"id"_qs, inserted["id"]).execute());
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() >= 3; }));
    // Leaves time for a surplus event, which would otherwise arrive after the count was checked.
    spinFor(200);

    ASSERT_EQ(rec.changes.size(), 3u);
    EXPECT_EQ(rec.changes[0].table, u"room"_qs);
    EXPECT_EQ(rec.changes[0].type, u"INSERT"_qs);
    // Rendered exactly as the REST answer (the echo filter compares id and updated_at).
    EXPECT_EQ(rec.changes[0].record, inserted);
    EXPECT_TRUE(rec.changes[0].oldRecord.empty());
    EXPECT_FALSE(rec.changes[0].commitTimestamp.isEmpty());
    EXPECT_EQ(rec.changes[1].type, u"UPDATE"_qs);
    EXPECT_EQ(rec.changes[1].record, updated);
    EXPECT_EQ(rec.changes[2].type, u"DELETE"_qs);
    EXPECT_TRUE(rec.changes[2].record.empty());
    EXPECT_EQ(rec.changes[2].oldRecord["id"], inserted["id"]);

    ch->unsubscribe();
    // No spinning in between: Closed is reported before unsubscribe() returns.
    EXPECT_EQ(rec.statuses.back(), RealtimeStatus::Closed);
}

TEST_P(RealtimeTest, ASubscriberOfAnotherPracticeNeverReceivesItsChanges) {
    RealtimeClient rt(**adminB);
    rt.setSerializer(GetParam());
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    Recorder rec(ch);
    subscribed(ch, rec);

    const Json room = insertRoom(adminA, a->officeId, "Raum nur A");
    await((*adminA)->from(u"room"_qs).update({{"name", "Raum nur A 2"}}).eq(u"id"_qs, room["id"]).execute());
    await(serviceClient()->from(u"room"_qs).remove().eq(u"id"_qs, room["id"]).execute());
    const Json office = await((*adminA)->from(u"office"_qs).update({{"name", "Praxis Echtzeit A"}}).eq(u"id"_qs, a->officeId).select().single().rows());
    // A change of B itself, after A's, marks the end: events arrive in commit order.
    const Json marker = insertRoom(adminB, b->officeId, "Raum B");
    ASSERT_TRUE(spinUntil([&] { return !rec.changes.empty(); }));
    spinFor(200);
    // A's insert, update and delete of its room were committed before the marker, so a leak of one
    // would make this 2 or more.
    ASSERT_EQ(rec.changes.size(), 1u);
    EXPECT_EQ(rec.changes[0].record, marker);
}

TEST_P(RealtimeTest, ADroppedSocketIsReportedToTheChannelsListenersAndTheChannelRejoins) {
    RealtimeClient rt(**adminA);
    rt.setSerializer(GetParam());
    std::vector<bool> connection;
    auto sub = rt.connectionChanges().listen(nullptr, [&](const bool& up) { connection.push_back(up); });
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    Recorder rec(ch);
    subscribed(ch, rec);

    testHook({{"action", "drop_sockets"}});
    ASSERT_TRUE(spinUntil([&] { return rec.statuses.size() >= 2; }));
    EXPECT_EQ(rec.statuses.back(), RealtimeStatus::ChannelError);
    // Compares the whole list, so a reconnect made by the client itself up to here would show as a
    // second true.
    EXPECT_EQ(connection, (std::vector<bool>{true, false}));
    EXPECT_FALSE(ch->isJoined());

    // The supervisor's rejoin: the socket reopens and the channel receives again.
    subscribed(ch, rec);
    const Json room = insertRoom(adminA, a->officeId, "Raum nach Abbruch");
    ASSERT_TRUE(spinUntil([&] { return !rec.changes.empty() && rec.changes.back().record == room; }));
}

TEST_P(RealtimeTest, RefusedAndUnansweredJoinsAreReported) {
    RealtimeClient rt(**adminA);
    rt.setSerializer(GetParam());
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    Recorder rec(ch);

    testHook({{"action", "joins"}, {"mode", "refuse"}});
    ch->subscribe();
    ASSERT_TRUE(spinUntil([&] { return !rec.statuses.empty(); }));
    EXPECT_EQ(rec.statuses.back(), RealtimeStatus::ChannelError);

    testHook({{"action", "joins"}, {"mode", "delay"}, {"delay_ms", 60000}});  // held past the time-out
    // The server holds its answer for 60000 ms and the client gives up after 300, so the time-out
    // decides the outcome.
    rt.setJoinTimeoutMs(300);
    ch->subscribe();
    ASSERT_TRUE(spinUntil([&] { return rec.statuses.size() >= 2; }));
    EXPECT_EQ(rec.statuses.back(), RealtimeStatus::TimedOut);

    // A join of an unknown table is an error of the channel.
    testHook({{"action", "joins"}, {"mode", "normal"}});
    // Raised again, or a slow answer to the next join could be reported as TimedOut instead of
    // ChannelError.
    rt.setJoinTimeoutMs(10000);
    RealtimeChannel* unknown = rt.tableChannel(u"no_such_table"_qs);
    Recorder unknownRec(unknown);
    unknown->subscribe();
    ASSERT_TRUE(spinUntil([&] { return !unknownRec.statuses.empty(); }));
    EXPECT_EQ(unknownRec.statuses.back(), RealtimeStatus::ChannelError);
}

TEST_P(RealtimeTest, AnsweredHeartbeatsKeepTheSocketOpen) {
    RealtimeClient rt(**adminA);
    rt.setSerializer(GetParam());
    // Long enough that a loaded machine answers within one beat; several beats still pass.
    rt.setHeartbeatIntervalMs(150);
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    Recorder rec(ch);
    subscribed(ch, rec);
    // An unanswered heartbeat would abort the socket at the next beat.
    spinFor(1000);
    EXPECT_TRUE(rt.isConnected());
    // About six beats of 150 fall into the wait of 1000. isConnected() alone would miss a drop
    // followed by a rejoin; the extra statuses would show it here.
    EXPECT_EQ(rec.statuses, std::vector<RealtimeStatus>{RealtimeStatus::Subscribed});
}

TEST_P(RealtimeTest, TestHooksNeedTheServiceRole) {
    HttpRequest r;
    r.method = "POST";
    r.path = u"/realtime/v1/api/test"_qs;
    r.body = R"({"action":"drop_sockets"})";
    EXPECT_EQ(await((*adminA)->send(r)).status, 403);
}

TEST_P(RealtimeTest, AThousandInsertsOfOneTransactionArriveCompleteAndInCommitOrder) {
    RealtimeClient rt(**adminB);
    rt.setSerializer(GetParam());
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    Recorder rec(ch);
    subscribed(ch, rec);

    Json rows = Json::array();
    for (int i = 0; i < 1000; ++i) rows.push_back({{"office_id", b->officeId}, {"name", "Serie " + std::to_string(i)}});
    const Json inserted = await((*adminB)->from(u"room"_qs).insert(rows).select().rows());
    ASSERT_EQ(inserted.size(), 1000u);
    ASSERT_TRUE(spinUntil([&] { return rec.changes.size() >= 1000; }, 30000)) << rec.changes.size();
    spinFor(200);
    ASSERT_EQ(rec.changes.size(), 1000u);
    for (size_t i = 0; i < 1000; ++i) {
        EXPECT_EQ(rec.changes[i].type, u"INSERT"_qs);
        // Stops at the first mismatch: one event out of place can shift those after it and would
        // otherwise be reported up to 1000 times.
        ASSERT_EQ(rec.changes[i].record, inserted[i]) << i;
    }
}

TEST_P(RealtimeTest, TheSessionsTokenFollowsItAndSigningOutEndsThePracticesFeed) {
    // A session of its own, since the test signs it out; adminA is shared by the suite and still
    // has to write afterwards.
    TestClient user = signedIn(a->adminEmail);
    RealtimeClient rt(*user);
    rt.setSerializer(GetParam());
    EXPECT_EQ(rt.accessToken(), user->auth().currentSession()->accessToken);
    RealtimeChannel* ch = rt.tableChannel(u"room"_qs);
    Recorder rec(ch);
    subscribed(ch, rec);

    await(user->auth().refreshSession());
    // The client picks up the renewed token from the session; nothing is called on rt.
    EXPECT_EQ(rt.accessToken(), user->auth().currentSession()->accessToken);
    const Json first = insertRoom(adminA, a->officeId, "Raum nach Erneuerung");
    ASSERT_TRUE(spinUntil([&] { return !rec.changes.empty(); }));
    EXPECT_EQ(rec.changes.back().record, first);

    await(user->auth().signOut(SignOutScope::Local));
    // Signing out puts the publishable key in place of the session's token, so the channel no
    // longer speaks for a member of the practice.
    EXPECT_EQ(rt.accessToken(), StandIn::instance().publishableKey());
    spinFor(200);
    insertRoom(adminA, a->officeId, "Raum nach Abmeldung");
    spinFor(500);
    EXPECT_EQ(rec.changes.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Serializers, RealtimeTest, ::testing::Values(RealtimeSerializer::v1, RealtimeSerializer::v2),
                         [](const ::testing::TestParamInfo<RealtimeSerializer>& info) {
                             // Names the variants vsn1 and vsn2 in place of GoogleTest's running
                             // index; such a name may hold only letters, digits and underscores.
                             return info.param == RealtimeSerializer::v2 ? std::string("vsn2") : std::string("vsn1");
                         });

}  // namespace
}  // namespace halvex
