#include "data/services/salutation/name_service.h"
#include "data/services/salutation/salutation_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(SalutationService, PicksByThePracticePolicyAndThePatientForAQuestionnaire) {
    Stream<std::optional<Office>> practice = Stream<std::optional<Office>>::replaying();
    SalutationService s(practice);
    std::vector<Salutation> changes;
    Subscription sub = s.changes().listen([&](Salutation v) { changes.push_back(v); });
    EXPECT_EQ(s.pick(u"Wie geht es dir?"_qs, u"Wie geht es Ihnen?"_qs), u"Wie geht es dir?"_qs);

    s.setFromString(u" Formal "_qs);
    EXPECT_EQ(s.pick(u"Wie geht es dir?"_qs, u"Wie geht es Ihnen?"_qs), u"Wie geht es Ihnen?"_qs);
    EXPECT_EQ(s.policyText(), u" Formal "_qs);
    // A patient who chose "du" is addressed so until the questionnaire ends.
    EXPECT_EQ(s.applyForPatient(u"informal"_qs), Salutation::informal);
    EXPECT_EQ(s.current(), Salutation::informal);
    s.resetToOffice();
    EXPECT_EQ(s.current(), Salutation::formal);
    // A patient without a choice takes the practice's form.
    EXPECT_EQ(s.applyForPatient(std::nullopt), Salutation::formal);

    // "ask" addresses informally until the patient answered; the answer is the patient's value.
    s.setFromString(u"ask"_qs);
    EXPECT_EQ(s.current(), Salutation::informal);
    EXPECT_EQ(s.applyForPatient(u"formal"_qs), Salutation::formal);
    s.resetToOffice();
    EXPECT_EQ(s.current(), Salutation::informal);
    EXPECT_EQ(changes, (std::vector<Salutation>{Salutation::informal, Salutation::formal, Salutation::informal,
                                                Salutation::formal, Salutation::informal, Salutation::formal,
                                                Salutation::informal}));

    // Bound to the practice record it follows each emission; a missing record is informal.
    Office office;
    office.patientSalutation = u"formal"_qs;
    practice.add(office);
    s.bindToLocalOffice();
    EXPECT_EQ(s.current(), Salutation::formal);
    practice.add(std::nullopt);
    EXPECT_EQ(s.current(), Salutation::informal);
    EXPECT_EQ(s.policyText(), std::nullopt);
}

TEST(SalutationService, OneBindingFollowsThePracticeSettingLive) {
    Stream<std::optional<Office>> practice;
    SalutationService s(practice);
    s.bindToLocalOffice();
    s.bindToLocalOffice();
    EXPECT_EQ(practice.listenerCount(), 1u);
    EXPECT_EQ(s.current(), Salutation::informal);  // before the first record

    auto withPolicy = [](std::optional<QString> policy) {
        Office o;
        o.id = 1;
        o.patientSalutation = std::move(policy);
        return std::optional<Office>(o);
    };
    const std::vector<std::pair<std::optional<QString>, Salutation>> steps = {
        {u"formal"_qs, Salutation::formal},   {u"ask"_qs, Salutation::informal}, {u"  Formal "_qs, Salutation::formal},
        {u"informal"_qs, Salutation::informal}, {u"FORMAL"_qs, Salutation::formal}, {std::nullopt, Salutation::informal},
        {u"förmlich"_qs, Salutation::informal},
    };
    for (const auto& [policy, expected] : steps) {
        practice.add(withPolicy(policy));
        EXPECT_EQ(s.current(), expected) << policy.value_or(u"(none)"_qs).toStdString();
        EXPECT_EQ(s.pick(u"dein Termin"_qs, u"Ihr Termin"_qs), expected == Salutation::formal ? u"Ihr Termin"_qs : u"dein Termin"_qs);
    }
    // A patient's own form holds until the next practice record.
    practice.add(withPolicy(u"ask"_qs));
    EXPECT_EQ(s.applyForPatient(u"formal"_qs), Salutation::formal);
    practice.add(withPolicy(u"ask"_qs));
    EXPECT_EQ(s.current(), Salutation::informal);
}

TEST(NameService, TellsTheGenderByTheFirstPartOfAName) {
    const NameService names;
    struct Case {
        QString name;
        bool male, female;
    };
    const std::vector<Case> cases = {
        {u"Jürgen"_qs, true, false},
        {u"  jürgen "_qs, true, false},
        {u"JÖRG"_qs, true, false},
        {u"Karl-Heinz"_qs, true, false},        // by "Karl"
        {u"Hans Peter"_qs, true, false},        // by "Hans"
        {u"Anna-Lena"_qs, false, true},         // by "Anna"
        {u"Marie-Luise"_qs, false, true},       // by "Marie", never the hyphenated entry itself
        {u"Ayşe"_qs, false, true},
        {u"Łukasz"_qs, true, false},
        {u"Andrea"_qs, true, true},             // in both lists
        {u"Ayse"_qs, false, false},             // diacritics count
        {u"Qwertz"_qs, false, false},
        {u""_qs, false, false},
        {u"-"_qs, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        EXPECT_EQ(names.isMale(c.name), c.male);
        EXPECT_EQ(names.isFemale(c.name), c.female);
    }
    // The shipped lists hold names as written: no blanks, German names first.
    for (const QStringList* list : {&names.maleNames(), &names.femaleNames()}) {
        ASSERT_FALSE(list->isEmpty());
        for (const QString& n : *list) EXPECT_FALSE(n.contains(u' ')) << n.toStdString();
    }
    EXPECT_EQ(names.maleNames().front(), u"Alexander"_qs);
}

TEST(NameService, CompletesWithTheFirstLongerEntryInListOrder) {
    const NameService names({u"Jan"_qs, u"Jannik"_qs, u"Janosch"_qs, u"Ömer"_qs, u"Kim"_qs},
                            {u"Jana"_qs, u"Janina"_qs, u"Kim"_qs, u"Kimberly"_qs, u"Marie-Luise"_qs});
    struct Case {
        QString typed;
        bool male, female;
        std::optional<QString> suggestion;
    };
    const std::vector<Case> cases = {
        {u"J"_qs, false, false, std::nullopt},           // one character gives nothing
        {u" ja "_qs, false, false, u"Jan"_qs},           // the male list first
        {u"jan"_qs, false, false, u"Jannik"_qs},         // never the equal entry
        {u"jan"_qs, false, true, u"Jana"_qs},
        {u"JANA"_qs, false, true, std::nullopt},         // "Janina" does not start with "jana"
        {u"jani"_qs, false, false, u"Janina"_qs},        // on into the female list
        {u"kim"_qs, true, false, std::nullopt},
        {u"kim"_qs, false, false, u"Kimberly"_qs},
        {u"öm"_qs, true, false, u"Ömer"_qs},
        {u"marie"_qs, false, true, u"Marie-Luise"_qs},   // proposed with its hyphen
        {u"jannik"_qs, true, false, std::nullopt},
        {u"xy"_qs, false, false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        EXPECT_EQ(names.getAutocompleteSuggestion(c.typed, c.male, c.female), c.suggestion);
    }
}

}  // namespace
}  // namespace halvex
