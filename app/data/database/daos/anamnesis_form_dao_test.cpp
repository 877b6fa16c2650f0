/*
 * Stores one live and one deleted form and checks that the list and single reads return the live
 * one unchanged, while the read including deleted rows still sees both.
 */
#include "data/database/daos/anamnesis_form_dao.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

TEST(AnamnesisFormDaoTest, StoresFieldsTextAndHidesDeletedForms) {
    DatabaseFixture f;
    auto& dao = f.db->anamnesisFormDao();
    const Timestamp at = Timestamp::fromMillis(1709280900000, false);
    const AnamnesisForm form{.id = 1,
                             .officeId = 3,
                             .name = u"Physio"_qs,
                             .fields = u"[{\"id\":\"q1\"}]"_qs,
                             .showComplaints = false,
                             .defaultForType = u"physiotherapie"_qs,
                             .createdAt = at,
                             .updatedAt = at};
    await(dao.insertAll(
        {form, {.id = 2, .officeId = 3, .name = u"Alt"_qs, .createdAt = at, .updatedAt = at, .deleted = true}}));
    const auto back = await(dao.observeById(1).first())->value();
    EXPECT_EQ(back.fields, form.fields);
    EXPECT_EQ(back.toJson(), form.toJson());
    // The fields text must come back exactly as stored; fieldList() then turns its single object
    // q1 into one entry.
    EXPECT_EQ(back.fieldList().size(), 1u);
    EXPECT_EQ(await(dao.getAll()).size(), 1u);
    EXPECT_EQ(await(dao.observeAll().first())->size(), 1u);
    // A deleted form gives an empty optional here, not an error; the row itself stays, which is
    // why the next count is 2.
    EXPECT_FALSE(await(dao.observeById(2).first())->has_value());
    EXPECT_EQ(await(dao.observeAllIncludingDeleted().first())->size(), 2u);
}
