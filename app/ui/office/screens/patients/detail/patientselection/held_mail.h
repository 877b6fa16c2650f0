#pragma once

#include "data/entities/db/appointment_with_details.h"

#include <QObject>
#include <QString>

namespace halvex {

// Opens the held appointment mail of the patient (new appointments or appointment changes). Until the
// messages area has a page per mail this is the messages screen; nothing once the context is gone.
void openHeldMailForPatient(QObject* context, qint64 patientId, const QString& patientName);

// Opens the held appointment mail that holds this appointment; the messages screen for now, as above.
void openHeldAppointmentMail(QObject* context, const AppointmentWithDetails& appointment);

}  // namespace halvex
