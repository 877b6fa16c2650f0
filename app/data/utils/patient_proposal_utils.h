#pragma once

#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"

#include <QString>
#include <QStringList>

namespace halvex {

// The 18 master-data keys (backend column names) a questionnaire proposal is compared on, in order.
const QStringList& proposalMasterDataKeys();

// Whether a patient's change proposal still asks the staff for anything: for a "complaint_proposal" at
// least one proposed complaint (a map in its "complaints" list); for any other a master-data key whose
// proposed value, trimmed and not empty, differs exactly from the patient's current one (for
// "birth_date" only the date parts are compared). Review status and deleted flag are the caller's.
bool isPatientProposalActionable(const PatientSignature& signature, const Patient& patient);

// The patient's current value for a master-data key as text; empty for an absent value or another key.
QString patientProposalFieldValue(const QString& key, const Patient& patient);

}  // namespace halvex
