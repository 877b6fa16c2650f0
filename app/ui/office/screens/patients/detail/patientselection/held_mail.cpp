#include "ui/office/screens/patients/detail/patientselection/held_mail.h"

#include "data/services/toast/toast_service.h"
#include "ui/office/navigation/navigation_helpers.h"
#include "ui/office/navigation/routes.h"

namespace halvex {

void openHeldMailForPatient(QObject* context, qint64 patientId, const QString& patientName) {
    (void)patientId;
    (void)patientName;
    if (!isContextMounted(context)) return;
    navigate(context, routeNamed(route_names::kCommunication));
}

void openHeldAppointmentMail(QObject* context, const AppointmentWithDetails& appointment) {
    openHeldMailForPatient(context, appointment.appointment.patientId,
                           (appointment.patient.firstName + u' ' + appointment.patient.lastName).trimmed());
}

}  // namespace halvex
