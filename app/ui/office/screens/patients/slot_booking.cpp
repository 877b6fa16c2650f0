#include "ui/office/screens/patients/slot_booking.h"

#include "core/debug_log.h"

namespace halvex {

namespace {

SlotBooking& current() {
    static SlotBooking booking;
    return booking;
}

}  // namespace

SlotBooking SlotBooking::installed() {
    SlotBooking b = current();
    if (!b.confirm)
        b.confirm = [](QPointer<QObject>, PrescriptionWithDetails, QDateTime) -> QCoro::Task<bool> {
            debugLog(u"⏭️ Terminbuchung für den Slot nicht verfügbar."_qs);
            co_return false;
        };
    if (!b.create)
        b.create = [](QPointer<QObject>, std::optional<int>, PrescriptionWithDetails, PatientWithDetails,
                      std::optional<qint64>, QDateTime) -> QCoro::Task<bool> {
            debugLog(u"⏭️ Terminbuchung für den Slot nicht verfügbar."_qs);
            co_return false;
        };
    return b;
}

void SlotBooking::install(SlotBooking booking) { current() = std::move(booking); }

}  // namespace halvex
