#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/patient_signature.h"

namespace halvex::db {

// Signatures and proposals; live rows are "deleted IS NOT TRUE", no ordering.
class PatientSignatureDao : public BaseEntityDao<PatientSignature> {
public:
    explicit PatientSignatureDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<PatientSignature> tableMapping();

    Stream<std::vector<PatientSignature>> observeByPatient(qint64 patientId) const;
    // The patient's "questionnaire" rows with status "pending".
    Stream<std::vector<PatientSignature>> observePendingProposals(qint64 patientId) const;
    // The patient's "complaint_proposal" rows with status "pending".
    Stream<std::vector<PatientSignature>> observePendingComplaintProposals(qint64 patientId) const;
};

}  // namespace halvex::db
