#pragma once

#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

// The two steps of booking a calendar slot on a patient's active prescription, as the patient picker
// calls them: the question whether the slot may go onto the prescription, and the creation of the one
// appointment (true when it was created). Unless others are installed, the booking over the registered
// services.
struct SlotBooking {
    using Confirm = std::function<QCoro::Task<bool>(QPointer<QObject> context, PrescriptionWithDetails prescription,
                                                    QDateTime start)>;
    using Create = std::function<QCoro::Task<bool>(QPointer<QObject> context, std::optional<int> durationMinutes,
                                                   PrescriptionWithDetails prescription, PatientWithDetails patient,
                                                   std::optional<qint64> therapistId, QDateTime start)>;
    Confirm confirm;
    Create create;

    // The installed functions; what was not installed is the booking over the registered services.
    static SlotBooking installed();
    static void install(SlotBooking booking);
};

}  // namespace halvex
