#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment_with_details.h"

#include <QColor>
#include <QString>

#include <array>
#include <functional>
#include <optional>
#include <vector>

namespace halvex {

enum class AppointmentIndicatorPriority { critical, normal };

// One small icon with its German tooltip that marks an open task or a fact of an appointment.
// `rounded`: the glyph is of the rounded icon style.
struct AppointmentIndicator {
    int icon = 0;
    AppointmentIndicatorPriority priority = AppointmentIndicatorPriority::normal;
    QString tooltip;
    bool rounded = false;
    friend bool operator==(const AppointmentIndicator&, const AppointmentIndicator&) = default;
};

namespace indicator_icons {
inline constexpr int kPastWithoutStatus = 0xF1BB;
inline constexpr int kReportMissing = 0xF040;
inline constexpr int kHeldMail = 0xEA0A;
inline constexpr int kRequest = 0xE614;
inline constexpr int kHomeVisit = 0xE9B2;  // rounded style
inline constexpr int kNote = 0xF1FC;
inline constexpr int kBirthday = 0xE7E9;
inline constexpr int kAnamnesis = 0xE85F;
inline constexpr int kUnsignedDocuments = 0xF5A0;
inline constexpr int kPrescriptionIncomplete = 0xE121;
inline constexpr int kFirstAppointment = 0xE400;
inline constexpr int kLastAppointment = 0xF0C6;
inline constexpr int kRecentlyCreated = 0xE05E;
}  // namespace indicator_icons

// The two icons that stand for a therapist's own tasks: past without status, report missing.
inline constexpr std::array<int, 2> therapistActionIcons{indicator_icons::kPastWithoutStatus,
                                                         indicator_icons::kReportMissing};

// The clock and the app-lock state that the indicator rules read. Empty members read the
// application clock and the registered app-lock service.
struct IndicatorEnvironment {
    std::function<Timestamp()> now;
    // The therapist id of an unlocked therapist session, else none.
    std::function<std::optional<qint64>()> activeTherapistId;
};

// The rules that turn an appointment's open tasks into indicators, badge numbers and red counts.
// Stateless: every answer is a function of the arguments, the clock and the app-lock state.
class AppointmentIndicators {
public:
    explicit AppointmentIndicators(IndicatorEnvironment env = {});

    // Every indicator of the appointment, in the fixed order of the kinds.
    std::vector<AppointmentIndicator> indicatorsFor(const AppointmentWithDetails& a,
                                                    std::optional<Timestamp> now = {}) const;
    // Those shown on the tile and in the quick view: none for an appointment that did not take place;
    // for one that ended before today only the status, report and mail tasks.
    std::vector<AppointmentIndicator> visibleIndicatorsFor(const AppointmentWithDetails& a) const;
    // The appointment ended before local midnight at the start of now's day.
    bool isOlderPast(const AppointmentWithDetails& a, std::optional<Timestamp> now = {}) const;
    bool appointmentNeedsReport(const Appointment& a) const;
    bool isBirthdayOnDay(const AppointmentWithDetails& a) const;
    std::optional<qint64> activeTherapistId() const;
    bool isTherapistSession() const { return activeTherapistId().has_value(); }
    bool isForeignForActiveTherapist(const AppointmentWithDetails& a) const;
    bool countsForActiveUser(int icon) const;
    bool showsRedBadge(const AppointmentWithDetails& a, std::optional<Timestamp> now = {}) const;
    bool showsIndicatorRed(const AppointmentWithDetails& a, const AppointmentIndicator& indicator,
                           std::optional<Timestamp> now = {}) const;
    int badgeCountOf(const std::vector<AppointmentIndicator>& indicators, const AppointmentWithDetails& a) const;
    QColor badgeColorOf(const QColor& errorColor, const std::vector<AppointmentIndicator>& indicators,
                        const AppointmentWithDetails& a) const;
    int redIndicatorCount(const AppointmentWithDetails& a, std::optional<Timestamp> now = {}) const;
    int therapistTaskRedCount(const AppointmentWithDetails& a, std::optional<Timestamp> now = {}) const;
    // The count of the navigation badge: the red count within this week, only the therapist's own
    // tasks for the two weeks before it, nothing for older ones.
    int navBadgeRedIndicatorCount(const AppointmentWithDetails& a, const Timestamp& now) const;

    // Status planned and the end before the current time.
    bool isPastPlanned(const Appointment& a) const;
    // Created less than 180 minutes before the current time.
    bool isRecentlyCreated(const Appointment& a) const;
    Timestamp currentTime() const;

private:
    IndicatorEnvironment m_env;
};

// The status colours of the indicator badges and status pills.
inline constexpr quint32 kStatusGreen = 0xFF318843;
inline constexpr quint32 kStatusTeal = 0xFF008EA8;
inline constexpr quint32 kStatusRed = 0xFFC34A36;

}  // namespace halvex
