#pragma once

#include "core/date_time_range.h"
#include "core/timestamp.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/appointmentfinder/calendar_entry.h"
#include "data/services/appointmentfinder/local_time.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

class HolidayService;

// A slot the user has already chosen in the planner, with its therapist.
struct ChosenSlot {
    DateTimeRange range;
    std::optional<qint64> therapistId;
};

// Everything the finder needs for one therapist. All instants are local wall-clock times.
struct FinderInput {
    std::optional<int> amount;           // appointments wanted in total
    std::optional<int> timesPerWeek;     // absent for a one-time appointment
    std::optional<int> durationMinutes;  // of one appointment
    DateTimeRange window;                // the span to plan in
    std::vector<Appointment> patientAppointments;
    std::vector<DateTimeRange> patientAvailability;
    std::vector<ChosenSlot> newSlots;                  // chosen for this plan
    std::vector<DateTimeRange> therapistBookedRanges;  // upcoming appointments and other plans' slots
    std::vector<TherapistAbsence> absences;
    std::vector<TherapistWorkingHour> workingHours;
    std::optional<QString> postalCode;  // of the practice
    bool showWeekends = false;
    std::optional<Timestamp> rotationAnchorDate;
    int rotationWeeks = 1;
    SchedulingMode schedulingMode = SchedulingMode::fixed;
    int slotMinutes = 15;
    std::vector<TherapistMeeting> meetings;  // of the whole practice; each blocks its weekday window
    std::vector<TherapistShift> shifts;
    int weekInterval = 1;  // 1 weekly or one-time, 2 every two weeks
};

// The finder's steps, pure functions over the values passed in.

// Sorted by start; ranges that overlap or touch become one.
std::vector<DateTimeRange> mergeOverlappingRanges(const std::vector<DateTimeRange>& ranges);
// Each cut in turn removes its span from every range it overlaps, leaving the pieces before and after.
std::vector<DateTimeRange> cutOutRanges(const std::vector<DateTimeRange>& ranges,
                                        const std::vector<DateTimeRange>& cuts);
// rangesOverlap (strict: touching ranges do not overlap) is in local_time.h.

// The availability without the patient's appointments and the blocked time, keeping ranges that
// overlap the window and last at least one whole minute (not clipped to the window).
std::vector<DateTimeRange> getPatientAvailableRanges(const DateTimeRange& window,
                                                     const std::vector<DateTimeRange>& availability,
                                                     const std::vector<DateTimeRange>& patientRanges,
                                                     const std::vector<DateTimeRange>& blocked);
// Per day of the window at most one start: the first free range of the day long enough for the
// duration; days with a patient appointment or a chosen slot give none.
std::vector<Timestamp> findFirstDateTimeRangesOnValidDays(std::optional<int> durationMinutes,
                                                          const std::vector<DateTimeRange>& newRanges,
                                                          const std::vector<Appointment>& patientAppointments,
                                                          const std::vector<DateTimeRange>& freeRanges,
                                                          const DateTimeRange& window);
// The candidates to suggest, week by week by the times per week and the week interval, in pick order.
std::vector<DateTimeRange> filterSuggestionsByFrequency(int remaining, const std::vector<DateTimeRange>& newRanges,
                                                        const std::vector<DateTimeRange>& patientRanges,
                                                        const std::vector<DateTimeRange>& candidates,
                                                        std::optional<int> timesPerWeek, int weekInterval);

// Time outside the working periods of each day of the window (working periods merged first).
std::vector<DateTimeRange> getTherapistBlockedTimesFromWorkingHours(
    const DateTimeRange& window, const std::vector<TherapistWorkingHour>& workingHours,
    const std::optional<Timestamp>& rotationAnchor, int rotationWeeks);
// Time outside the shifts of each day of the window.
std::vector<DateTimeRange> getTherapistBlockedTimesFromShifts(const DateTimeRange& window,
                                                              const std::vector<TherapistShift>& shifts);
