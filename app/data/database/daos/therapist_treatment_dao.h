#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/therapist_treatment.h"

namespace halvex::db {

// Links of therapists (first id) to catalogue treatments (second id).
class TherapistTreatmentDao : public BaseAssociationDao<TherapistTreatment> {
public:
    explicit TherapistTreatmentDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<TherapistTreatment> tableMapping();
};

}  // namespace halvex::db
