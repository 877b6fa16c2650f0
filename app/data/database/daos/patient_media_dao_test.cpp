/*
 * Checks the patient image and referral DAOs against a real database fixture: which rows the lists
 * return, in what order, and whether values survive being written and read back. Each test creates
 * its own fixture and fills it through the DAO. The exact lists expected from getAll rely on the
 * table being empty at the start.
 */
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/patient_referral_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {
// Sets only what the list tests need; title, note, URL and media type keep the defaults of
// PatientImage. The ms value is the sort key.
PatientImage image(qint64 id, qint64 patient, qint64 ms, bool deleted = false) {
    return {.id = id,
            .officeId = 1,
            .patientId = patient,
            .createdAt = Timestamp::fromMillis(ms, false),
            .imagePath = u"patients/x.jpg"_qs,
            .deleted = deleted};
}
// Reduces a list to its ids so that content and order can be compared in one step. Each element
// must have an id, as the optional is dereferenced unchecked.
template <typename T>
std::vector<qint64> ids(const std::vector<T>& list) {
    std::vector<qint64> out;
    for (const auto& i : list) out.push_back(*i.id);
    return out;
}
}  // namespace

TEST(PatientImageDaoTest, PatientListsAreLiveAndNewestFirst) {
    DatabaseFixture f;
    auto& dao = f.db->patientImageDao();
    await(dao.insertAll({image(1, 7, 1000), image(2, 7, 3000, true), image(3, 7, 2000), image(4, 8, 4000)}));
    // Of patient 7's images, 2 is deleted, leaving 3 (at 2000) before 1 (at 1000). Image 4 belongs
    // to patient 8.
    EXPECT_EQ(ids(await(dao.getByPatientId(7))), (std::vector<qint64>{3, 1}));
    EXPECT_EQ(ids(*await(dao.observeByPatientId(7).first())), (std::vector<qint64>{3, 1}));
    EXPECT_EQ(ids(await(dao.getAll())), (std::vector<qint64>{4, 3, 1}));
    // The only list here that tells sorting by time from sorting by descending id: image 2 at 3000
    // comes before image 3 at 2000.
    EXPECT_EQ(ids(*await(dao.observeAllIncludingDeleted().first())), (std::vector<qint64>{4, 2, 3, 1}));

    const PatientImage full{.id = 9,
                            .officeId = 1,
                            .patientId = 7,
                            .createdAt = Timestamp::fromMillis(5000, false),
                            .title = u"T"_qs,
                            .note = u"N"_qs,
                            .imagePath = u"p.pdf"_qs,
                            .imageUrl = u"u"_qs,
                            .mediaType = u"document"_qs};
    await(dao.insertOrUpdate(full));
    // Comparing the JSON of both objects covers many fields at once. The first dereference is for
    // the stream's first value, value() for the row itself.
    EXPECT_EQ(await(dao.observeById(9).first())->value().toJson(), full.toJson());
}

TEST(PatientReferralDaoTest, KeepsCreatedAtLocallyAndFiltersDeleted) {
    DatabaseFixture f;
    auto& dao = f.db->patientReferralDao();
    const PatientReferral a{.id = 1,
                            .createdAt = Timestamp::fromMillis(1709280900000, false),
                            .officeId = 1,
                            .patientId = 7,
                            .name = u"A"_qs,
                            .phone = u"0301234"_qs,
                            .email = std::nullopt,
                            .contacted = true};
    await(dao.insertAll({a, {.id = 2, .officeId = 1, .patientId = 7, .name = u"B"_qs, .deleted = true}}));
    const auto live = await(dao.getAll());
    // ASSERT ends the test on a wrong size; with EXPECT the test would go on and call front() on a
    // possibly empty list.
    ASSERT_EQ(live.size(), 1u);
    EXPECT_EQ(live.front().createdAt, a.createdAt);
    EXPECT_TRUE(live.front().contacted);
    EXPECT_EQ(live.front().phone, a.phone);
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 2u);
    // The stream does emit for a deleted referral, but the value it emits is empty.
    EXPECT_FALSE(await(dao.observeById(2).first())->has_value());
}
