/*
 * Converts working time slots to and from JSON and finds the slots that apply on a date.
 * workingHoursOn derives the weekday and the rotation week of the date and keeps the slots that
 * match both.
 */
#include "data/entities/db/therapist_working_hour.h"

#include "data/entities/db/therapist.h"

namespace halvex {

TherapistWorkingHour TherapistWorkingHour::fromJson(const Json& json) {
    const JsonRow r(json, u"therapist_working_hours");
    // week_index goes through strictNumber, so 1.0 is accepted and a missing key means week 0.
    return TherapistWorkingHour{
        .id = r.strictInt("id"),
        .createdAt = requiredDateTimeAsWritten(r, "created_at"),
        .therapistId = r.requiredInt("therapist_id"),
        .weekday = int(r.requiredInt("weekday")),
        .startTime = requiredTimeOfDay(r, "start_time"),
        .endTime = requiredTimeOfDay(r, "end_time"),
        .officeId = r.requiredInt("office_id"),
        .weekIndex = int(r.strictNumber("week_index").value_or(0)),
    };
}

Json TherapistWorkingHour::toJson() const {
    JsonRowWriter w;
    w.set("id", id)
        .asHeld("created_at", createdAt)
        .set("therapist_id", therapistId)
        .set("weekday", weekday)
        .set("start_time", backendTimeText(startTime))
        .set("end_time", backendTimeText(endTime))
        .set("office_id", officeId)
        .set("week_index", weekIndex);
    return w.take();
}

int rotationWeekIndex(std::optional<qint64> rotationWeeks, const std::optional<Timestamp>& anchorDate,
                      const QDate& date) {
    const qint64 weeks = rotationWeeks.value_or(1);
    // Also keeps zero and negative lengths out of the modulo below.
    if (weeks < 2) return 0;
    const QDate anchor = anchorDate ? anchorDate->date() : QDate(2024, 1, 1);
    // Calendar days between the two Mondays, so that a week across a clock change still counts as one.
    const QDate anchorMonday = anchor.addDays(1 - anchor.dayOfWeek());
    // dayOfWeek runs from 1 to 7, so a Monday stays put and a Sunday goes back six days.
    const QDate dateMonday = date.addDays(1 - date.dayOfWeek());
    // Floor arithmetic keeps dates before the anchor in range: one week earlier is -1, which in a
    // rotation of two gives 1.
    const qint64 wholeWeeks = floorDiv(anchorMonday.daysTo(dateMonday), 7);
    return int(floorMod(wholeWeeks, weeks));
}

int rotationWeekIndex(const Therapist& therapist, const QDate& date) {
    return rotationWeekIndex(therapist.rotationWeeks, therapist.rotationAnchorDate, date);
}

std::vector<TherapistWorkingHour> workingHoursOn(const Therapist& therapist,
                                                 const std::vector<TherapistWorkingHour>& slots, const QDate& date) {
    // Qt counts Monday as 1, the slots as 0.
    const int weekday = date.dayOfWeek() - 1;
    const int week = rotationWeekIndex(therapist, date);
    std::vector<TherapistWorkingHour> out;
    for (const auto& s : slots)
        if (s.weekday == weekday && s.weekIndex == week) out.push_back(s);
    return out;
}

}  // namespace halvex
