/*
 * Binds the generic table operations to OfficeDocument; it adds no queries, so the mapping alone
 * decides which rows count as live.
 */
#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/office_document.h"

namespace halvex::db {

class OfficeDocumentDao : public BaseEntityDao<OfficeDocument> {
public:
    explicit OfficeDocumentDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}
    static TableMapping<OfficeDocument> tableMapping();
};

}  // namespace halvex::db
