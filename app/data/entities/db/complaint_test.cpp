#include "data/entities/db/complaint.h"
#include "core/clock.h"
#include "core/errors.h"
#include "data/crypto/field_crypto.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
Json strokes(const char* json) { return Json{{"strokes", Json::parse(json)}, {"version", 2}}; }
const std::optional<QPointF> kSep;
Json row(const char* change) {
    Json r = Json::parse(R"({"id": 1, "patient_id": 7, "office_id": 2, "created_at": "2024-03-01T08:15:00Z"})");
    r.update(Json::parse(change));
    return r;
}
}  // namespace

TEST(ComplaintTest, NormalizesStrokesIntoPoints) {
    struct Case {
        Json data;
        BodyPoints points;
    };
    const Case cases[] = {
        {strokes(R"([[{"x": 0.1, "y": 0.2}, {"x": 0.3, "y": 0.4}], [{"x": 1, "y": 0}]])"),
         {QPointF(0.1, 0.2), QPointF(0.3, 0.4), kSep, QPointF(1.0, 0.0)}},
        {strokes(R"([[]])"), {}},
        {strokes(R"([[], [{"x": 0.5, "y": 0.5}]])"), {kSep, QPointF(0.5, 0.5)}},
        {strokes(R"([[{"x": 0.5, "y": 0.5}], []])"), {QPointF(0.5, 0.5), kSep}},
        {strokes(R"([[{"x": "0.5", "y": 0.5}, {"x": 0.2, "y": 0.3}, 4]])"), {QPointF(0.2, 0.3)}},
        {strokes(R"([{"x": 0.5, "y": 0.5}, [{"x": 2, "y": -1}]])"), {QPointF(2, -1)}},
        {Json::object(), {}},
        {Json{{"strokes", Json::object()}}, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(toNormalizedPoints(c.data), c.points) << c.data.dump();
        const Complaint complaint{.data = c.data};
        EXPECT_EQ(complaint.toNormalizedPoints(), c.points);
        EXPECT_EQ(complaint.toPainArea().toNormalizedPoints(), c.points);
    }
}

TEST(ComplaintTest, ReadsLenientValues) {
    const auto c =
        Complaint::fromJson(row(R"({"id": "12", "pain_level": "x", "pain_character": "[\"stechend\", \"dumpf\"]",
                                              "is_completed": "true", "operated": 1, "deleted": 1, "description": 5})"));
    EXPECT_EQ(c.id, 12);
    EXPECT_FALSE(c.painLevel);
    EXPECT_EQ(c.painCharacter, (QStringList{u"stechend"_qs, u"dumpf"_qs}));
    EXPECT_FALSE(c.isCompleted);
    EXPECT_TRUE(c.operated);
    EXPECT_TRUE(c.deleted);
    EXPECT_EQ(c.description, u"5"_qs);
    EXPECT_EQ(c.createdAt, Timestamp::parseIso(u"2024-03-01T08:15:00Z")->toLocal());
    EXPECT_FALSE(c.updatedAt);
    EXPECT_EQ(c.data, Json::object());

    const std::pair<const char*, QStringList> lists[] = {
        {R"({"pain_character": ""})", {}},
        {R"({"pain_character": "kein json"})", {}},
        {R"({"pain_character": [1, 2]})", {u"1"_qs, u"2"_qs}},
        {R"({"pain_character": "{\"a\": 1}"})", {}},
        {R"({"pain_character": 3})", {}},
    };
    for (const auto& [change, list] : lists) EXPECT_EQ(Complaint::fromJson(row(change)).painCharacter, list) << change;

    const std::pair<const char*, Json> maps[] = {
        {R"({"data": "{\"strokes\": []}"})", Json{{"strokes", Json::array()}}},
        {R"({"data": "[1]"})", Json::object()},
        {R"({"data": "kaputt"})", Json::object()},
        {R"({"data": [1]})", Json::object()},
    };
    for (const auto& [change, map] : maps) EXPECT_EQ(Complaint::fromJson(row(change)).data, map) << change;
}

TEST(ComplaintTest, DatesFallBackToNowAndIdsMustParse) {
    const ScopedFixedClock clock(Timestamp::fromMillis(1710000000000, false));
    const auto c = Complaint::fromJson(row(R"({"created_at": "gestern", "updated_at": "bald"})"));
    EXPECT_EQ(c.createdAt, Clock::now());
    EXPECT_EQ(c.updatedAt, Clock::now());
    EXPECT_EQ(Complaint::fromJson(row(R"({"updated_at": null})")).updatedAt, std::nullopt);
    EXPECT_EQ(Complaint::fromJson(row(R"({"patient_id": "7"})")).patientId, 7);

    Json noPatient = row("{}");
    noPatient.erase("patient_id");
    EXPECT_THROW(Complaint::fromJson(noPatient), FormatError);
    EXPECT_THROW(Complaint::fromJson(row(R"({"office_id": "zwei"})")), FormatError);
    EXPECT_THROW(Complaint::fromJson(row(R"({"description": "enc1:kaputt"})")), FormatError);
}

TEST(ComplaintTest, WritesAnEncipheredRowThatReadsBack) {
    const Complaint c{.patientId = 7,
                      .officeId = 2,
                      .description = u"Rückenschmerzen"_qs,
                      .complaintDuration = u"3 Wochen"_qs,
                      .painLevel = 6,
                      .painCharacter = {u"stechend"_qs},
                      .data = strokes(R"([[{"x": 0.5, "y": 0.25}]])"),
                      .createdAt = Timestamp::parseIso(u"2024-03-01T09:15:00+01:00")->toLocal()};
    const Json out = c.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "patient_id", "office_id", "description", "complaint_duration",
                                              "pain_level", "pain_character", "data", "is_completed", "operated",
                                              "created_at", "deleted"}));
    EXPECT_TRUE(out["id"].is_null());
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["description"]));
    EXPECT_TRUE(FieldCrypto::isEncrypted(out["data"]));
    EXPECT_EQ(out["complaint_duration"], "3 Wochen");
    EXPECT_EQ(out["created_at"], "2024-03-01T08:15:00.000Z");

    const Complaint back = Complaint::fromJson(out);
    EXPECT_EQ(back.description, c.description);
    EXPECT_EQ(back.painCharacter, c.painCharacter);
    EXPECT_EQ(back.data, c.data);
    EXPECT_EQ(back.createdAt, c.createdAt);

    Complaint updated = c;
    updated.updatedAt = c.createdAt;
    EXPECT_EQ(updated.toJson()["updated_at"], "2024-03-01T08:15:00.000Z");

    const Json pain = c.toPainArea().toJson();
    EXPECT_EQ(pain.size(), 5u);
    EXPECT_TRUE(FieldCrypto::isEncrypted(pain["data"]));
}

TEST(ComplaintEntryTest, CopyWithReplacesOnlyGivenValues) {
    const ComplaintEntry fresh;
    EXPECT_EQ(fresh.painLevel, 5);
    EXPECT_TRUE(fresh.bodyPoints.empty());
    const ComplaintEntry e =
        fresh.copyWith({.complaintDuration = u"seit Mai"_qs, .painCharacter = std::set<QString>{u"dumpf"_qs}});
    EXPECT_EQ(e.complaintDuration, u"seit Mai"_qs);
    EXPECT_EQ(e.painCharacter, std::set<QString>{u"dumpf"_qs});
    EXPECT_EQ(e.painLevel, 5);
    const ComplaintEntry same = e.copyWith({});
    EXPECT_EQ(same.complaintDuration, e.complaintDuration);
    EXPECT_EQ(same.painCharacter, e.painCharacter);
    EXPECT_EQ(same.operated, e.operated);
}
