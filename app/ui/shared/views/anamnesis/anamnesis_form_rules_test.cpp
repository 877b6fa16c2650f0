#include "ui/shared/views/anamnesis/anamnesis_form_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace anamnesis_form;

AnamnesisFormField field(const char* id, AnamnesisFieldType type, bool required = true,
                         std::optional<QString> group = std::nullopt) {
    return AnamnesisFormField{.id = QString::fromLatin1(id), .label = u"Frage"_qs, .type = type, .required = required,
                              .options = {}, .group = group};
}

TEST(AnamnesisFormRules, RunsFollowNeighbouringGroupsAndAreTitledByPosition) {
    const std::vector<AnamnesisFormField> fields = {
        field("a1", AnamnesisFieldType::text, false, u"A"_qs), field("a2", AnamnesisFieldType::text, false, u"A"_qs),
        field("n", AnamnesisFieldType::text, false), field("b", AnamnesisFieldType::text, false, u"B"_qs),
        field("a3", AnamnesisFieldType::text, false, u"A"_qs)};
    const auto runs = groupIntoSections(fields);
    QStringList titles;
    for (int i = 0; i < int(runs.size()); ++i) titles << runTitle(runs[i], i, u"Bogen"_qs);
    EXPECT_EQ(titles, (QStringList{u"A"_qs, u"Weitere Fragen"_qs, u"B"_qs, u"A"_qs}));
    EXPECT_EQ(runs[0].fields.size(), 2u);

    const std::vector<AnamnesisFormField> plain = {field("x", AnamnesisFieldType::text), field("y", AnamnesisFieldType::date)};
    ASSERT_EQ(groupIntoSections(plain).size(), 1u);
    EXPECT_EQ(runTitle(groupIntoSections(plain)[0], 0, u"   "_qs), u"Anamnese"_qs);
    EXPECT_EQ(runTitle(groupIntoSections(plain)[0], 0, u" Erstbefund "_qs), u" Erstbefund "_qs);
}

TEST(AnamnesisFormRules, RequiredFieldsAreOpenByTheirKindsAnswer) {
    const std::vector<AnamnesisFormField> fields = {
        field("t", AnamnesisFieldType::text),        field("ta", AnamnesisFieldType::textarea),
        field("n", AnamnesisFieldType::number),      field("yn", AnamnesisFieldType::yesno),
        field("s", AnamnesisFieldType::select),      field("m", AnamnesisFieldType::multiselect),
        field("d", AnamnesisFieldType::date),        field("i", AnamnesisFieldType::info),
        field("opt", AnamnesisFieldType::text, false)};
    struct Case {
        const char* name;
        QMap<QString, QString> texts;
        QVariantMap answers;
        QStringList open;
    };
    const QStringList all = {u"t"_qs, u"ta"_qs, u"n"_qs, u"yn"_qs, u"s"_qs, u"m"_qs, u"d"_qs};
    const std::vector<Case> cases = {
        {"nothing answered", {}, {}, all},
        {"blanks are no text", {{u"t"_qs, u"  "_qs}, {u"ta"_qs, u"\n"_qs}, {u"n"_qs, u""_qs}}, {}, all},
        {"everything answered, no is an answer",
         {{u"t"_qs, u"Lehrerin"_qs}, {u"ta"_qs, u"Keine"_qs}, {u"n"_qs, u"2"_qs}},
         {{u"yn"_qs, false}, {u"s"_qs, u"Selten"_qs}, {u"m"_qs, QVariantList{u"Laufen"_qs}}, {u"d"_qs, u"2025-03-01"_qs}},
         {}},
        {"a cleared choice, an empty list, a text for yes/no",
         {{u"t"_qs, u"x"_qs}, {u"ta"_qs, u"x"_qs}, {u"n"_qs, u"1"_qs}},
         {{u"yn"_qs, u"true"_qs}, {u"s"_qs, QVariant()}, {u"m"_qs, QVariantList{}}, {u"d"_qs, u" "_qs}},
         {u"yn"_qs, u"s"_qs, u"m"_qs, u"d"_qs}},
    };
    for (const Case& c : cases) {
        const TextOf texts = [&c](const QString& id) -> std::optional<QString> {
            if (!c.texts.contains(id)) return std::nullopt;
            return c.texts.value(id);
        };
        EXPECT_EQ(missingRequiredFieldIds(texts, fields, c.answers), c.open) << c.name;
        const Progress p = progress(fields, texts, c.answers);
        EXPECT_EQ(p.counted, 8) << c.name;
        EXPECT_EQ(p.answered, 7 - int(c.open.size())) << c.name;
    }
    const std::vector<AnamnesisFormField> infos = {field("i1", AnamnesisFieldType::info), field("i2", AnamnesisFieldType::info)};
    EXPECT_EQ(progress(infos, {}, {}).counted, 0);
    EXPECT_TRUE(missingRequiredFieldIds({}, infos, {}).isEmpty());
}

TEST(AnamnesisFormRules, LabelsAndDateAnswers) {
    AnamnesisFormRules rules;
    EXPECT_EQ(displayLabel(field("t", AnamnesisFieldType::text)), u"Frage *"_qs);
    EXPECT_EQ(displayLabel(field("t", AnamnesisFieldType::text, false)), u"Frage"_qs);
    EXPECT_FALSE(rules.dateOfAnswer(u"kein Datum"_qs).isValid());
    EXPECT_FALSE(rules.dateOfAnswer(QVariant()).isValid());
    EXPECT_EQ(rules.dateOfAnswer(u"2024-02-29"_qs).toDateTime().date(), QDate(2024, 2, 29));
    EXPECT_EQ(rules.isoDateOf(QDateTime(QDate(2024, 2, 29), QTime(0, 0))), u"2024-02-29"_qs);
    EXPECT_EQ(rules.isoDateOf(QVariant()), QString());
}

}  // namespace
}  // namespace halvex
