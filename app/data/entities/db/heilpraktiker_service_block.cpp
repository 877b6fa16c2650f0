#include "data/entities/db/heilpraktiker_service_block.h"

#include "data/entities/row/json_row.h"

namespace halvex {

namespace {

// The fields both item kinds share, read by their lenient rules.
struct ItemFields {
    std::optional<qint64> id;
    qint64 parentId;
    qint64 officeId;
    QString type, code, name;
    qint64 priceCents;
    bool isAnalog;
    qint64 sortOrder;
    bool deleted;
};

qint64 requiredWholeNumber(const JsonRow& r, const char* key) {
    if (!r.has(key)) r.failMissing(key);
    const auto v = r.lenientInt(key);
    if (!v) r.failKind(key, *r.find(key), "a whole number");
    return *v;
}

ItemFields readItem(const Json& row, QStringView table, const char* parentKey) {
    const JsonRow r(row, table);
    return {
        .id = r.lenientInt("id"),
        .parentId = requiredWholeNumber(r, parentKey),
        .officeId = requiredWholeNumber(r, "office_id"),
        .type = r.text("type", QString()),
        .code = r.text("code", QString()),
        .name = r.text("name", QString()),
        .priceCents = r.lenientInt("price_cents").value_or(0),
        .isAnalog = r.strictBool("is_analog", false),
        .sortOrder = r.lenientInt("sort_order").value_or(0),
        .deleted = r.strictBool("deleted", false),
    };
}

template <typename Item>
Json writeItem(const Item& item, const char* parentKey, qint64 parentId) {
    return JsonRowWriter()
        .set("id", item.id)
        .set(parentKey, parentId)
        .set("office_id", item.officeId)
        .set("type", item.type)
        .set("code", item.code)
        .set("name", item.name)
        .set("price_cents", item.priceCents)
        .set("is_analog", item.isAnalog)
        .set("sort_order", item.sortOrder)
        .set("deleted", item.deleted)
        .take();
}

}  // namespace

HeilpraktikerServiceBlock HeilpraktikerServiceBlock::fromJson(const Json& row) {
    const JsonRow r(row, u"heilpraktiker_service_block");
    return {
        .id = r.strictInt("id"),
        .name = r.requiredText("name"),
        .officeId = r.requiredInt("office_id"),
        .deleted = r.strictBool("deleted", false),
    };
}

Json HeilpraktikerServiceBlock::toJson() const {
    return JsonRowWriter().set("id", id).set("name", name).set("office_id", officeId).set("deleted", deleted).take();
}

HeilpraktikerServiceBlockItem HeilpraktikerServiceBlockItem::fromJson(const Json& row) {
    auto f = readItem(row, u"heilpraktiker_service_block_item", "block_id");
    return {.id = f.id,
            .blockId = f.parentId,
            .officeId = f.officeId,
            .type = std::move(f.type),
            .code = std::move(f.code),
            .name = std::move(f.name),
            .priceCents = f.priceCents,
            .isAnalog = f.isAnalog,
            .sortOrder = f.sortOrder,
            .deleted = f.deleted};
}

Json HeilpraktikerServiceBlockItem::toJson() const { return writeItem(*this, "block_id", blockId); }

AppointmentHeilpraktikerItem AppointmentHeilpraktikerItem::fromJson(const Json& row) {
    auto f = readItem(row, u"appointment_heilpraktiker_item", "appointment_id");
    return {.id = f.id,
            .appointmentId = f.parentId,
            .officeId = f.officeId,
            .type = std::move(f.type),
            .code = std::move(f.code),
            .name = std::move(f.name),
            .priceCents = f.priceCents,
            .isAnalog = f.isAnalog,
            .sortOrder = f.sortOrder,
            .deleted = f.deleted};
}

Json AppointmentHeilpraktikerItem::toJson() const { return writeItem(*this, "appointment_id", appointmentId); }

}  // namespace halvex