// Each live meeting on each matching day of the window that overlaps it (not clipped).
std::vector<DateTimeRange> getTherapistBlockedTimesFromMeetings(const DateTimeRange& window,
                                                                const std::vector<TherapistMeeting>& meetings);
// Absences in force within the window, one range per day; an end at 00:00 counts the whole last date.
std::vector<DateTimeRange> getTherapistAbsencesDateTimeRanges(const DateTimeRange& window,
                                                              const std::vector<TherapistAbsence>& absences);
// The booked ranges that overlap the window, unclipped.
std::vector<DateTimeRange> getOldTherapistAppointmentDateTimeRanges(const DateTimeRange& window,
                                                                    const std::vector<DateTimeRange>& booked);
// A patientOld entry for each appointment overlapping the window.
std::vector<CalendarEntry> getOldPatientAppointmentEntries(const DateTimeRange& window,
                                                           const std::vector<Appointment>& appointments);
// Entries cut at each local midnight (pieces end at 23:59:59.999); empty entries vanish and the
// prescription id is not carried.
std::vector<CalendarEntry> splitEntriesAcrossDays(const std::vector<CalendarEntry>& entries);

// The same with a day table of the window shared between the steps (fewer time-zone conversions).
std::vector<Timestamp> findFirstDateTimeRangesOnValidDays(std::optional<int> durationMinutes,
                                                          const std::vector<DateTimeRange>& newRanges,
                                                          const std::vector<Appointment>& patientAppointments,
                                                          const std::vector<DateTimeRange>& freeRanges,
                                                          const DateTimeRange& window, const LocalDays& days);
std::vector<DateTimeRange> filterSuggestionsByFrequency(int remaining, const std::vector<DateTimeRange>& newRanges,
                                                        const std::vector<DateTimeRange>& patientRanges,
                                                        const std::vector<DateTimeRange>& candidates,
                                                        std::optional<int> timesPerWeek, int weekInterval,
                                                        const LocalDays& days);
std::vector<DateTimeRange> getTherapistBlockedTimesFromWorkingHours(
    const DateTimeRange& window, const std::vector<TherapistWorkingHour>& workingHours,
    const std::optional<Timestamp>& rotationAnchor, int rotationWeeks, const LocalDays& days);
std::vector<DateTimeRange> getTherapistBlockedTimesFromShifts(const DateTimeRange& window,
                                                              const std::vector<TherapistShift>& shifts,
                                                              const LocalDays& days);
std::vector<DateTimeRange> getTherapistBlockedTimesFromMeetings(const DateTimeRange& window,
                                                                const std::vector<TherapistMeeting>& meetings,
                                                                const LocalDays& days);
std::vector<DateTimeRange> getTherapistAbsencesDateTimeRanges(const DateTimeRange& window,
                                                              const std::vector<TherapistAbsence>& absences,
                                                              const LocalDays& days);
std::vector<CalendarEntry> splitEntriesAcrossDays(const std::vector<CalendarEntry>& entries, const LocalDays& days);

// The whole computation for one therapist; `now` is the current local time.
std::vector<CalendarEntry> computeCalendarEntries(const FinderInput& input, HolidayService& holidays,
                                                  const Timestamp& now);

namespace finder_detail {
// Up to the next slot boundary in minutes of the hour (seconds and below count as past the minute).
Timestamp roundUpToSlot(const Timestamp& time, int slotMinutes);
// Saturdays and Sundays of the window, midnight to midnight, clipped to it.
std::vector<DateTimeRange> weekendRanges(const DateTimeRange& window);
std::vector<DateTimeRange> weekendRanges(const DateTimeRange& window, const LocalDays& days);
// `count` of the suggestions, picked greedily for the best spacing with the other members of `all`.
std::vector<DateTimeRange> selectOptimallySpacedSuggestions(const std::vector<DateTimeRange>& all,
                                                            const std::vector<DateTimeRange>& suggestions, int count);
// Wide and even gaps between the starts score high.
double spacingScore(std::vector<DateTimeRange> ranges);
}  // namespace finder_detail

}  // namespace halvex
