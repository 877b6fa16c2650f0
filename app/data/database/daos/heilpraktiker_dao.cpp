#include "data/database/daos/heilpraktiker_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

namespace {

template <typename Item>
SqlRow writeItem(const Item& item, QStringView parentColumn, qint64 parentId) {
    return LocalRowWriter(10)
        .set(u"id", item.id)
        .set(parentColumn, parentId)
        .set(u"office_id", item.officeId)
        .set(u"type", item.type)
        .set(u"code", item.code)
        .set(u"name", item.name)
        .set(u"price_cents", item.priceCents)
        .set(u"is_analog", item.isAnalog)
        .set(u"sort_order", item.sortOrder)
        .set(u"deleted", item.deleted)
        .take();
}

// Reads the shared columns into an item whose parent field the caller sets.
template <typename Item>
Item readItem(const SqlRow& row, QStringView table) {
    const LocalRowReader r(row, table);
    Item item;
    item.id = r.optInteger(u"id");
    item.officeId = r.integer(u"office_id");
    item.type = r.text(u"type");
    item.code = r.text(u"code");
    item.name = r.text(u"name");
    item.priceCents = r.integer(u"price_cents");
    item.isAnalog = r.boolean(u"is_analog");
    item.sortOrder = r.integer(u"sort_order");
    item.deleted = r.boolean(u"deleted");
    return item;
}

}  // namespace

TableMapping<HeilpraktikerServiceBlock> HeilpraktikerServiceBlockDao::tableMapping() {
    return {
        .table = u"heilpraktiker_service_block"_qs,
        .liveFilter = u"deleted IS NOT TRUE"_qs,
        .toRow =
            [](const HeilpraktikerServiceBlock& b, LocalRowWriter& w) {
                w.set(u"id", b.id).set(u"name", b.name).set(u"office_id", b.officeId).set(u"deleted", b.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"heilpraktiker_service_block");
                return HeilpraktikerServiceBlock{.id = r.optInteger(u"id"),
                                                 .name = r.text(u"name"),
                                                 .officeId = r.integer(u"office_id"),
                                                 .deleted = r.boolean(u"deleted")};
            },
    };
}

HeilpraktikerServiceBlockDao::HeilpraktikerServiceBlockDao(std::shared_ptr<DatabaseCore> core)
    : BaseEntityDao(std::move(core), tableMapping()) {}

TableMapping<HeilpraktikerServiceBlockItem> HeilpraktikerServiceBlockItemDao::tableMapping() {
    return {
        .table = u"heilpraktiker_service_block_item"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .parentColumn = u"block_id"_qs,
        .toRow = [](const HeilpraktikerServiceBlockItem& i) { return writeItem(i, u"block_id", i.blockId); },
        .fromRow =
            [](const SqlRow& row) {
                auto item = readItem<HeilpraktikerServiceBlockItem>(row, u"heilpraktiker_service_block_item");
                item.blockId = LocalRowReader(row, u"heilpraktiker_service_block_item").integer(u"block_id");
                return item;
            },
    };
}

HeilpraktikerServiceBlockItemDao::HeilpraktikerServiceBlockItemDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

TableMapping<AppointmentHeilpraktikerItem> AppointmentHeilpraktikerItemDao::tableMapping() {
    return {
        .table = u"appointment_heilpraktiker_item"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .parentColumn = u"appointment_id"_qs,
        .toRow = [](const AppointmentHeilpraktikerItem& i) { return writeItem(i, u"appointment_id", i.appointmentId); },
        .fromRow =
            [](const SqlRow& row) {
                auto item = readItem<AppointmentHeilpraktikerItem>(row, u"appointment_heilpraktiker_item");
                item.appointmentId = LocalRowReader(row, u"appointment_heilpraktiker_item").integer(u"appointment_id");
                return item;
            },
    };
}

AppointmentHeilpraktikerItemDao::AppointmentHeilpraktikerItemDao(std::shared_ptr<DatabaseCore> core)
    : BaseOneToManyDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<HeilpraktikerServiceBlock>;
template class BaseDao<HeilpraktikerServiceBlockItem>;
template class BaseDao<AppointmentHeilpraktikerItem>;
}  // namespace halvex::db
