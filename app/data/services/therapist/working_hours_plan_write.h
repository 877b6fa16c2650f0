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

// Stores a therapist's weekly plan at the backend in one transaction: the rotation, when it differs from
// the stored one, and all of the therapist's working-hour rows, while those are still the rows `base`
// (the ones the page showed); then the returned therapist row and rows go into the cache, in turn with
// the tables' other writes. Changed when the rows were replaced elsewhere meanwhile, Failed when the call
// failed: then nothing was stored and the cache is unchanged.
QCoro::Task<UpdateResult> replaceWorkingHoursPlan(UniversalEntityService& entities, UniversalOneToManyService& children,
                                                  qint64 therapistId, int rotationWeeks, std::optional<QDate> anchor,
                                                  std::vector<TherapistWorkingHour> rows,
                                                  std::vector<TherapistWorkingHour> base);

}  // namespace halvex
