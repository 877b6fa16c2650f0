// What a questionnaire proposal changes: compare and display rules per key, the newest proposal per key,
// the plain-text test that makes a proposal actionable, the complaint entries and the relative time.
#include "ui/office/screens/patients/detail/patientdetail/views/proposal_changes.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

Patient stored() {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Jonas"_qs, p.lastName = u"Weiss"_qs;
    p.title = u"herr"_qs, p.gender = u"female"_qs, p.email = u"jonas@example.de"_qs, p.phoneNumber = u"0761 1"_qs;
    p.insuranceType = u"private"_qs;
    p.birthDate = Timestamp::localMidnight(QDate(1980, 5, 4));
    return p;
}

PatientSignature proposal(qint64 id, Json data, int minutesAgo = 0) {
    PatientSignature s;
    s.id = id, s.patientId = 7, s.documentType = u"questionnaire"_qs, s.reviewStatus = u"pending"_qs;
    s.proposedData = std::move(data);
    s.signedAt = Timestamp::localFromParts(QDate(2026, 3, 13), QTime(12, 0)).addMicros(-qint64(minutesAgo) * 60'000'000);
    return s;
}

TEST(ProposalChangesTest, EachKeyComparesAndShowsByItsRule) {
    struct Case {
        const char* name;
        Json data;
        // key, new, old of the one change; empty key for none
        QString key, newValue, oldValue;
    };
    const std::vector<Case> cases{
        {"e-mail with blanks around it", {{"email", "  jonas@example.de "}}, {}, {}, {}},
        {"title by its label", {{"title", "Herr"}}, {}, {}, {}},
        {"another title", {{"title", "Dr."}}, u"title"_qs, u"Dr."_qs, u"Herr"_qs},
        {"gender label without case", {{"gender", "Weiblich"}}, {}, {}, {}},
        {"birth date as midnight date-time", {{"birth_date", "1980-05-04T00:00:00.000"}}, {}, {}, {}},
        {"another birth date", {{"birth_date", "1980-05-05T00:00:00.000"}}, u"birth_date"_qs, u"1980-05-05"_qs, u"1980-05-04"_qs},
        {"Beihilfe true", {{"beihilfe", true}}, u"beihilfe"_qs, u"Ja"_qs, u"Nein"_qs},
        {"Beihilfe false", {{"beihilfe", false}}, {}, {}, {}},
        {"empty phone never clears", {{"phone_number", ""}}, {}, {}, {}},
        {"city without a stored one", {{"city", "Freiburg"}}, u"city"_qs, u"Freiburg"_qs, u"–"_qs},
        {"insurance type by its label", {{"insurance_type", "law"}}, u"insurance_type"_qs, u"Gesetzlich"_qs, u"Privat"_qs},
        {"unknown insurance type as is", {{"insurance_type", "Post"}}, u"insurance_type"_qs, u"Post"_qs, u"Privat"_qs},
        {"availability is no row", {{"availability", "morgens"}}, {}, {}, {}},
        {"no data", Json(), {}, {}, {}},
    };
    for (const Case& c : cases) {
        PatientSignature p = proposal(1, c.data);
        if (c.data.is_null()) p.proposedData.reset();
        const auto changes = masterDataChangedFields(p, stored());
        if (c.key.isEmpty()) {
            EXPECT_TRUE(changes.empty()) << c.name;
            continue;
        }
        ASSERT_EQ(changes.size(), 1u) << c.name;
        EXPECT_EQ(changes[0].key, c.key) << c.name;
        EXPECT_EQ(changes[0].newValue, c.newValue) << c.name;
        EXPECT_EQ(changes[0].oldValue, c.oldValue) << c.name;
    }
}

TEST(ProposalChangesTest, TheNewestProposalWinsPerKeyInKeyOrder) {
    const std::vector<PatientSignature> list{
        proposal(1, {{"street", "Alte Gasse"}, {"phone_number", "0761 2"}, {"city", "Kehl"}}, 120),
        proposal(2, {{"phone_number", "0761 3"}, {"first_name", "Jona"}}, 60),
        proposal(3, {{"city", "Lahr"}}, 120),  // as old as the first: the first stays
    };
    const auto changes = dedupedMasterDataChanges(list, stored());
    std::vector<std::pair<QString, qint64>> got;
    for (const auto& c : changes) got.emplace_back(c.key, *c.proposal->id);
    EXPECT_EQ(got, (std::vector<std::pair<QString, qint64>>{
                       {u"first_name"_qs, 2}, {u"street"_qs, 1}, {u"city"_qs, 1}, {u"phone_number"_qs, 2}}));
    EXPECT_EQ(changes[3].newValue, u"0761 3"_qs);
}

TEST(ProposalChangesTest, APlainTextDifferenceMakesAProposalActionable) {
    EXPECT_FALSE(proposalHasMasterDataChanges(proposal(1, {{"email", " jonas@example.de"}, {"birth_date", "1980-05-04 00:00"}}), stored()));
    EXPECT_FALSE(proposalHasMasterDataChanges(proposal(1, {{"availability", "abends"}}), stored()));
    // Only the normalised rows see the label as the stored title.
    EXPECT_TRUE(proposalHasMasterDataChanges(proposal(1, {{"title", "Herr"}}), stored()));
    EXPECT_TRUE(masterDataChangedFields(proposal(1, {{"title", "Herr"}}), stored()).empty());
}

TEST(ProposalChangesTest, ComplaintEntriesAreTheObjectsOfTheList) {
    PatientSignature p = proposal(1, {{"complaints", Json::array({"Knie", Json{{"description", "Knie"}}, 3, Json::object()})}});
    EXPECT_EQ(proposedComplaints(p).size(), 2u);
    EXPECT_TRUE(proposedComplaints(proposal(1, {{"complaints", Json::array({"Knie", "Rücken"})}})).empty());
    EXPECT_TRUE(proposedComplaints(proposal(1, {{"complaints", "Knie"}})).empty());
}

TEST(ProposalChangesTest, RelativeTimeOfTheSubmission) {
    const Timestamp now = Timestamp::localFromParts(QDate(2026, 3, 13), QTime(12, 0));
    const std::vector<std::pair<qint64, QString>> cases{
        {59, u"gerade eben"_qs},         {60, u"vor 1 Min."_qs},      {59 * 60, u"vor 59 Min."_qs},
        {90 * 60, u"vor 1 Stunde"_qs},   {5 * 3600, u"vor 5 Stunden"_qs}, {30 * 3600, u"vor 1 Tag"_qs},
        {50 * 3600, u"vor 2 Tagen"_qs},
    };
    for (const auto& [seconds, text] : cases)
        EXPECT_EQ(proposalRelativeTime(now.addMicros(-seconds * 1'000'000), now), text) << seconds;
}

}  // namespace
}  // namespace halvex
