/*
 * Checks parseResponse on hand-built JSON; the method is static, so neither a client nor a backend
 * is needed. The first test feeds one entry at a time and compares the resulting field, the second
 * covers what spans several entries: the numbering and the answers that give none.
 */
#include "data/services/anamnesis/anamnesis_form_import_helper.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

QString idAt(int n) { return u"id"_qs + QString::number(n); }

TEST(AnamnesisFormImportParse, EntriesBecomeFieldsByTheAnswersRules) {
    // `entry` is sent as the only element of "fields"; the members after it are the expected
    // field.
    struct Case {
        const char* name;
        Json entry;
        AnamnesisFieldType type;
        QStringList options;
        bool required;
        std::optional<QString> group;
    };
    // A choice needs at least one option that is not blank, else it falls back to text. The
    // fallback for an unknown type changes the type alone: "Checkbox" keeps required as true. The
    // option 2 is a JSON number and comes out as the text "2".
    const std::vector<Case> cases = {
        {"a choice without options becomes text", Json{{"label", "Q"}, {"type", "select"}}, AnamnesisFieldType::text, {}, false, {}},
        {"a choice of blank options becomes text", Json{{"label", "Q"}, {"type", "multiselect"}, {"options", {" ", ""}}},
         AnamnesisFieldType::text, {}, false, {}},
        {"yes/no keeps no options", Json{{"label", "Q"}, {"type", "yesno"}, {"options", {"Ja", "Nein"}}},
         AnamnesisFieldType::yesno, {}, false, {}},
        {"info is never required", Json{{"label", "Q"}, {"type", "info"}, {"required", true}}, AnamnesisFieldType::info, {}, false, {}},
        {"an unknown type is text", Json{{"label", "Q"}, {"type", "Checkbox"}, {"required", true}}, AnamnesisFieldType::text, {}, true, {}},
        {"the type compares exactly", Json{{"label", "Q"}, {"type", "YesNo"}}, AnamnesisFieldType::text, {}, false, {}},
        {"required must be true itself", Json{{"label", "Q"}, {"type", "date"}, {"required", "true"}}, AnamnesisFieldType::date, {}, false, {}},
        {"a blank group is none", Json{{"label", "Q"}, {"group", "   "}}, AnamnesisFieldType::text, {}, false, {}},
        {"a group is trimmed", Json{{"label", "Q"}, {"group", " Sport "}}, AnamnesisFieldType::text, {}, false, u"Sport"_qs},
        {"options are trimmed texts", Json{{"label", "Q"}, {"type", "select"}, {"options", {" A ", 2}}},
         AnamnesisFieldType::select, {u"A"_qs, u"2"_qs}, false, {}},
    };
    for (const Case& c : cases) {
        const auto result = AnamnesisFormImportHelper::parseResponse(Json{{"fields", Json::array({c.entry})}}, idAt);
        ASSERT_TRUE(result) << c.name;
        ASSERT_EQ(result->fields.size(), 1u) << c.name;
        const AnamnesisFormField& f = result->fields[0];
        EXPECT_EQ(f.type, c.type) << c.name;
        EXPECT_EQ(f.options, c.options) << c.name;
        EXPECT_EQ(f.required, c.required) << c.name;
        EXPECT_EQ(f.group, c.group) << c.name;
        // Each answer has one accepted entry, so its position is 0.
        EXPECT_EQ(f.id, u"id0"_qs) << c.name;
    }
}

TEST(AnamnesisFormImportParse, PositionsCountOnlyAcceptedFieldsAndBadAnswersGiveNone) {
    // Of the five entries only the third and the fifth have a usable label. They get the positions
    // 0 and 1, not 2 and 4, so rejected entries leave no gaps in the ids.
    const Json answer = {{"fields", Json::array({"Text", Json{{"label", ""}}, Json{{"label", "Eins"}}, Json{{"type", "text"}},
                                                 Json{{"label", "Zwei"}}})}};
    const auto result = AnamnesisFormImportHelper::parseResponse(answer, idAt);
    ASSERT_TRUE(result);
    ASSERT_EQ(result->fields.size(), 2u);
    EXPECT_EQ(result->fields[0].id, u"id0"_qs);
    EXPECT_EQ(result->fields[1].id, u"id1"_qs);
    EXPECT_EQ(result->fields[1].label, u"Zwei"_qs);
    EXPECT_TRUE(result->skipped.isEmpty());

    // In turn: no object, no "fields", "fields" as an object, and a valid "fields" beside a
    // "skipped" that is a text. The last one shows that a wrong "skipped" spoils the whole answer,
    // while an absent one does not.
    for (const Json& bad : {Json::array(), Json{{"skipped", Json::array()}}, Json{{"fields", Json::object()}},
                            Json{{"fields", Json::array()}, {"skipped", "Name"}}})
        EXPECT_FALSE(AnamnesisFormImportHelper::parseResponse(bad, idAt)) << bad.dump();
}

}  // namespace
}  // namespace halvex
