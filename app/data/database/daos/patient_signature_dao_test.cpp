/*
 * Tests the patient-specific signature queries on seven stored rows, of which each differs in
 * type, status, patient or deleted flag so that every condition excludes something. It then
 * follows one stream through a status change to show that a write refreshes the list. ids()
 * reduces results to sorted ids, since the queries promise no order.
 */
#include "data/database/daos/patient_signature_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {
PatientSignature sig(qint64 id, qint64 patient, const char* type, std::optional<QString> status, bool deleted = false) {
    // Adding the id gives each row its own time, one millisecond apart for neighbouring ids.
    const Timestamp at = Timestamp::fromMillis(1709280900000 + id, false);
    // Braced initializers run in order, so status is tested for proposedData before it is moved
    // into reviewStatus. Rows without a status get no proposal.
    return {.id = id,
            .officeId = 1,
            .patientId = patient,
            .documentType = QString::fromUtf8(type),
            .proposedData = status ? std::optional(Json{{"k", id}}) : std::nullopt,
            .reviewStatus = std::move(status),
            .signedAt = at,
            .createdAt = at,
            .deleted = deleted};
}
std::vector<qint64> ids(std::vector<PatientSignature> list) {
    std::vector<qint64> out;
    // Dereferences the id unchecked, which is fine for rows read from the table but not for
    // unsaved records.
    for (const auto& s : list) out.push_back(*s.id);
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(PatientSignatureDaoTest, PendingProposalQueries) {
    DatabaseFixture f;
    auto& dao = f.db->patientSignatureDao();
    await(dao.insertAll({
        sig(1, 7, "questionnaire", u"pending"_qs),
        sig(2, 7, "questionnaire", u"accepted"_qs),
        sig(3, 7, "complaint_proposal", u"pending"_qs),
        sig(4, 7, "anamnese", u"new"_qs),
        sig(5, 7, "datenschutz", std::nullopt),
        sig(6, 8, "questionnaire", u"pending"_qs),
        sig(7, 7, "questionnaire", u"pending"_qs, true),
    }));
    // Row 2 fails on status, 3 on type, 6 on patient and 7 on the deleted flag, leaving 1.
    EXPECT_EQ(ids(*await(dao.observePendingProposals(7).first())), std::vector<qint64>{1});
    EXPECT_EQ(ids(*await(dao.observeByPatient(7).first())), (std::vector<qint64>{1, 2, 3, 4, 5}));
    // Covers both patients, so row 6 counts and only the deleted row 7 is missing.
    EXPECT_EQ(ids(await(dao.getAll())).size(), 6u);

    const auto stream = dao.observePendingComplaintProposals(7);
    std::vector<std::vector<qint64>> seen;
    const auto sub = stream.listen(nullptr, [&](const std::vector<PatientSignature>& l) { seen.push_back(ids(l)); });
    // The first result must arrive before the write below; otherwise the list containing row 3
    // might never be seen.
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), std::vector<qint64>{3});
    const auto pending = await(dao.observeById(3).first())->value();
    EXPECT_EQ(pending.proposedData, (Json{{"k", 3}}));
    // Keeps id 3, so the stored row is changed, and it no longer matches 'pending'.
    await(dao.insertOrUpdate(pending.copyWith(u"rejected"_qs)));
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_TRUE(seen.back().empty());
}
