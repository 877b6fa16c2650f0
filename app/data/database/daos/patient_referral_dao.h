#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/patient_referral.h"

namespace halvex::db {

// Recommendations; live rows are "deleted IS NOT TRUE", no ordering.
class PatientReferralDao : public BaseEntityDao<PatientReferral> {
public:
    explicit PatientReferralDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<PatientReferral> tableMapping();
};

}  // namespace halvex::db
