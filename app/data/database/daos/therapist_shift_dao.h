#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/therapist_shift.h"

namespace halvex::db {

// Roster shifts per therapist, by date and start time.
class TherapistShiftDao : public BaseOneToManyDao<TherapistShift> {
public:
    explicit TherapistShiftDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<TherapistShift> tableMapping();
};

}  // namespace halvex::db
