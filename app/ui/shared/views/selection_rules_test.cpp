#include "ui/shared/views/selection_rules.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(SelectionRulesTest, SearchMatchesLabelsAndTerms) {
    struct Case {
        const char* typed;
        QString label;
        QStringList terms;
        bool shown;
    };
    const Case cases[] = {
        {"", u"Krankengymnastik"_qs, {}, true},
        {"  gym  ", u"Krankengymnastik"_qs, {}, true},  // trimmed
        {"KRANKEN", u"Krankengymnastik"_qs, {}, true},  // case
        {"kg", u"Krankengymnastik"_qs, {u"KG"_qs, u"X0501"_qs}, true},  // only a further term
        {"x05", u"Krankengymnastik"_qs, {u"KG"_qs, u"X0501"_qs}, true},
        {"ÖL", u"Massage mit Öl"_qs, {}, true},  // umlauts lower-case too
        {"lymph", u"Krankengymnastik"_qs, {u"KG"_qs}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(matchesQuery(c.label, c.terms, normalizedQuery(QString::fromUtf8(c.typed))), c.shown) << c.typed;
    }
}

TEST(SelectionRulesTest, SummaryKeepsOrderAndShowsDashWhenEmpty) {
    EXPECT_EQ(selectionSummary({}), u"-"_qs);
    EXPECT_EQ(selectionSummary({u"Mo"_qs}), u"Mo"_qs);
    EXPECT_EQ(selectionSummary({u"Fr"_qs, u"Mo"_qs, u"Mi"_qs}), u"Fr, Mo, Mi"_qs);
}

TEST(SelectionRulesTest, TherapistChoiceShowsThePill) {
    const Therapist t{.id = 7, .firstName = u" Anna"_qs, .lastName = u"Berg "_qs, .color = 3};
    const QVariantList list = TherapistChoice::listOf({t, Therapist{.firstName = u"Ole"_qs}});
    ASSERT_EQ(list.size(), 2);
    const auto first = list[0].value<TherapistChoice>();
    EXPECT_EQ(first.id(), 7);
    EXPECT_EQ(first.name(), u"Anna Berg"_qs);
    EXPECT_EQ(first.view().color, QColor::fromRgba(kTherapistPalette[3]));
    EXPECT_EQ(list[1].value<TherapistChoice>().id(), -1);
    SelectionRules rules;
    EXPECT_TRUE(rules.therapistView(QVariant()).empty);
    EXPECT_EQ(rules.therapistView(list[0]).label, u"Anna Berg"_qs);
}

}  // namespace
}  // namespace halvex
