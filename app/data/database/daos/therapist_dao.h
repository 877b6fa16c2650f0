#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/therapist.h"

namespace halvex::db {

// Therapists; live reads leave out deleted ones.
class TherapistDao : public BaseEntityDao<Therapist> {
public:
    explicit TherapistDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<Therapist> tableMapping();
};

}  // namespace halvex::db
