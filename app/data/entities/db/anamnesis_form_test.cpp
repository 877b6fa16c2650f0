#include "data/entities/db/anamnesis_form.h"
#include "core/clock.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
const char* kTwoQuestions =
    R"([{"id": "q1", "label": "Rauchen Sie?", "type": "yesno", "required": true},
        {"id": "q2", "label": "Sport", "type": "select", "required": false, "options": ["ja", "nein"], "group": " Alltag "}])";

std::vector<QString> idsOf(const std::vector<AnamnesisFormField>& fields) {
    std::vector<QString> out;
    for (const auto& f : fields) out.push_back(f.id);
    return out;
}
}  // namespace

TEST(AnamnesisFormTest, ReadsBackendRows) {
    const auto bare = AnamnesisForm::fromJson(Json::parse(R"({"office_id": "3", "name": "Standard"})"));
    EXPECT_EQ(bare.officeId, 3);
    EXPECT_EQ(bare.fields, u"[]"_qs);
    EXPECT_TRUE(bare.showComplaints);
    EXPECT_FALSE(bare.deleted);
    EXPECT_FALSE(bare.defaultForType);

    Json row = Json::parse(R"({"id": 4, "office_id": 3, "name": "Physio", "show_complaints": false,
                              "default_for_type": "physiotherapie"})");
    row["fields"] = Json::parse(kTwoQuestions);
    const auto form = AnamnesisForm::fromJson(row);
    EXPECT_EQ(form.fields, QString::fromStdString(Json::parse(kTwoQuestions).dump()));
    const auto questions = form.fieldList();
    EXPECT_EQ(idsOf(questions), (std::vector<QString>{u"q1"_qs, u"q2"_qs}));
    EXPECT_EQ(questions[1].type, AnamnesisFieldType::select);
    EXPECT_EQ(questions[1].options, (QStringList{u"ja"_qs, u"nein"_qs}));
    EXPECT_EQ(questions[1].group, u"Alltag"_qs);
    EXPECT_TRUE(questions[0].required);
    EXPECT_EQ(AnamnesisForm::fromJson(Json::parse(R"({"office_id": 3, "fields": "kein json"})")).fields,
              u"kein json"_qs);

    const char* typeErrors[] = {R"({"id": "4", "office_id": 3})", R"({"office_id": 3, "show_complaints": 1})",
                                R"({"office_id": 3, "deleted": "false"})"};
    for (const char* r : typeErrors) EXPECT_THROW(AnamnesisForm::fromJson(Json::parse(r)), TypeError) << r;
    EXPECT_THROW(AnamnesisForm::fromJson(Json::parse(R"({"name": "x"})")), FormatError);
    EXPECT_THROW(AnamnesisForm::fromJson(Json::parse(R"({"office_id": "drei"})")), FormatError);
}

