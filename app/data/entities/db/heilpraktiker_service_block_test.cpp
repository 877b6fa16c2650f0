#include "data/entities/db/heilpraktiker_service_block.h"
#include "core/errors.h"

#include <gtest/gtest.h>

using namespace halvex;

namespace {
Json itemRow(const char* change) {
    Json row = Json::parse(R"({"id": 4, "block_id": 7, "office_id": 1, "type": "GebüH", "code": "1", "name": "Anamnese",
                              "price_cents": 1250, "is_analog": false, "sort_order": 2, "deleted": false})");
    row.update(Json::parse(change));
    return row;
}
}  // namespace

TEST(HeilpraktikerItemTest, IntegerFieldsAcceptNumbersAndWholeNumberTexts) {
    struct Case {
        const char* change;
        qint64 price;
        qint64 sortOrder;
        std::optional<qint64> id;
    };
    const Case cases[] = {
        {R"({})", 1250, 2, 4},
        {R"({"price_cents": "1250"})", 1250, 2, 4},
        {R"({"price_cents": "12.50"})", 0, 2, 4},
        {R"({"price_cents": 1250.0})", 0, 2, 4},
        {R"({"price_cents": null, "sort_order": null})", 0, 0, 4},
        {R"({"sort_order": "3", "id": "abc"})", 1250, 3, std::nullopt},
        {R"({"id": "12"})", 1250, 2, 12},
    };
    for (const auto& c : cases) {
        const auto item = HeilpraktikerServiceBlockItem::fromJson(itemRow(c.change));
        EXPECT_EQ(item.priceCents, c.price) << c.change;
        EXPECT_EQ(item.sortOrder, c.sortOrder) << c.change;
        EXPECT_EQ(item.id, c.id) << c.change;
    }
    Json noPrice = itemRow("{}");
    noPrice.erase("price_cents");
    EXPECT_EQ(HeilpraktikerServiceBlockItem::fromJson(noPrice).priceCents, 0);
}

TEST(HeilpraktikerItemTest, TextsBooleansAndFailures) {
    const auto item =
        HeilpraktikerServiceBlockItem::fromJson(itemRow(R"({"code": 12, "type": null, "block_id": "7"})"));
    EXPECT_EQ(item.code, u"12"_qs);
    EXPECT_EQ(item.type, QString());
    EXPECT_EQ(item.blockId, 7);

    Json bare = Json::parse(R"({"block_id": 7, "office_id": 1})");
    const auto defaults = HeilpraktikerServiceBlockItem::fromJson(bare);
    EXPECT_FALSE(defaults.isAnalog);
    EXPECT_FALSE(defaults.deleted);
    EXPECT_EQ(defaults.name, QString());

    const char* failing[] = {R"({"is_analog": "true"})", R"({"deleted": 1})", R"({"block_id": null})",
                             R"({"block_id": "sieben"})", R"({"office_id": 1.5})"};
    for (const char* change : failing)
        EXPECT_THROW(HeilpraktikerServiceBlockItem::fromJson(itemRow(change)), TypeError) << change;
    Json noBlock = itemRow("{}");
    noBlock.erase("block_id");
    EXPECT_THROW(HeilpraktikerServiceBlockItem::fromJson(noBlock), TypeError);
}

TEST(HeilpraktikerItemTest, WritesKeysInOrder) {
    const auto item = HeilpraktikerServiceBlockItem::fromJson(itemRow("{}"));
    EXPECT_EQ(item.toJson().dump(),
              R"({"id":4,"block_id":7,"office_id":1,"type":"GebüH","code":"1","name":"Anamnese","price_cents":1250,)"
              R"("is_analog":false,"sort_order":2,"deleted":false})");
    Json row = itemRow("{}");
    row.erase("block_id");
    row["appointment_id"] = 9;
    const auto apptItem = AppointmentHeilpraktikerItem::fromJson(row);
    EXPECT_EQ(apptItem.appointmentId, 9);
    EXPECT_EQ(
        apptItem.toJson().dump(),
        R"({"id":4,"appointment_id":9,"office_id":1,"type":"GebüH","code":"1","name":"Anamnese","price_cents":1250,)"
        R"("is_analog":false,"sort_order":2,"deleted":false})");
}

TEST(HeilpraktikerServiceBlockTest, ReadsWritesAndRenames) {
    const auto block =
        HeilpraktikerServiceBlock::fromJson(Json::parse(R"({"id": 5, "name": "Erstbehandlung", "office_id": 3})"));
    EXPECT_FALSE(block.deleted);
    const auto renamed = block.copyWith(u"Rücken"_qs);
    EXPECT_EQ(renamed.id, 5);
    EXPECT_EQ(renamed.officeId, 3);
    EXPECT_FALSE(renamed.deleted);
    EXPECT_EQ(renamed.toJson().dump(), R"({"id":5,"name":"Rücken","office_id":3,"deleted":false})");
    EXPECT_EQ(HeilpraktikerServiceBlock{.name = u"A"_qs}.toJson().dump(),
              R"({"id":null,"name":"A","office_id":0,"deleted":false})");

    const char* failing[] = {R"({"office_id": 3})", R"({"name": 4, "office_id": 3})",
                             R"({"name": "A", "office_id": "3"})", R"({"name": "A", "office_id": 3, "deleted": 0})"};
    for (const char* row : failing)
        EXPECT_THROW(HeilpraktikerServiceBlock::fromJson(Json::parse(row)), TypeError) << row;
}
