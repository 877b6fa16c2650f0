#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/therapist_meeting.h"

namespace halvex::db {

// Team meetings; a practice-wide one (no therapist) is reached only through the reads over all rows.
class TherapistMeetingDao : public BaseOneToManyDao<TherapistMeeting> {
public:
    explicit TherapistMeetingDao(std::shared_ptr<DatabaseCore> core);

    static TableMapping<TherapistMeeting> tableMapping();
};

}  // namespace halvex::db
