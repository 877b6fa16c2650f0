#pragma once

#include "data/entities/db/therapist_working_hour.h"
#include "data/services/universal/update_result.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class UniversalEntityService;
class UniversalOneToManyService;

// Saves a therapist's weekly plan at the backend in one transaction, line by line against the rows the
// page showed (`base`, see `childRowChangesOf`): rows left as they were keep their ids and what another
// desk did to them; with `rotationWeeks` also the rotation and its anchor (none: left as they are). Then
// the returned therapist row and rows go into the cache, in turn with the tables' other writes. Changed
// when a row this page changed or removed was changed or removed elsewhere meanwhile: nothing was stored
// and the cache holds the backend's rows; Overlapping likewise when a row written would lie over another
// of its day; Gone, nothing stored, when the therapist was deleted. Failed when the call failed: nothing
// stored, cache unchanged.
QCoro::Task<UpdateResult> replaceWorkingHoursPlan(UniversalEntityService& entities, UniversalOneToManyService& children,
                                                  qint64 therapistId, std::optional<int> rotationWeeks,
                                                  std::optional<QDate> anchor, std::vector<TherapistWorkingHour> rows,
                                                  std::vector<TherapistWorkingHour> base);

}  // namespace halvex
