#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/patient.h"

namespace halvex::db {

class PatientDao : public BaseEntityDao<Patient> {
public:
    explicit PatientDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<Patient> tableMapping();

    // The live patients among the ids, once, in the order the database yields them.
    QCoro::Task<std::vector<Patient>> getByIds(const std::vector<qint64>& ids) const;
};

}  // namespace halvex::db