TEST(AnamnesisFormTest, DecodesQuestionsSkippingUnreadableOnes) {
    struct Case {
        const char* text;
        std::vector<QString> ids;
    };
    const Case cases[] = {
        {"   ", {}},
        {R"({"id": "q1"})", {}},
        {"kein json", {}},
        {R"([4, {"id": "q1"}])", {u"q1"_qs}},
        // One question with unreadable options is skipped; the others stay.
        {R"([{"id": "q1"}, {"id": "q2", "options": "ja"}, {"id": "q3"}])", {u"q1"_qs, u"q3"_qs}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(idsOf(AnamnesisFormField::decode(QString::fromUtf8(c.text))), c.ids) << c.text;
    EXPECT_THROW(AnamnesisFormField::fromJson(Json::parse(R"({"options": 3})")), TypeError);
}

TEST(AnamnesisFormTest, QuestionRules) {
    const auto info = AnamnesisFormField::fromJson(Json::parse(R"({"type": "info", "required": true, "group": "  "})"));
    EXPECT_FALSE(info.required);
    EXPECT_FALSE(info.group);
    const char* asText[] = {R"({"type": "Select"})", R"({"type": "slider"})", R"({})", R"({"type": 3})"};
    for (const char* q : asText)
        EXPECT_EQ(AnamnesisFormField::fromJson(Json::parse(q)).type, AnamnesisFieldType::text) << q;
    EXPECT_FALSE(AnamnesisFormField::fromJson(Json::parse(R"({"required": "true"})")).required);

    const AnamnesisFormField plain{.id = u"q1"_qs, .label = u"Name"_qs};
    EXPECT_EQ(plain.toJson().dump(), R"({"id":"q1","label":"Name","type":"text","required":false})");
    const AnamnesisFormField full{.id = u"q2"_qs,
                                  .label = u"Sport"_qs,
                                  .type = AnamnesisFieldType::multiselect,
                                  .required = true,
                                  .options = {u"Laufen"_qs},
                                  .group = u"Alltag"_qs};
    EXPECT_EQ(
        full.toJson().dump(),
        R"({"id":"q2","label":"Sport","type":"multiselect","required":true,"options":["Laufen"],"group":"Alltag"})");
    const QString encoded = AnamnesisFormField::encode({plain, full});
    EXPECT_EQ(idsOf(AnamnesisFormField::decode(encoded)), (std::vector<QString>{u"q1"_qs, u"q2"_qs}));
    EXPECT_EQ(AnamnesisFormField::encode({}), u"[]"_qs);
}

TEST(AnamnesisFormTest, WritesFieldsAsJsonAndNeverErasesUnreadableOnes) {
    const Timestamp at = *Timestamp::parseIso(u"2024-03-01T08:15:00Z");
    AnamnesisForm form{.officeId = 3,
                       .name = u"Physio"_qs,
                       .fields = QString::fromUtf8(kTwoQuestions),
                       .createdAt = at,
                       .updatedAt = at};
    const Json out = form.toJson();
    std::vector<std::string> keys;
    for (const auto& [k, v] : out.items()) keys.push_back(k);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "office_id", "name", "fields", "show_complaints",
                                              "default_for_type", "created_at", "updated_at", "deleted"}));
    EXPECT_TRUE(out["fields"].is_array());
    EXPECT_EQ(out["fields"].size(), 2u);
    EXPECT_EQ(out["created_at"], "2024-03-01T08:15:00.000Z");

    form.fields = u"[]"_qs;
    EXPECT_EQ(form.toJson()["fields"], Json::array());
    form.fields = u"null"_qs;
    EXPECT_EQ(form.toJson()["fields"], Json::array());
    form.fields = u"kein json"_qs;
    EXPECT_FALSE(form.toJson().contains("fields"));
    EXPECT_TRUE(form.fieldList().empty());
}

TEST(AnamnesisFormTest, CopyWithRules) {
    const Timestamp created = Timestamp::fromMillis(1000, false);
    const AnamnesisForm form{.id = 4,
                             .officeId = 3,
                             .name = u"A"_qs,
                             .defaultForType = u"sporttherapie"_qs,
                             .createdAt = created,
                             .updatedAt = created};
    const Timestamp now = Timestamp::fromMillis(5000, false);
    const auto renamed = form.copyWith({.name = u"B"_qs}, now);
    EXPECT_EQ(renamed.name, u"B"_qs);
    EXPECT_EQ(renamed.defaultForType, u"sporttherapie"_qs);
    EXPECT_EQ(renamed.updatedAt, now);
    EXPECT_EQ(renamed.createdAt, created);
    EXPECT_EQ(renamed.id, 4);
    const auto cleared = form.copyWith({.defaultForType = std::nullopt}, now);
    EXPECT_FALSE(cleared.defaultForType);
    EXPECT_EQ(cleared.name, u"A"_qs);
    EXPECT_EQ(form.copyWith({.defaultForType = u"heilpraktiker"_qs}, now).defaultForType, u"heilpraktiker"_qs);
}
