#pragma once

#include "data/entities/db/prescription.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class UniversalEntityService;

// The patient's holder prescription for appointments without prescription (type "orphan", not deleted)
// that no billed invoice refers to; else a new one, created now for the patient and the practice with
// every flag false. None when the creation failed.
QCoro::Task<std::optional<Prescription>> findOrCreateOrphanPrescription(UniversalEntityService& entities,
                                                                        qint64 officeId, qint64 patientId);

}  // namespace halvex
