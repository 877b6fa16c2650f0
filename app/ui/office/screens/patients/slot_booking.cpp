/*
 * Keeps one process-wide pair of booking functions and, at each lookup, fills the empty ones with
 * the booking over the registered services.
 */
#include "ui/office/screens/patients/slot_booking.h"

#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"

namespace halvex {

namespace {

SlotBooking& current() {
    static SlotBooking booking;
    return booking;
}

}  // namespace

SlotBooking SlotBooking::installed() {
    // Works on a copy, so the defaults are never stored and an empty function stays replaceable.
    SlotBooking b = current();
    if (!b.confirm)
        b.confirm = [](QPointer<QObject> context, PrescriptionWithDetails prescription, QDateTime start) {
            // The services are fetched when the booking runs, not when installed() is called.
            return confirmActivePrescriptionForSlot(std::move(context), std::move(prescription), std::move(start),
                                                    SlotBookingDependencies::fromRegistry());
        };
    if (!b.create)
        b.create = [](QPointer<QObject> context, std::optional<int> durationMinutes, PrescriptionWithDetails prescription,
                      PatientWithDetails patient, std::optional<qint64> therapistId, QDateTime start) {
            return createAppointmentForSlot(std::move(context), durationMinutes, std::move(prescription),
                                            std::move(patient), therapistId, std::move(start),
                                            SlotBookingDependencies::fromRegistry());
        };
    return b;
}

// Replaces both functions together: installing only create also drops an earlier confirm.
void SlotBooking::install(SlotBooking booking) { current() = std::move(booking); }

}  // namespace halvex
