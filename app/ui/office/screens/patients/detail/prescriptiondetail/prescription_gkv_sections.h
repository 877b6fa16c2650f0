#pragma once

#include "core/timestamp.h"

#include <QString>
#include <QVariantMap>

namespace halvex {

class PrescriptionDetailViewModel;

// "2×", "1–2×" from the texts of the two frequency fields; empty without a minimum.
QString gkvFrequencyLabel(const QString& minText, const QString& maxText);

// The values of the sections "GKV-Abrechnung", "Zuzahlung" and "Rückseite der Verordnung".
QVariantMap gkvSectionValues(const PrescriptionDetailViewModel& vm, const Timestamp& now);

}  // namespace halvex
