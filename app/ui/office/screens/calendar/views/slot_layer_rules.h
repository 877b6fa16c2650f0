#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/enums/staff_enums.h"
#include "data/services/appointmentfinder/scheduling_utils.h"

#include <QColor>
#include <QDate>
#include <QString>

#include <functional>
#include <optional>
#include <utility>
#include <vector>

namespace halvex::slotlayer {

// The block reasons, compared by value between the slot layer and its dialogs.
inline const QString kNoWorkingHoursYet = QStringLiteral("Noch keine Arbeitszeiten");
inline const QString kAbsent = QStringLiteral("Urlaub");
inline const QString kTaken = QStringLiteral("Belegt");
inline const QString kNoWorkingTime = QStringLiteral("Keine Arbeitszeit");
inline const QString kHoliday = QStringLiteral("Feiertag");
inline const QString kNoShift = QStringLiteral("Keine Schicht");
inline const QString kMeeting = QStringLiteral("Meeting");

// One day column of the calendar with everything the slot layer decides from. `details` are the
// shown therapists, sorted by id (see sortedDetails); `appointments` every appointment of the day.
struct SlotDay {
    QDate date;
    double width = 0;
    double height = 0;
    double heightPerMinute = 1;
    int openingHour = 7;
    int slotLength = 15;  // at least 1
    int appointmentDurationMinutes = 30;
    std::vector<AppointmentWithDetails> appointments;
    std::vector<TherapistWithDetails> details;
    bool isHoliday = false;
    bool showWeekends = false;
    SchedulingMode mode = SchedulingMode::fixed;
    // Whether a neighbouring day is a public holiday for the practice; unset: never.
    std::function<bool(const QDate&)> holidayOn;
};

// Ascending by therapist id, a missing id as 0.
std::vector<TherapistWithDetails> sortedDetails(std::vector<TherapistWithDetails> details);

// ---- Position to time and therapist
// The start minute of the grid cell at y (snapped down, not bounded to the day).
int cellMinuteAt(const SlotDay& day, double y);
// That cell's start on the day; none before 00:00 or from 24:00 on.
std::optional<Timestamp> timeAt(const SlotDay& day, double y);
// The sub-column's therapist at x (clamped to the first and last); none without therapists.
std::optional<Therapist> therapistAt(const SlotDay& day, double x);
// (left inset, right inset) of the therapist's sub-column; ghosts keep 1 px from the outer edges
// and an unknown therapist gives (1, 1).
std::pair<double, double> columnBounds(const SlotDay& day, std::optional<qint64> therapistId);
// The same for the backgrounds: no margin, (0, 0) for an unknown therapist.
std::pair<double, double> backgroundColumnBounds(const SlotDay& day, std::optional<qint64> therapistId);
// The column's day at the minute.
Timestamp atMinute(const QDate& date, int minuteOfDay);
int minuteOfDay(const Timestamp& t);

// ---- Overlap and parallel booking (d defaults to the default length)
std::vector<AppointmentWithDetails> overlappingAppointments(const SlotDay& day, const Therapist& therapist,
                                                            const Timestamp& start, std::optional<int> d = {});
bool overlapsExistingAppointment(const SlotDay& day, const Therapist& therapist, const Timestamp& start,
                                 std::optional<int> d = {});
bool allowsParallel(const SlotDay& day, const Therapist& therapist, const Timestamp& start, std::optional<int> d = {});

// The longest new appointment from start: up to the therapist's next appointment or meeting, else
// to midnight.
int maxCreateDurationMinutes(const SlotDay& day, const Therapist& therapist, const Timestamp& start);
// The create length while the pointer is over the cell starting at pointerMinute: follows the cell's
// lower edge, never below the default length, never above the maximum unless that is below the default.
int createDurationMinutes(const SlotDay& day, const Therapist& therapist, const Timestamp& start, int pointerMinute);

// ---- Block reasons
// The column's day lies before the creation day of createdAt.
bool beforeCreation(const QDate& day, const Timestamp& createdAt);
std::optional<QString> scheduleBlockReason(const SlotDay& day, const Therapist& therapist, const Timestamp& start,
                                           int d);
std::optional<QString> unavailabilityReason(const SlotDay& day, const Therapist& therapist, const Timestamp& start,
                                            std::optional<int> d = {}, bool allowParallel = false);
bool isMeetingReason(const QString& reason);
// "Keine Arbeitszeit", "Feiertag" and "Keine Schicht": creatable after a confirmation.
bool isSoftReason(const QString& reason);

// ---- Slot activation
enum class SlotRoute {
    none,                // "Belegt": nothing happens
    promptWorkingHours,  // "Noch keine Arbeitszeiten"
    blocked,             // "Urlaub"
    confirmMeeting,
    chooser,             // the slot action chooser, with the reason if any
    create,              // straight to the patient selection
    confirmOutside,      // a soft reason
};
struct SlotActivation {
    SlotRoute route = SlotRoute::none;
    std::optional<QString> reason;
    friend bool operator==(const SlotActivation&, const SlotActivation&) = default;
};
QString slotRouteName(SlotRoute route);
SlotActivation activateSlot(const SlotDay& day, const Therapist& therapist, const Timestamp& start, int d,
                            bool showChooser);

// A dragged appointment may not land at start in the therapist's column.
bool hasDragConflict(const SlotDay& day, const AppointmentWithDetails& appointment, const Timestamp& start,
                     const Therapist& therapist);

// ---- Windows of minutes
std::vector<MinuteWindow> intersectWindows(const std::vector<MinuteWindow>& w, const std::vector<MinuteWindow>& x);
std::vector<MinuteWindow> subtractWindows(std::vector<MinuteWindow> w, const std::vector<MinuteWindow>& x);

// ---- Backgrounds
// Per-corner radii of a box (16 or 0).
struct Corners {
    double topLeft = 16, topRight = 16, bottomLeft = 16, bottomRight = 16;
    friend bool operator==(const Corners&, const Corners&) = default;
};
// An open area of a therapist: left/right are x positions, filled with the colour at alpha 30.
struct OpenArea {
    qint64 therapistId = 0;
    int startMin = 0, endMin = 0;
    double left = 0, right = 0, top = 0, height = 0;
    Corners corners;
    QColor color;
    friend bool operator==(const OpenArea&, const OpenArea&) = default;
};
// A concave joint of an open area with its neighbour: a fill box and a cut-out box over it.
struct InvertedCorner {
    double fillLeft = 0, fillWidth = 0, fillTop = 0;
    double cutLeft = 0, cutWidth = 0, cutTop = 0;
    double height = 13;
    Corners cutCorners;  // only one corner rounded
    QColor color;        // the therapist colour at alpha 30, to be blended over onPrimary
    friend bool operator==(const InvertedCorner&, const InvertedCorner&) = default;
};
struct AbsenceStripe {
    qint64 therapistId = 0;
    double left = 0, right = 0, top = 0, height = 0;
    QString text;  // empty: no text (box under 28 px)
    int maxLines = 1;
    QColor color;
    friend bool operator==(const AbsenceStripe&, const AbsenceStripe&) = default;
};
struct MeetingBox {
    qint64 meetingId = 0;
    double top = 0, height = 0;
    QString title;
    friend bool operator==(const MeetingBox&, const MeetingBox&) = default;
};
struct TherapistLabel {
    qint64 therapistId = 0;
    double left = 0, right = 0;
    QString text;
    QColor color;
    friend bool operator==(const TherapistLabel&, const TherapistLabel&) = default;
};
struct SlotBackgrounds {
    std::vector<OpenArea> areas;
    std::vector<InvertedCorner> invertedCorners;
    std::vector<AbsenceStripe> stripes;
    std::vector<MeetingBox> meetings;
    std::vector<TherapistLabel> labels;
    friend bool operator==(const SlotBackgrounds&, const SlotBackgrounds&) = default;
};

// The working windows of a therapist on the column's day (shifts in roster mode; on a holiday the
// Sunday hours), and those minus absences in force.
std::vector<MinuteWindow> workingWindows(const SlotDay& day, const TherapistWithDetails& details);
std::vector<MinuteWindow> openWindows(const SlotDay& day, const TherapistWithDetails& details);
// The neighbouring day's edge column (the first or last therapist) is coloured at the minute.
bool crossDayColoredAt(const SlotDay& day, int dayOffset, bool useLast, int minute);

std::vector<OpenArea> buildOpenAreas(const SlotDay& day, std::vector<InvertedCorner>* invertedCorners = nullptr);
std::vector<AbsenceStripe> buildAbsenceStripes(const SlotDay& day);
std::vector<MeetingBox> buildMeetings(const SlotDay& day);
std::vector<TherapistLabel> buildTherapistLabels(const SlotDay& day);
SlotBackgrounds buildBackgrounds(const SlotDay& day);

// The ghosts' texts: "HH:mm – HH:mm\n<d> Min." and the therapist's initials.
QString createGhostText(const Timestamp& start, int d);
QString therapistInitials(const Therapist& therapist);
// A colour with its alpha channel set to n of 255.
QColor withAlpha(QColor color, int n);

}  // namespace halvex::slotlayer
