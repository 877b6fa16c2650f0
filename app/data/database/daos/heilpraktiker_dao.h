#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/heilpraktiker_service_block.h"

namespace halvex::db {

// Service blocks; live rows are "deleted IS NOT TRUE", no ordering.
class HeilpraktikerServiceBlockDao : public BaseEntityDao<HeilpraktikerServiceBlock> {
public:
    explicit HeilpraktikerServiceBlockDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<HeilpraktikerServiceBlock> tableMapping();
};

// Items of a block, by parent "block_id"; live rows are "deleted = 0", no ordering (sort by sortOrder).
class HeilpraktikerServiceBlockItemDao : public BaseOneToManyDao<HeilpraktikerServiceBlockItem> {
public:
    explicit HeilpraktikerServiceBlockItemDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<HeilpraktikerServiceBlockItem> tableMapping();
};

// Fee items of an appointment, by parent "appointment_id"; live rows are "deleted = 0", no ordering.
class AppointmentHeilpraktikerItemDao : public BaseOneToManyDao<AppointmentHeilpraktikerItem> {
public:
    explicit AppointmentHeilpraktikerItemDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<AppointmentHeilpraktikerItem> tableMapping();
};

}  // namespace halvex::db
