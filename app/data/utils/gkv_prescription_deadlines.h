#pragma once

#include "core/timestamp.h"
#include "data/entities/db/prescription.h"
#include "data/entities/enums/prescription_enums.h"

#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// `warning`: a deadline is near or a plan breaks a rule that can still be mended; `expired`: it has passed.
enum class GkvDeadlineSeverity { warning, expired };

// "GkvDeadlineSeverity." and the member name.
QString debugText(GkvDeadlineSeverity severity);

struct GkvDeadlineWarning {
    GkvDeadlineSeverity severity;
    QString title;  // shown in a status pill
    QString text;
};

// True when the text, trimmed and upper-cased, is "T", "K" or "F".
bool hasInterruptionMark(const std::optional<QString>& mark);

// The statutory forms: statutory, statutoryBlanko, dentist and dischargeManagement.
inline bool isGkvFormType(PrescriptionFormType f) { return isStatutoryForm(f); }

// The statutory deadlines of a prescription and its appointment starts (any order, duplicates kept), in
// this order: start of treatment, period of validity, interruption, frequency (exceeded, short) and the
// co-payment exemption at the turn of the year. Empty with the GKV switch off, for an orphan, a form that
// is not statutory, or without issue or prescription date. Dates are compared as local calendar dates.
std::vector<GkvDeadlineWarning> deadlineWarningsFor(const Prescription& prescription,
                                                    const std::vector<Timestamp>& appointmentStarts,
                                                    const std::optional<Timestamp>& coPaymentExemptUntil,
                                                    bool gkvEnabled, const Timestamp& now);

// The warnings as the deadline section reads them: maps of "severity" ("warning" or "expired"), "title"
// and "text".
QVariantList deadlineWarningsForView(const std::vector<GkvDeadlineWarning>& warnings);

}  // namespace halvex
