#pragma once

#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/sent_email.h"
#include "ui/shared/navigation/route_args.h"

#include <QObject>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// Of the mails (newest first), the first held appointment mail that covers the appointment, or whose
// patient is the given one.
std::optional<SentEmail> heldAppointmentMailFor(const std::vector<SentEmail>& mails, qint64 appointmentId);
std::optional<SentEmail> heldAppointmentMailForPatient(const std::vector<SentEmail>& mails, qint64 patientId);

// The read-only detail of a held mail opened from elsewhere: the patient's name and a single recipient.
SentEmailDetailRouteArgs heldMailDetailArgs(const SentEmail& mail, const QString& patientName);

// Opens the newest held appointment mail (new appointments or appointment changes) of the patient as the
// sent-mail detail, or the messages tab when there is none; nothing once the context is gone.
void openHeldMailForPatient(QObject* context, qint64 patientId, const QString& patientName);

// The same for the newest held appointment mail that holds this appointment.
void openHeldAppointmentMail(QObject* context, const AppointmentWithDetails& appointment);

}  // namespace halvex
