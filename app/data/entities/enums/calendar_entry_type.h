#pragma once

namespace halvex {

// The kind of an entry of the appointment finder's preview; never stored.
enum class CalendarEntryType {
    therapistBlocked,       // the therapists cannot be booked
    patientOld,             // an appointment the patient already has
    patientAvailable,       // the patient is available
    patientNew,             // a slot already chosen in the appointment planner
    appointmentSuggestion,  // a slot the finder suggests
};

}  // namespace halvex
