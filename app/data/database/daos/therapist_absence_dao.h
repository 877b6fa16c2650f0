#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/therapist_absence.h"

namespace halvex::db {

// Absences per therapist; live reads leave out deleted ones.
class TherapistAbsenceDao : public BaseOneToManyDao<TherapistAbsence> {
public:
    explicit TherapistAbsenceDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<TherapistAbsence> tableMapping();
};

}  // namespace halvex::db
