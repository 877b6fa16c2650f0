#include "data/database/daos/complaint_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {
Complaint complaint(qint64 id, qint64 patient, qint64 createdMs, bool deleted = false) {
    return {.id = id,
            .patientId = patient,
            .officeId = 1,
            .painCharacter = {u"dumpf"_qs},
            .data = Json{{"strokes", Json::parse("[[{\"x\":0.5,\"y\":0.5}]]")}},
            .createdAt = Timestamp::fromMillis(createdMs, false),
            .deleted = deleted};
}
std::vector<qint64> ids(const std::vector<Complaint>& list) {
    std::vector<qint64> out;
    for (const auto& c : list) out.push_back(*c.id);
    return out;
}
}  // namespace

TEST(ComplaintDaoTest, ListsNewestFirstAndByPatient) {
    DatabaseFixture f;
    auto& dao = f.db->complaintDao();
    await(dao.insertAll(
        {complaint(1, 7, 1000), complaint(2, 7, 3000), complaint(3, 8, 2000), complaint(4, 7, 4000, true)}));
    EXPECT_EQ(ids(await(dao.getAll())), (std::vector<qint64>{2, 3, 1}));
    EXPECT_EQ(ids(*await(dao.observeAllIncludingDeleted().first())), (std::vector<qint64>{4, 2, 3, 1}));

    const auto stream = dao.observeByPatientId(7);
    std::vector<std::vector<qint64>> seen;
    const auto sub = stream.listen(nullptr, [&](const std::vector<Complaint>& list) { seen.push_back(ids(list)); });
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 1; }));
    EXPECT_EQ(seen.back(), (std::vector<qint64>{2, 1}));
    await(dao.insertOrUpdate(complaint(5, 7, 5000)));
    ASSERT_TRUE(spinUntil([&] { return seen.size() == 2; }));
    EXPECT_EQ(seen.back(), (std::vector<qint64>{5, 2, 1}));

    const auto back = await(dao.observeById(5).first())->value();
    EXPECT_EQ(back.toJson(), complaint(5, 7, 5000).toJson());
    EXPECT_FALSE(await(dao.observeById(4).first())->has_value());
}

TEST(ComplaintDaoTest, StoredTextsReadByTheirConverters) {
    DatabaseFixture f;
    auto& dao = f.db->complaintDao();
    await(dao.insertOrUpdate(complaint(1, 7, 1000)));
    f.sql(u"UPDATE pain_areas SET pain_character = 'kein json' WHERE id = 1"_qs);
    EXPECT_TRUE(await(dao.getAll()).front().painCharacter.isEmpty());
    f.sql(u"UPDATE pain_areas SET data = 'kein json' WHERE id = 1"_qs);
    EXPECT_ANY_THROW(await(dao.getAll()));
}
