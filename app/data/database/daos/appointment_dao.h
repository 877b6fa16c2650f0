/*
 * Declares data access for the local appointment table: the generic entity operations plus two
 * lookups by time range.
 */
#pragma once

#include "data/database/dao_instances.h"
#include "data/entities/db/appointment.h"

namespace halvex::db {

class AppointmentDao : public BaseEntityDao<Appointment> {
public:
    explicit AppointmentDao(std::shared_ptr<DatabaseCore> core);

    // Static, because the constructor needs the result before the object exists.
    static TableMapping<Appointment> tableMapping();

    // Live planned or requested appointments beginning in [from, to), earliest first.
    QCoro::Task<std::vector<Appointment>> getAppointmentsForTherapistWithinRange(qint64 therapistId, Timestamp from,
                                                                                 Timestamp to) const;
    // Same window and status filter for one patient, whoever the therapist is.
    QCoro::Task<std::vector<Appointment>> getAppointmentsForPatientWithinRange(qint64 patientId, Timestamp from,
                                                                               Timestamp to) const;
};

}  // namespace halvex::db
