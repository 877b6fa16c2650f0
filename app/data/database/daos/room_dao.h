/*
 * Ties the generic entity operations to rooms, handing the static mapping to the base class on
 * construction.
 */
#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/room.h"

namespace halvex::db {

class RoomDao : public BaseEntityDao<Room> {
public:
    explicit RoomDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}
    static TableMapping<Room> tableMapping();
};

}  // namespace halvex::db
