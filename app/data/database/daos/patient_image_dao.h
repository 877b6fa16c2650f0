#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/patient_image.h"

namespace halvex::db {

// Patient media (table "patient_images"); live rows are "deleted = 0", lists newest first.
class PatientImageDao : public BaseEntityDao<PatientImage> {
public:
    explicit PatientImageDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<PatientImage> tableMapping();

    // The patient's live media, newest first.
    QCoro::Task<std::vector<PatientImage>> getByPatientId(qint64 patientId) const;
    Stream<std::vector<PatientImage>> observeByPatientId(qint64 patientId) const;
};

}  // namespace halvex::db
