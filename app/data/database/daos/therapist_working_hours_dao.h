#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/therapist_working_hour.h"

namespace halvex::db {

// Weekly working-hour slots per therapist, by weekday and start time.
class TherapistWorkingHoursDao : public BaseOneToManyDao<TherapistWorkingHour> {
public:
    explicit TherapistWorkingHoursDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<TherapistWorkingHour> tableMapping();
};

}  // namespace halvex::db
