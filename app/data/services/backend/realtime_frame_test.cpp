/*
 * Checks the frame codec against literal wire text in both serializers, then feeds it broken input
 * that must give no frame, and finally checks that change payloads of the wrong shape lose only
 * the fields that cannot be read.
 */
#include "data/services/backend/realtime_frame.h"

#include <gtest/gtest.h>

#include <string>

namespace halvex {
namespace {

using Json = nlohmann::ordered_json;

TEST(RealtimeFrameTest, BothSerializersEncodeAndDecodeTheSameMessage) {
    const RealtimeFrame frame{.joinRef = "1",
                              .ref = "2",
                              .topic = "realtime:public:room",
                              .event = "phx_join",
                              .payload = Json{{"access_token", "t"}}};
    // The text is compared exactly, key order included; this works because ordered_json keeps keys
    // in the order they were inserted.
    EXPECT_EQ(encodeRealtimeFrame(frame, RealtimeSerializer::v2),
              R"(["1","2","realtime:public:room","phx_join",{"access_token":"t"}])");
    EXPECT_EQ(
        encodeRealtimeFrame(frame, RealtimeSerializer::v1),
        R"({"topic":"realtime:public:room","event":"phx_join","payload":{"access_token":"t"},"ref":"2","join_ref":"1"})");
    for (const auto s : {RealtimeSerializer::v1, RealtimeSerializer::v2}) {
        // Going through both directions shows that the refs keep their string type and that no
        // field changes place.
        const auto back = decodeRealtimeFrame(encodeRealtimeFrame(frame, s), s);
        ASSERT_TRUE(back);
        EXPECT_EQ(back->joinRef, frame.joinRef);
        EXPECT_EQ(back->ref, frame.ref);
        EXPECT_EQ(back->topic, frame.topic);
        EXPECT_EQ(back->event, frame.event);
        EXPECT_EQ(back->payload, frame.payload);
    }
    EXPECT_EQ(realtimeSerializerOf(""), RealtimeSerializer::v1);
    EXPECT_EQ(realtimeSerializerOf("2.0.0"), RealtimeSerializer::v2);
    EXPECT_FALSE(realtimeSerializerOf("3.0.0"));
}

TEST(RealtimeFrameTest, MalformedHostileAndForeignFramesAreDropped) {
    // 500,000 levels take 1,000,000 bytes, well below the 16 MiB limit, so these frames must be
    // refused for their depth and not their size.
    const std::string deep = std::string(500000, '[') + std::string(500000, ']');
    // The deep value sits in the ref, which may be of any type, so the outer shape gives no reason
    // to refuse it. The other rows cover each form read with the other serializer, a missing
    // element, a topic or event that is a number, a byte that is invalid in UTF-8, and an object
    // cut off before its end.
    const struct {
        RealtimeSerializer serializer;
        std::string text;
    } dropped[] = {
        {RealtimeSerializer::v1, R"({"topic":"phoenix","event":"heartbeat","payload":{},"ref":)" + deep + "}"},
        {RealtimeSerializer::v2, R"(["1",)" + deep + R"(,"t","e",{}])"},
        {RealtimeSerializer::v1, R"(["1","2","t","e",{}])"},
        {RealtimeSerializer::v2, R"({"topic":"t","event":"e"})"},
        {RealtimeSerializer::v2, R"(["1","2","t","e"])"},
        {RealtimeSerializer::v2, R"(["1","2",5,"e",{}])"},
        {RealtimeSerializer::v1, R"({"topic":"t","event":7})"},
        {RealtimeSerializer::v1, "{\"topic\":\"t\",\"event\":\"\xff\"}"},
        {RealtimeSerializer::v1, R"({"topic":"t")"},
    };
    // The failure message is cut to 60 characters, as the deep texts would otherwise print a
    // million.
    for (const auto& c : dropped) EXPECT_FALSE(decodeRealtimeFrame(c.text, c.serializer)) << c.text.substr(0, 60);
    // Well formed with five elements, but 18 + 100 + 2 = 120 bytes long, so only the limit of 64
    // can reject it.
    EXPECT_FALSE(
        decodeRealtimeFrame(R"(["1","2","t","e",")" + std::string(100, 'x') + R"("])", RealtimeSerializer::v2, 64));
}

TEST(RealtimeFrameTest, AChangeOfTheWrongShapeReadsAsEmpty) {
    // Good and bad fields are mixed on purpose: the array in old_record and the numeric timestamp
    // read as empty without costing the table, type or record beside them.
    const RealtimeChange c = realtimeChangeOf(Json::parse(
        R"({"data":{"table":"room","type":"UPDATE","record":{"id":1},"old_record":[1],"commit_timestamp":5}})"));
    EXPECT_EQ(c.table, u"room");
    EXPECT_EQ(c.type, u"UPDATE");
    EXPECT_EQ(c.record, Json({{"id", 1}}));
    EXPECT_TRUE(c.oldRecord.empty());
    EXPECT_TRUE(c.commitTimestamp.isEmpty());
    // The shape breaks at a different depth each time: the payload itself, its data, or the table
    // name inside data.
    for (const char* payload : {R"([])", R"({"data":[]})", R"("x")", R"({"data":{"table":["room"]}})"})
        EXPECT_TRUE(realtimeChangeOf(Json::parse(payload)).table.isEmpty()) << payload;
}

}  // namespace
}  // namespace halvex
