#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/treatment.h"
#include "data/entities/db/treatment_links.h"

namespace halvex::db {

// The treatment catalogue; live rows are "deleted IS NOT TRUE", no ordering.
class TreatmentDao : public BaseEntityDao<Treatment> {
public:
    explicit TreatmentDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<Treatment> tableMapping();
};

// Treatments prescribed per prescription; first id column "prescription_id", no live-row filter.
class PrescriptionTreatmentDao : public BaseAssociationDao<PrescriptionTreatment> {
public:
    explicit PrescriptionTreatmentDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<PrescriptionTreatment> tableMapping();
};

// Treatments given per appointment; first id column "appointment_id", no live-row filter.
class AppointmentTreatmentDao : public BaseAssociationDao<AppointmentTreatment> {
public:
    explicit AppointmentTreatmentDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<AppointmentTreatment> tableMapping();
};

}  // namespace halvex::db
