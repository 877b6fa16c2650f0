/*
 * Runs the salutation functions over tables of stored texts and compares several results per row.
 * The first table sends one text through three parsers, which agree on known values but differ on
 * unknown ones. The second pairs a policy with a patient's value and checks the resolved form
 * together with the open question, since both depend on whether that value parses.
 */
#include "utils/salutation.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Text = std::optional<QString>;

TEST(Salutation, ParsesStoredTextsTrimmedAndInAnyCase) {
    struct Case {
        Text text;
        SalutationPolicy policy;
        Salutation salutation;
        std::optional<Salutation> parsed;
    };
    // "Ask" shows the difference between the parsers: it is a policy, but no form of address, so
    // the lenient parser falls back to informal and the strict one gives none.
    const std::vector<Case> cases = {
        {u"formal"_qs, SalutationPolicy::formal, Salutation::formal, Salutation::formal},
        {u"  FORMAL "_qs, SalutationPolicy::formal, Salutation::formal, Salutation::formal},
        {u"Ask"_qs, SalutationPolicy::ask, Salutation::informal, std::nullopt},
        {u"informal"_qs, SalutationPolicy::informal, Salutation::informal, Salutation::informal},
        {u" Informal"_qs, SalutationPolicy::informal, Salutation::informal, Salutation::informal},
        {u"sie"_qs, SalutationPolicy::informal, Salutation::informal, std::nullopt},
        {u""_qs, SalutationPolicy::informal, Salutation::informal, std::nullopt},
        {std::nullopt, SalutationPolicy::informal, Salutation::informal, std::nullopt},
    };
    for (const Case& c : cases) {
        // Names the row in a failure message; the placeholder tells a missing text from an empty
        // one.
        SCOPED_TRACE(c.text.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ(salutationPolicyFromString(c.text), c.policy);
        EXPECT_EQ(salutationFromString(c.text), c.salutation);
        EXPECT_EQ(salutationTryParse(c.text), c.parsed);
    }
    EXPECT_EQ(toDb(Salutation::formal), u"formal"_qs);
    EXPECT_EQ(toDb(SalutationPolicy::ask), u"ask"_qs);
}

TEST(Salutation, ThePatientsOwnChoiceWinsAndOnlyAskLeavesAQuestion) {
    struct Case {
        Text policy, patient;
        Salutation resolved;
        bool pending;
    };
    // In the " ASK " row the value "unknown" does not parse, so the patient is addressed
    // informally for now and the question stays open.
    const std::vector<Case> cases = {
        {u"informal"_qs, u"FORMAL"_qs, Salutation::formal, false},
        {u"formal"_qs, u"informal"_qs, Salutation::informal, false},
        {u"formal"_qs, u"du"_qs, Salutation::formal, false},  // not a stored value: ignored
        {u"formal"_qs, std::nullopt, Salutation::formal, false},
        {u"informal"_qs, std::nullopt, Salutation::informal, false},
        {u"ask"_qs, std::nullopt, Salutation::informal, true},
        {u" ASK "_qs, u"unknown"_qs, Salutation::informal, true},
        {u"ask"_qs, u"formal"_qs, Salutation::formal, false},
        {std::nullopt, std::nullopt, Salutation::informal, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.policy.value_or(u"<none>"_qs).toStdString() + " / " + c.patient.value_or(u"<none>"_qs).toStdString());
        EXPECT_EQ(resolveSalutation(c.policy, c.patient), c.resolved);
        EXPECT_EQ(salutationQuestionPending(c.policy, c.patient), c.pending);
    }
}

}  // namespace
}  // namespace halvex
