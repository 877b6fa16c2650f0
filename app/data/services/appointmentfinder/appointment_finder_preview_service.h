#pragma once

#include "data/services/appointmentfinder/appointment_finder.h"

#include <vector>

namespace halvex {

class HolidayService;

// The preview of one therapist for the appointment planner: blocked time, the patient's
// appointments, available time, suggestions and chosen slots. Reads nothing stored and shares
// nothing between calls, so the planner may run it on a worker thread.
class AppointmentFinderPreviewService {
public:
    virtual ~AppointmentFinderPreviewService() = default;
    virtual std::vector<CalendarEntry> getCalenderEntries(const FinderInput& input) const = 0;
};

class AppointmentFinderPreviewServiceImpl : public AppointmentFinderPreviewService {
public:
    explicit AppointmentFinderPreviewServiceImpl(HolidayService& holidays) : m_holidays(holidays) {}

    std::vector<CalendarEntry> getCalenderEntries(const FinderInput& input) const override;

    // The current local time (Clock, replaceable in tests).
    static Timestamp now();

private:
    HolidayService& m_holidays;
};

}  // namespace halvex
