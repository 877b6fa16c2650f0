#pragma once

namespace halvex {

// Where a prescription stands between its first appointment and its settled invoice.
enum class PrescriptionStatus { current, openAppointments, future, billable, awaitingPayment, settled, closed };

}  // namespace halvex
