#pragma once

#include "data/entities/db/therapist_working_hour.h"

#include <QDate>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

class UniversalEntityService;
class UniversalOneToManyService;

// Stores a therapist's weekly plan at the backend in one transaction (`replace_working_hours_plan`): the
// rotation, when it differs from the stored one, and all of the therapist's working-hour rows; then the
// returned therapist row and rows go into the cache. False when the call failed: then nothing was stored
// and the cache is unchanged.
QCoro::Task<bool> replaceWorkingHoursPlan(UniversalEntityService& entities, UniversalOneToManyService& children,
                                          qint64 therapistId, int rotationWeeks, std::optional<QDate> anchor,
                                          std::vector<TherapistWorkingHour> rows);

}  // namespace halvex
