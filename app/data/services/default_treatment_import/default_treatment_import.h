#pragma once

#include "data/entities/db/treatment.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

class UniversalEntityService;

// Adds the treatments of the backend's default catalogue that the practice lacks (by name, ignoring
// case, among its live treatments), one by one through the write path; the number stored. A failed read
// of the catalogue reaches the caller.
QCoro::Task<int> importDefaultTreatments(UniversalEntityService& entities, std::vector<Treatment> existing,
                                         qint64 officeId);

}  // namespace halvex
