/*
 * Binds the generic entity operations to prescription rows; tableMapping() supplies the table
 * description that the base class works from.
 */
#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/prescription.h"

namespace halvex::db {

class PrescriptionDao : public BaseEntityDao<Prescription> {
public:
    explicit PrescriptionDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<Prescription> tableMapping();
};

}  // namespace halvex::db
