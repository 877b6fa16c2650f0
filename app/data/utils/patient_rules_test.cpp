// The shared patient rules: ages on the application clock, the century repair of scanned birth dates,
// the proposal test, the duplicate-name keys and the initials.
#include "core/clock.h"
#include "data/utils/patient_proposal_utils.h"
#include "data/utils/patient_utils.h"
#include "utils/age_suffix.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Midday keeps the local date clear of both day boundaries.
Timestamp noon(int y, int m, int d) { return Timestamp::localFromParts(QDate(y, m, d), QTime(12, 0)); }

// Runs age and suffix from the same birth date under a clock fixed at five past midnight, so a new
// day has to count from its first minutes.
TEST(PatientRules, AgeAndSuffixOnTheApplicationClock) {
    struct Case {
        const char* name;
        QDate today;
        QDate birth;
        int age;
        QString suffix;
    };
    // The age changes on the birthday itself: born on 30 March 1986, a patient is still 39 on 29
    // March 2026. A birth on 29 February adds its year on 1 March in a common year, although
    // isBirthdayOnDay already accepts 28 February there. A birth date in the future gives -1 and
    // no suffix.
    const std::vector<Case> cases = {
        {"today 40 years ago", QDate(2026, 3, 29), QDate(1986, 3, 29), 40, u" (40 Jahre)"_qs},
        {"the day after, 40 years ago", QDate(2026, 3, 29), QDate(1986, 3, 30), 39, u" (39 Jahre)"_qs},
        {"exactly one year", QDate(2026, 10, 25), QDate(2025, 10, 25), 1, u" (1 Jahr)"_qs},
        {"born tomorrow", QDate(2026, 12, 31), QDate(2027, 1, 1), -1, QString()},
        {"newborn on new year's day", QDate(2027, 1, 1), QDate(2027, 1, 1), 0, u" (0 Jahre)"_qs},
        {"29 February on 28 February", QDate(2027, 2, 28), QDate(2024, 2, 29), 2, u" (2 Jahre)"_qs},
        {"29 February on 1 March", QDate(2027, 3, 1), QDate(2024, 2, 29), 3, u" (3 Jahre)"_qs},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Declared inside the loop, so each row gets its own clock and none outlives its row.
        ScopedFixedClock clock(Timestamp::localFromParts(c.today, QTime(0, 5)));
        EXPECT_EQ(ageInYears(c.birth), c.age);
        EXPECT_EQ(ageSuffix(c.birth), c.suffix);
    }
}

