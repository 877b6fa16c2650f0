/*
 * Works out which open tasks an appointment has and how loudly to show them. indicatorsFor builds
 * the full list, visibleIndicatorsFor trims it for display, and the badge methods take such a list
 * for their number and colour. Red depends on three things together: a critical priority, an
 * appointment that showsRedBadge admits, and an icon that counts for the user at the screen. The
 * count methods apply these same rules for totals, with the time window of the navigation badge on
 * top.
 */
#include "ui/shared/views/event/appointment_indicators.h"

#include "core/clock.h"
#include "data/di/service_registry.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/appointmentfinder/scheduling_utils.h"

#include <algorithm>

namespace halvex {

namespace {

using Priority = AppointmentIndicatorPriority;
namespace ic = indicator_icons;

QDate localDate(const Timestamp& t) { return t.toLocal().date(); }

bool wasCanceled(const Appointment& a) { return a.wasCanceled(); }

// None if no app-lock service is registered or the session is not a therapist's; callers take none
// as "no therapist restriction".
std::optional<qint64> registryActiveTherapistId() {
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (!registry.isRegistered<AppLockService>()) return std::nullopt;
    const AppLockState state = registry.get<AppLockService>().currentState();
    if (state.activeAccessType != ActiveAccessType::therapist) return std::nullopt;
    return state.activeTherapistId;
}

QString trimmedNote(const Appointment& a) { return a.note ? a.note->trimmed() : QString(); }

}  // namespace

AppointmentIndicators::AppointmentIndicators(IndicatorEnvironment env) : m_env(std::move(env)) {}

Timestamp AppointmentIndicators::currentTime() const { return m_env.now ? m_env.now() : Clock::now(); }

std::optional<qint64> AppointmentIndicators::activeTherapistId() const {
    // A supplied function has the last word: if it returns none, the registry is not asked.
    return m_env.activeTherapistId ? m_env.activeTherapistId() : registryActiveTherapistId();
}

bool AppointmentIndicators::isPastPlanned(const Appointment& a) const {
    return a.appointmentStatus() == AppointmentStatus::planned && a.end < currentTime();
}

bool AppointmentIndicators::isRecentlyCreated(const Appointment& a) const {
    if (!a.createdAt) return false;
    // The rounding does not move the limit: 179 minutes 59 seconds become 179 and are recent,
    // exactly 180 are not. A creation time ahead of the clock gives a negative number and counts
    // as recent.
    const qint64 minutes = (currentTime().micros() - a.createdAt->micros()) / 60'000'000;  // toward zero
    return minutes < 180;
}

std::vector<AppointmentIndicator> AppointmentIndicators::indicatorsFor(const AppointmentWithDetails& d,
                                                                       std::optional<Timestamp> now) const {
    const Appointment& a = d.appointment;
    const Timestamp at = now.value_or(currentTime());
    std::vector<AppointmentIndicator> out;
    const QString note = trimmedNote(a);
    // A blocker yields its note or nothing; none of the task rules below are reached.
    if (a.blocker) {
        if (!note.isEmpty()) out.push_back({ic::kNote, Priority::normal, note});
        return out;
    }
    const AppointmentStatus status = a.appointmentStatus();
    // Deletion is checked here for the status task only; appointmentNeedsReport checks it for
    // itself. A planned appointment that has ended can raise both tasks, as nobody has entered a
    // status or a report.
    if (!a.deleted && status == AppointmentStatus::planned && a.end < at)
        out.push_back({ic::kPastWithoutStatus, Priority::critical,
                       u"Termin liegt in der Vergangenheit und hat noch keinen Status — bitte eintragen, ob er "
                       u"stattgefunden hat."_qs});
    if (appointmentNeedsReport(a))
        out.push_back({ic::kReportMissing, Priority::critical, u"Der Termin hat stattgefunden, aber noch keinen Bericht."_qs});
    if (d.hasHeldMail)
        out.push_back({ic::kHeldMail, Priority::critical,
                       u"E-Mail mit den Terminen wurde noch nicht an den Patienten geschickt — unter Nachrichten › "
                       u"Freigabe senden."_qs});
    if (status == AppointmentStatus::requested)
        out.push_back({ic::kRequest, Priority::critical, u"Online-Terminanfrage – bitte bestätigen oder ablehnen."_qs});
    if (a.homeVisit)
        out.push_back({ic::kHomeVisit, Priority::normal, u"Hausbesuch — findet beim Patienten statt"_qs, true});
    if (!note.isEmpty()) out.push_back({ic::kNote, Priority::normal, note});
    if (isBirthdayOnDay(d)) out.push_back({ic::kBirthday, Priority::critical, u"Hat an diesem Tag Geburtstag 🥳"_qs});
    if (d.anamnesisMissing)
        out.push_back({ic::kAnamnesis, Priority::critical, AppointmentWithDetails::kAnamnesisMissingText.toString()});
    if (d.patientHasUnsignedDocuments)
        out.push_back(
            {ic::kUnsignedDocuments, Priority::critical, AppointmentWithDetails::kUnsignedDocumentsText.toString()});
    if (d.prescriptionIncomplete)
        out.push_back({ic::kPrescriptionIncomplete, Priority::critical,
                       AppointmentWithDetails::kPrescriptionIncompleteText.toString()});
    // The only appointment is first and last at once; testing for both first gives it one
    // indicator, with the first-appointment icon and its own text, instead of two.
    if (d.isFirstAppointment && d.isLastAppointment)
        out.push_back({ic::kFirstAppointment, Priority::normal, AppointmentWithDetails::kOnlyAppointmentText.toString()});
    else if (d.isFirstAppointment)
        out.push_back({ic::kFirstAppointment, Priority::normal, AppointmentWithDetails::kFirstAppointmentText.toString()});
    else if (d.isLastAppointment)
        out.push_back({ic::kLastAppointment, Priority::normal, AppointmentWithDetails::kLastAppointmentText.toString()});
    return out;
}

std::vector<AppointmentIndicator> AppointmentIndicators::visibleIndicatorsFor(const AppointmentWithDetails& d) const {
    if (didNotTakePlace(d.appointment.appointmentStatus())) return {};
    // Read once, so that the list and the choice of filter below refer to the same moment.
    const Timestamp now = currentTime();
    std::vector<AppointmentIndicator> all = indicatorsFor(d, now);
    if (!isOlderPast(d, now)) return all;
    // Older appointments keep only what can still be done. redIndicatorCount adds up these same
    // three kinds in its older branch, so a change here has to be made there too.
    std::erase_if(all, [](const AppointmentIndicator& i) {
        return i.icon != ic::kPastWithoutStatus && i.icon != ic::kReportMissing && i.icon != ic::kHeldMail;
    });
    return all;
}

bool AppointmentIndicators::isOlderPast(const AppointmentWithDetails& d, std::optional<Timestamp> now) const {
    const Timestamp at = now.value_or(currentTime());
    // Measured by the end and strictly before midnight: with now on Wednesday 15:00, an end on
    // Tuesday 23:30 is older, an end on Wednesday 00:00 or 08:00 is not.
    return d.appointment.end < Timestamp::localMidnight(localDate(at));
}

bool AppointmentIndicators::appointmentNeedsReport(const Appointment& a) const {
    if (wasCanceled(a) || a.deleted) return false;
    // A report of nothing but spaces counts as missing.
    if (a.report && !a.report->trimmed().isEmpty()) return false;
    return isPastPlanned(a) || a.appointmentStatus() == AppointmentStatus::completed;
}

bool AppointmentIndicators::isBirthdayOnDay(const AppointmentWithDetails& d) const {
    if (!d.patient.birthDate) return false;
    const QDate birth = localDate(*d.patient.birthDate);
    const QDate day = localDate(d.appointment.start);
    // Day and month must both match, so a birth date of 29 February matches in leap years only.
    return birth.day() == day.day() && birth.month() == day.month();
}

bool AppointmentIndicators::isForeignForActiveTherapist(const AppointmentWithDetails& d) const {
    const auto active = activeTherapistId();
    // Without a therapist session nothing is foreign.
    return active && *active != d.appointment.therapistId;
}

// Outside a therapist session every icon counts; inside one only the status and report tasks do,
// so a held mail or a birthday is never red there.
bool AppointmentIndicators::countsForActiveUser(int icon) const {
    if (!activeTherapistId()) return true;
    return std::ranges::find(therapistActionIcons, icon) != therapistActionIcons.end();
}

bool AppointmentIndicators::showsRedBadge(const AppointmentWithDetails& d, std::optional<Timestamp> now) const {
    const Timestamp at = now.value_or(currentTime());
    // Comes first, so another therapist's appointment is not red even today or with a held mail.
    if (isForeignForActiveTherapist(d)) return false;
    if (localDate(d.appointment.start) == localDate(at)) return true;
    if (isOlderPast(d, at)) return true;
    // What remains is mostly the future, where only a held mail justifies red.
    return d.hasHeldMail;
}

bool AppointmentIndicators::showsIndicatorRed(const AppointmentWithDetails& d, const AppointmentIndicator& indicator,
                                              std::optional<Timestamp> now) const {
    return indicator.priority == Priority::critical && showsRedBadge(d, now) && countsForActiveUser(indicator.icon);
}

// Counts the most urgent group that is not empty: the red ones, else the critical ones, else all.
// Three indicators of which one is critical but not red give 1, not 3. A recent creation adds one
// in the last case only.
int AppointmentIndicators::badgeCountOf(const std::vector<AppointmentIndicator>& indicators,
                                        const AppointmentWithDetails& d) const {
    const Timestamp now = currentTime();
    const auto red = std::ranges::count_if(indicators, [&](const auto& i) { return showsIndicatorRed(d, i, now); });
    if (red > 0) return int(red);
    const auto critical =
        std::ranges::count_if(indicators, [](const auto& i) { return i.priority == Priority::critical; });
    if (critical > 0) return int(critical);
    const bool recent = isRecentlyCreated(d.appointment) && !isOlderPast(d, now);
    return int(indicators.size()) + (recent ? 1 : 0);
}

// Follows the same steps as badgeCountOf, so number and colour fit together: error colour for red
// ones, teal for critical ones, green for the rest and for an empty list.
QColor AppointmentIndicators::badgeColorOf(const QColor& errorColor, const std::vector<AppointmentIndicator>& indicators,
                                           const AppointmentWithDetails& d) const {
    const bool anyCritical =
        std::ranges::any_of(indicators, [](const auto& i) { return i.priority == Priority::critical; });
    if (!anyCritical) return QColor::fromRgba(kStatusGreen);
    const Timestamp now = currentTime();
    if (std::ranges::any_of(indicators, [&](const auto& i) { return showsIndicatorRed(d, i, now); })) return errorColor;
    return QColor::fromRgba(kStatusTeal);
}

int AppointmentIndicators::redIndicatorCount(const AppointmentWithDetails& d, std::optional<Timestamp> now) const {
    const Appointment& a = d.appointment;
    const Timestamp at = now.value_or(currentTime());
    if (a.deleted || wasCanceled(a) || a.blocker) return 0;
    if (!showsRedBadge(d, at)) return 0;
    // Zero in a therapist session, as the mail icon is not among the therapist's own.
    const int mailRed = countsForActiveUser(ic::kHeldMail) && d.hasHeldMail ? 1 : 0;
    if (isOlderPast(d, at)) {
        // Added up directly from the rules, without building the list; birthday, anamnesis and the
        // other kinds stay out. A completed appointment of yesterday with no report and a held
        // mail gives 2.
        return mailRed + (countsForActiveUser(ic::kReportMissing) && appointmentNeedsReport(a) ? 1 : 0) +
               (isPastPlanned(a) && countsForActiveUser(ic::kPastWithoutStatus) ? 1 : 0);
    }
    if (localDate(a.start) == localDate(at)) {
        const auto list = indicatorsFor(d, at);
        return int(std::ranges::count_if(list, [&](const auto& i) { return showsIndicatorRed(d, i, at); }));
    }
    // Neither older nor started today: the held mail is all that can count.
    return mailRed;
}

// Like the older branch of redIndicatorCount but without the held mail, which is what drops out of
// the navigation badge before this week.
int AppointmentIndicators::therapistTaskRedCount(const AppointmentWithDetails& d, std::optional<Timestamp> now) const {
    const Appointment& a = d.appointment;
    const Timestamp at = now.value_or(currentTime());
    if (a.deleted || wasCanceled(a) || a.blocker || !showsRedBadge(d, at)) return 0;
    return (isPastPlanned(a) && countsForActiveUser(ic::kPastWithoutStatus) ? 1 : 0) +
           (appointmentNeedsReport(a) && countsForActiveUser(ic::kReportMissing) ? 1 : 0);
}

int AppointmentIndicators::navBadgeRedIndicatorCount(const AppointmentWithDetails& d, const Timestamp& now) const {
    // The week rule compares UTC calendar dates: both sides are whole days apart.
    const Timestamp endDay = Timestamp::utcFromParts(localDate(d.appointment.end));
    const Timestamp monday = mondayOfWeek(localDate(now));
    if (endDay >= monday) return redIndicatorCount(d, now);
    // The limit itself still counts: for Monday 9 March, 23 February is in and 22 February is out.
    // In UTC, 14 times 24 hours are exactly 14 dates, which a change to summer time would upset in
    // local time.
    if (endDay < monday.addMicros(-14LL * 86'400'000'000LL)) return 0;
    return therapistTaskRedCount(d, now);
}

}  // namespace halvex
