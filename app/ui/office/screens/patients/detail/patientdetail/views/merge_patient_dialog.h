#pragma once

#include "data/entities/db/patient.h"
#include "ui/shared/views/dialog_host.h"

#include <QVariantMap>

#include <optional>
#include <vector>

namespace halvex {

// The line under a candidate's name: birth date ("dd.MM.yyyy"), phone, city and e-mail, each when set,
// joined by " · "; "keine weiteren Angaben" without any.
QString mergeCandidateDetails(const Patient& patient);
// True when both birth dates are set and fall on different calendar days.
bool birthDatesDiffer(const Patient& shown, const Patient& candidate);
// The dialog's properties: shownName and candidates [{id, name, details, otherBirthDate}] in order.
QVariantMap mergeDialogProperties(const std::vector<Patient>& candidates, const Patient& shown);

// "Patienten zusammenführen": the id of the candidate the user picked, none when closed without one.
QCoro::Task<std::optional<qint64>> showMergePatientDialog(std::vector<Patient> candidates, Patient shown,
                                                          DialogHost& host = DialogHost::shared());

}  // namespace halvex