// Expects years from 1900 up to the current one to stay. Other years keep their last two digits,
// placed in the current century, or in the one before if that would lie after the current year.
TEST(PatientRules, BirthCenturyRepairFollowsTheCurrentYear) {
    struct Case {
        const char* name;
        int currentYear;
        QDate read;
        QDate expected;
    };
    // In 2026 the year 0030 would give 2030, which is too late, so it becomes 1930; in 2030 the
    // same input stays at 2030. Only the year is compared: 31 December 2026 is kept although the
    // clock stands at 15 June. Year 0004 maps to 2004, also a leap year, so its 29 February
    // survives.
    const std::vector<Case> cases = {
        {"1 January 1900 stays", 2026, QDate(1900, 1, 1), QDate(1900, 1, 1)},
        {"a date of the current year stays", 2026, QDate(2026, 12, 31), QDate(2026, 12, 31)},
        {"1899 becomes 1999", 2026, QDate(1899, 5, 4), QDate(1999, 5, 4)},
        {"year 12 becomes 2012", 2026, QDate(12, 3, 2), QDate(2012, 3, 2)},
        {"year 0030 becomes 1930", 2026, QDate(30, 6, 1), QDate(1930, 6, 1)},
        {"year 0025 becomes 2025", 2026, QDate(25, 6, 1), QDate(2025, 6, 1)},
        {"year 0026 becomes 2026", 2026, QDate(26, 6, 1), QDate(2026, 6, 1)},
        {"a year after the current one", 2026, QDate(2031, 7, 9), QDate(1931, 7, 9)},
        {"year 0030 in 2030", 2030, QDate(30, 6, 1), QDate(2030, 6, 1)},
        {"a negative year keeps its last two digits", 2026, QDate(-12, 3, 2), QDate(2012, 3, 2)},
        {"29 February of year 0004", 2026, QDate(4, 2, 29), QDate(2004, 2, 29)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedFixedClock clock(noon(c.currentYear, 6, 15));
        // A quarter past eight differs from midnight, so the time check below can tell a kept
        // timestamp from a rebuilt one.
        const Timestamp read = Timestamp::localFromParts(c.read, QTime(8, 15));
        const Timestamp got = normalizeBirthCentury(read);
        EXPECT_EQ(got.toLocal().date(), c.expected);
        // Unchanged dates keep their time of day; repaired ones are local midnight.
        EXPECT_EQ(got.toLocal().time(), c.read == c.expected ? QTime(8, 15) : QTime(0, 0));
    }
}

// Gives a non-empty value to each field behind the eighteen keys, and sets the flag to true, so
// that a key read from the wrong field shows up in the comparison.
Patient filledPatient() {
    Patient p;
    p.id = 1;
    p.title = u"dr"_qs;
    p.gender = u"female"_qs;
    p.firstName = u"Lena"_qs;
    p.lastName = u"Weiß"_qs;
    p.street = u"Hauptstraße"_qs;
    p.houseNumber = u"12a"_qs;
    p.zip = u"10115"_qs;
    p.city = u"Berlin"_qs;
    p.phoneNumber = u"030 1234567"_qs;
    p.email = u"lena@example.org"_qs;
    p.birthDate = Timestamp::localMidnight(QDate(1985, 7, 3));
    p.doctor = u"Dr. Kurz"_qs;
    p.availability = u"vormittags"_qs;
    p.insuranceType = u"law"_qs;
    p.insuranceCompany = u"AOK Nordost"_qs;
    p.insuranceNumber = u"A123456789"_qs;
    p.beihilfe = true;
    p.insuredPerson = u"selbst"_qs;
    return p;
}

// Builds a proposal that always has data; a test for absent data has to reset it afterwards. The
// type must be a null-terminated UTF-16 text, since no length is passed.
PatientSignature proposal(Json data, const char16_t* type = u"questionnaire") {
    PatientSignature s;
    s.patientId = 1;
    s.documentType = QString::fromUtf16(type);
    s.reviewStatus = u"pending"_qs;
    s.proposedData = std::move(data);
    return s;
}

// Pins the key list, its order and the field behind each key, and then runs the same values
// through the proposal test.
TEST(PatientRules, ProposalComparesItsEighteenKeysWithTheStoredValues) {
    const Patient p = filledPatient();
    const std::vector<std::pair<QString, QString>> expected = {
        {u"title"_qs, u"dr"_qs},
        {u"gender"_qs, u"female"_qs},
        {u"first_name"_qs, u"Lena"_qs},
        {u"last_name"_qs, u"Weiß"_qs},
        {u"street"_qs, u"Hauptstraße"_qs},
        {u"house_number"_qs, u"12a"_qs},
        {u"zip"_qs, u"10115"_qs},
        {u"city"_qs, u"Berlin"_qs},
        {u"phone_number"_qs, u"030 1234567"_qs},
        {u"email"_qs, u"lena@example.org"_qs},
        {u"birth_date"_qs, p.birthDate->toIsoString()},
        {u"doctor"_qs, u"Dr. Kurz"_qs},
        {u"availability"_qs, u"vormittags"_qs},
        {u"insurance_type"_qs, u"law"_qs},
        {u"insurance_company"_qs, u"AOK Nordost"_qs},
        {u"insurance_number"_qs, u"A123456789"_qs},
        {u"beihilfe"_qs, u"true"_qs},
        {u"insured_person"_qs, u"selbst"_qs},
    };
    // Fatal on purpose: the loop reads the key list by position up to index 17, so a shorter list
    // would be read past its end.
    ASSERT_EQ(proposalMasterDataKeys().size(), 18);
    // Collects the current value of each key in the loop, giving one proposal that repeats the
    // whole patient and so must not be actionable.
    Json same = Json::object();
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const auto& [key, value] = expected[i];
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(proposalMasterDataKeys()[int(i)], key);
        EXPECT_EQ(patientProposalFieldValue(key, p), value);
        same[key.toStdString()] = value.toStdString();
        // One changed value on any key is a change to review.
        EXPECT_TRUE(isPatientProposalActionable(proposal({{key.toStdString(), "geändert"}}), p));
    }
    EXPECT_FALSE(isPatientProposalActionable(proposal(same), p));
    // A key outside the list reads as empty instead of failing.
    EXPECT_EQ(patientProposalFieldValue(u"notes"_qs, p), QString());
}

