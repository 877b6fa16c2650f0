#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/complaint.h"

namespace halvex::db {

// Complaints (table "pain_areas"); live rows are "deleted = 0", lists newest first.
class ComplaintDao : public BaseEntityDao<Complaint> {
public:
    explicit ComplaintDao(std::shared_ptr<DatabaseCore> core);
    static TableMapping<Complaint> tableMapping();

    // The patient's live complaints, newest first.
    Stream<std::vector<Complaint>> observeByPatientId(qint64 patientId) const;
};

}  // namespace halvex::db
