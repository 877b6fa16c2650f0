#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/calendar_day_note.h"

namespace halvex::db {

// Day notes; live rows are "deleted = 0", lists ordered by date, earliest first.
class CalendarDayNoteDao : public BaseEntityDao<CalendarDayNote> {
public:
    explicit CalendarDayNoteDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<CalendarDayNote> tableMapping();
};

}  // namespace halvex::db