TEST(PatientRules, ProposalEdgeCases) {
    // Only names, postal code, city and birth date are set. The remaining texts are absent and the
    // flag keeps its default, which the two beihilfe rows depend on.
    Patient plain;
    plain.firstName = u"Lena"_qs;
    plain.lastName = u"Weiß"_qs;
    plain.zip = u"10115"_qs;
    plain.city = u"Berlin"_qs;
    plain.birthDate = Timestamp::localMidnight(QDate(1985, 7, 3));
    struct Case {
        const char* name;
        std::optional<Json> data;
        bool actionable;
        // Last with a default, so rows about master data can leave it out.
        const char16_t* type = u"questionnaire";
    };
    // The first row also carries a complaints list with an object, which a questionnaire ignores;
    // the row with a city under the complaint type checks the reverse. In a complaints list texts
    // do not count, but one object among them is enough. Equality is exact after trimming: "
    // Berlin " matches "Berlin", "berlin" does not.
    const std::vector<Case> cases = {
        {"empty texts, blanks, nulls and other keys",
         Json{{"first_name", ""}, {"city", "   "}, {"street", nullptr}, {"notes", "neu"}, {"complaints", Json::array({{{"a", 1}}})}},
         false},
        {"no proposed data", std::nullopt, false},
        {"beihilfe false for a patient without the flag", Json{{"beihilfe", false}}, false},
        {"beihilfe true for that patient", Json{{"beihilfe", true}}, true},
        {"a postal code as a number", Json{{"zip", 10115}}, false},
        {"blanks around an equal value", Json{{"city", " Berlin "}}, false},
        {"a city differing in case", Json{{"city", "berlin"}}, true},
        {"the same birth date at UTC midnight", Json{{"birth_date", "1985-07-03T00:00:00.000Z"}}, false},
        {"the same birth date with a time after a blank", Json{{"birth_date", "1985-07-03 12:00"}}, false},
        {"a German birth date text", Json{{"birth_date", "03.07.1985"}}, true},
        {"complaints: empty list", Json{{"complaints", Json::array()}}, false, u"complaint_proposal"},
        {"complaints: texts only", Json{{"complaints", {"Rücken", "Knie"}}}, false, u"complaint_proposal"},
        {"complaints: one map", Json{{"complaints", Json::array({"Rücken", Json{{"region", "knee"}}})}}, true,
         u"complaint_proposal"},
        {"complaints: not a list", Json{{"complaints", "Rücken"}}, false, u"complaint_proposal"},
        {"complaints: master data is not looked at", Json{{"city", "Kiel"}}, false, u"complaint_proposal"},
        {"complaints: no data", std::nullopt, false, u"complaint_proposal"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PatientSignature s = proposal(c.data.value_or(Json()), c.type);
        // Separates missing data from a JSON null, which the fallback above would otherwise leave
        // in the proposal.
        if (!c.data) s.proposedData.reset();
        EXPECT_EQ(isPatientProposalActionable(s, plain), c.actionable);
    }
}

// Compares whole lists, so the order of the keys and the dropping of repeats are checked as well
// as their spelling.
TEST(PatientRules, DuplicateNameKeysAndInitials) {
    struct Case {
        const char* name;
        QString first, last;
        std::optional<QString> previous;
        QStringList keys;
    };
    // "Weiß" and the earlier "Weiss" both normalise to "juergen|weiss", so only one key remains.
    // The plain text among the previous names is skipped without losing its neighbours, and a
    // broken history still leaves the current name's key. A missing first name keeps the bar, as
    // in "|kuehn".
    const std::vector<Case> cases = {
        {"ß and ss give one key", u"Jürgen"_qs, u"Weiß"_qs,
         uR"([{"first_name":"Jürgen","last_name":"Weiss","changed_at":"2024-01-02T10:00:00Z"}])"_qs,
         {u"juergen|weiss"_qs}},
        {"previous names in order, blanks trimmed", u" Anna "_qs, u"Öztürk"_qs,
         uR"([{"first_name":"Anna","last_name":"Müller"},{"first_name":"Anna","last_name":"Schmidt "},"kein Name"])"_qs,
         {u"anna|oeztuerk"_qs, u"anna|mueller"_qs, u"anna|schmidt"_qs}},
        {"an invalid history adds nothing", u"Max"_qs, u"Bär"_qs, u"[{"_qs, {u"max|baer"_qs}},
        {"no first name", QString(), u"Kühn"_qs, std::nullopt, {u"|kuehn"_qs}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Patient p;
        p.firstName = c.first;
        p.lastName = c.last;
        p.previousNames = c.previous;
        EXPECT_EQ(duplicateNameKeys(p), c.keys);
    }

    // The upper-case form of ß would be two letters, so as a single code point it stays ß. The
    // script letter takes two UTF-16 units but counts as one initial; taking one unit would cut it
    // in half.
    const std::vector<std::tuple<QString, QString, QString>> initials = {
        {u"lena"_qs, u"weiß"_qs, u"LW"_qs},
        {QString(), u"ßeliger"_qs, u"ß"_qs},  // one letter, not "SS"
        {u"émile"_qs, u"örtel"_qs, u"ÉÖ"_qs},
        {u"Anna"_qs, QString(), u"A"_qs},
        {QString(), QString(), QString()},
        {u"𝒜da"_qs, u"x"_qs, u"𝒜X"_qs},
    };
    for (const auto& [first, last, expected] : initials) EXPECT_EQ(patientInitials(first, last), expected) << first.toStdString();
}

}  // namespace
}  // namespace halvex
