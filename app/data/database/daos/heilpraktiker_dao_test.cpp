#include "data/database/daos/heilpraktiker_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

TEST(HeilpraktikerDaoTest, ItemsByParentAreLiveAndSortable) {
    DatabaseFixture f;
    auto& items = f.db->heilpraktikerServiceBlockItemDao();
    auto item = [](qint64 id, qint64 block, qint64 sort, bool deleted = false) {
        return HeilpraktikerServiceBlockItem{.id = id,
                                             .blockId = block,
                                             .officeId = 1,
                                             .type = u"GOÄ"_qs,
                                             .code = u"5"_qs,
                                             .name = u"Position"_qs,
                                             .priceCents = 1000 + id,
                                             .isAnalog = id == 2,
                                             .sortOrder = sort,
                                             .deleted = deleted};
    };
    await(items.insertAll({item(1, 7, 2), item(2, 7, 0), item(3, 7, 1), item(4, 7, 3, true), item(5, 8, 0)}));

    auto byBlock = *await(items.observeByParentId(7).first());
    std::sort(byBlock.begin(), byBlock.end(), [](const auto& a, const auto& b) { return a.sortOrder < b.sortOrder; });
    std::vector<qint64> order;
    for (const auto& i : byBlock) order.push_back(*i.id);
    EXPECT_EQ(order, (std::vector<qint64>{2, 3, 1}));
    EXPECT_TRUE(byBlock.front().isAnalog);
    EXPECT_EQ(byBlock.front().toJson(), item(2, 7, 0).toJson());
    EXPECT_EQ(await(items.getAllByParentId(8)).size(), 1u);
    EXPECT_EQ(await(items.getAll()).size(), 4u);
    EXPECT_EQ(await(items.observeAllIncludingDeleted().first())->size(), 5u);

    auto& apptItems = f.db->appointmentHeilpraktikerItemDao();
    await(apptItems.insertOrUpdate({.appointmentId = 9, .officeId = 1, .code = u"1"_qs}));
    const auto forAppt = await(apptItems.getAllByParentId(9));
    ASSERT_EQ(forAppt.size(), 1u);
    EXPECT_EQ(forAppt.front().appointmentId, 9);
    EXPECT_TRUE(forAppt.front().id.has_value());
}

TEST(HeilpraktikerDaoTest, DeletedBlocksOnlyInIncludingDeleted) {
    DatabaseFixture f;
    auto& blocks = f.db->heilpraktikerServiceBlockDao();
    await(blocks.insertAll(
        {{.id = 1, .name = u"A"_qs, .officeId = 1}, {.id = 2, .name = u"B"_qs, .officeId = 1, .deleted = true}}));
    EXPECT_EQ(await(blocks.getAll()).size(), 1u);
    EXPECT_EQ(await(blocks.observeAll().first())->size(), 1u);
    EXPECT_EQ(await(blocks.observeAllIncludingDeleted().first())->size(), 2u);
    EXPECT_EQ(await(blocks.observeById(1).first())->value().name, u"A"_qs);
}
