#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_row.h"

#include <QByteArray>

#include <optional>
#include <vector>

namespace halvex {

// What the back-side sheet shows.
struct GkvBackSidePdfData {
    Office office;
    std::optional<QByteArray> logoBytes;  // PDF-safe
    Patient patient;
    Prescription prescription;
    std::vector<GkvBackSideRow> rows;
};

// The treatment days of a statutory prescription with an empty signature cell each.
class GkvBackSidePdfRenderer {
public:
    QByteArray buildPdf(const GkvBackSidePdfData& data) const;
};

}  // namespace halvex
