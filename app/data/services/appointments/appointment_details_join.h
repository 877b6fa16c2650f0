#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/treatment_links.h"

#include <QHash>

#include <memory>
#include <vector>

namespace halvex {

// The current lists the appointment read model joins, in the order of the related streams.
struct AppointmentJoinInputs {
    const std::vector<Appointment>& appointments;  // deleted ones included
    const std::vector<Therapist>& therapists;
    const std::vector<Patient>& patients;
    const std::vector<AppointmentTreatment>& links;
    const std::vector<Treatment>& treatments;
    const std::vector<Complaint>& complaints;
    const std::vector<OfficeDocument>& documents;
    const std::vector<PatientSignature>& signatures;
    const std::vector<Prescription>& prescriptions;
    const std::vector<Room>& rooms;
    const std::vector<Office>& offices;  // the first one is the practice
    const std::vector<SentEmail>& sentEmails;
};

// One details value per appointment that has its records, in the order of the appointments. Index maps
// are built once, then one pass over the appointments: linear in the sizes of the lists.
std::vector<AppointmentWithDetails> joinAppointmentsWithDetails(const AppointmentJoinInputs& in);

// The same join kept from one emission to the next. While the related lists stay (relatedChanged not
// called since the last join), the details of every appointment equal to the one joined before are
// taken over and only new or changed appointments are joined again; the first/last flags are computed
// anew each time, as any appointment of a patient can move them.
class AppointmentDetailsJoiner {
public:
    AppointmentDetailsJoiner();
    ~AppointmentDetailsJoiner();
    AppointmentDetailsJoiner(const AppointmentDetailsJoiner&) = delete;
    AppointmentDetailsJoiner& operator=(const AppointmentDetailsJoiner&) = delete;

    std::vector<AppointmentWithDetails> join(const AppointmentJoinInputs& in);
    // A related list changed: the next join builds everything again.
    void relatedChanged() { m_relatedChanged = true; }
    // How many appointments the last join built instead of taking them over.
    std::size_t rejoined() const { return m_rejoined; }

private:
    struct Related;
    std::unique_ptr<Related> m_related;
    bool m_relatedChanged = false;
    std::vector<AppointmentWithDetails> m_last;
    QHash<qint64, qsizetype> m_index;  // appointment id → position in m_last
    std::size_t m_rejoined = 0;
};

}  // namespace halvex
