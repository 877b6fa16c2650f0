#pragma once

#include "data/entities/db/sent_email.h"

#include <QSet>

#include <vector>

namespace halvex {

// The ids of the appointments that held appointment mails name: every mail that is not deleted, is
// "pending", is no letter and holds "appointment_changes" or "new_appointments", with the ids of its
// metadata lists "appointment_ids", "rescheduled_appointment_ids" and "cancelled_appointment_ids"
// (integers or texts of digits).
QSet<qint64> heldAppointmentMailIds(const std::vector<SentEmail>& mails);

}  // namespace halvex
