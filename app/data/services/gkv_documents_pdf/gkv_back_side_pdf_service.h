#pragma once

#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_row.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

// The back-side sheet of a statutory prescription: one row per treatment day for the patient's
// signature, printed (or shared) as "Rueckseite_Verordnung.pdf" and filed among the patient's documents.
class GkvBackSidePdfService {
public:
    virtual ~GkvBackSidePdfService() = default;
    // False without a practice record; true once the sheet was handed on.
    virtual QCoro::Task<bool> printBackSide(Patient patient, Prescription prescription,
                                            std::vector<GkvBackSideRow> rows) = 0;
};

}  // namespace halvex
