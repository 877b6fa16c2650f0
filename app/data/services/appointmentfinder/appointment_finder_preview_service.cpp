/*
 * Passes each planner input to computeCalendarEntries with the injected holiday service and a
 * local time read afresh per call.
 */
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"

#include "core/clock.h"

namespace halvex {

Timestamp AppointmentFinderPreviewServiceImpl::now() { return Clock::now().toLocal(); }

std::vector<CalendarEntry> AppointmentFinderPreviewServiceImpl::getCalenderEntries(const FinderInput& input) const {
    return computeCalendarEntries(input, m_holidays, now());
}

}  // namespace halvex
