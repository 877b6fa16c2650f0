/*
 * Runs the treatment DAOs against a fixture database and checks that a filled treatment survives a
 * write and a read, that deleted treatments are hidden from normal reads, and that link rows are
 * removed by pair and by first id. Each test builds its own DatabaseFixture, so the tests can
 * reuse the same ids.
 */
#include "data/database/daos/treatment_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {
Treatment treatment(qint64 id, bool deleted = false) {
    return {.id = id,
            .name = u"T"_qs + QString::number(id),
            .duration = 20,
            .officeId = 1,
            .priceCents = 100,
            .deleted = deleted};
}
// Sorting makes the comparisons independent of row order. Records passed in must have an id, since
// it is dereferenced.
std::vector<qint64> ids(const auto& records) {
    std::vector<qint64> out;
    for (const auto& r : records) out.push_back(*r.id);
    std::sort(out.begin(), out.end());
    return out;
}
}  // namespace

TEST(TreatmentDaoTest, RoundTripsEveryFieldAndNormalizesStoredTherapyType) {
    DatabaseFixture f;
    auto& dao = f.db->treatmentDao();
    // The optional fields carry values, so that one lost on the way shows up in the JSON
    // comparison. deleted keeps its default, because observeById hides deleted rows and the read
    // back would find nothing.
    const Treatment full{.id = 5,
                         .name = u"Manuelle Therapie"_qs,
                         .shortName = u"MT"_qs,
                         .duration = 25,
                         .officeId = 2,
                         .withoutTherapist = true,
                         .durationPrivate = 30,
                         .priceCents = 3500,
                         .bgPriceCents = 4000,
                         .selfPayPriceCents = 3200,
                         .positionNumber = u"X1201"_qs,
                         .initialConsultation = true,
                         .therapyType = u"sporttherapie"_qs};
    await(dao.insertOrUpdate(full));
    const auto back = await(dao.observeById(5).first())->value();
    EXPECT_EQ(back.toJson(), full.toJson());

    const std::pair<const char*, QString> stored[] = {{"Sporttherapie", u"sporttherapie"_qs},
                                                      {"", u"physiotherapie"_qs},
                                                      {"  sporttherapie ", u"sporttherapie"_qs},
                                                      {"heilpraktiker", u"physiotherapie"_qs}};
    for (const auto& [text, read] : stored) {
        // Plain SQL bypasses the entity and puts raw text in the column, so the normalization on
        // read is what gets tested: "  sporttherapie " loses its spaces, and "heilpraktiker" falls
        // back to "physiotherapie".
        f.sql(u"UPDATE treatment SET therapy_type = ?1 WHERE id = 5"_qs, sqlArgs(QString::fromUtf8(text)));
        EXPECT_EQ(await(dao.getAll()).front().therapyType.value(), read) << text;
    }
}

TEST(TreatmentDaoTest, LiveRowsAreDeletedIsNotTrue) {
    DatabaseFixture f;
    auto& dao = f.db->treatmentDao();
    await(dao.insertAll({treatment(1), treatment(2, true)}));
    EXPECT_EQ(ids(*await(dao.observeAll().first())), std::vector<qint64>{1});
    EXPECT_EQ(ids(await(dao.getAll())), std::vector<qint64>{1});
    EXPECT_EQ(ids(*await(dao.observeAllIncludingDeleted().first())), (std::vector<qint64>{1, 2}));
    // For a hidden row the stream still emits, with an empty optional as its value.
    EXPECT_FALSE(await(dao.observeById(2).first())->has_value());
}

TEST(TreatmentDaoTest, LinkTablesDeleteByParentAndByPair) {
    DatabaseFixture f;
    auto& links = f.db->prescriptionTreatmentDao();
    const Timestamp at = Timestamp::fromMillis(1709280900000, true);
    await(links.insertAll({
        {.id = 1, .createdAt = at, .officeId = 1, .prescriptionId = 7, .treatmentId = 3, .count = 2},
        {.id = 2, .createdAt = at, .officeId = 1, .prescriptionId = 7, .treatmentId = 4},
        {.id = 3, .createdAt = at, .officeId = 1, .prescriptionId = 8, .treatmentId = 3},
    }));
    const auto all = await(links.getAll());
    ASSERT_EQ(all.size(), 3u);
    EXPECT_EQ(all.front().count, 2);
    EXPECT_EQ(all.front().createdAt, at.toLocal());

    // The recorder is created after the insert, so that names holds what the deletes announce.
    ChangeRecorder rec(*f.db);
    // Id 1 alone has both prescription 7 and treatment 3; id 2 shares just the prescription and id
    // 3 just the treatment, so those two must remain.
    await(links.deleteByPair(7, 3));
    EXPECT_EQ(ids(await(links.getAll())), (std::vector<qint64>{2, 3}));
    await(links.deleteByPair(7, 3));  // nothing left to remove: no announcement
    EXPECT_EQ(rec.names, QStringList{u"prescription_treatment"_qs});

    auto& apptLinks = f.db->appointmentTreatmentDao();
    await(apptLinks.insertAll({{.id = 1, .createdAt = at, .officeId = 1, .appointmentId = 9, .treatmentId = 3},
                               {.id = 2, .createdAt = at, .officeId = 1, .appointmentId = 9, .treatmentId = 4},
                               {.id = 3, .createdAt = at, .officeId = 1, .appointmentId = 10, .treatmentId = 3}}));
    await(apptLinks.deleteByPair(9, 4));
    EXPECT_EQ(ids(await(apptLinks.getAll())), (std::vector<qint64>{1, 3}));
    // Id 2 already went with the pair (9, 4), so this removes id 1 and leaves the link of
    // appointment 10.
    await(apptLinks.deleteByFirstId(9));
    EXPECT_EQ(ids(*await(apptLinks.observeAll().first())), std::vector<qint64>{3});
    EXPECT_EQ(&f.db->appointmentTreatmentDao(), &apptLinks);
}
