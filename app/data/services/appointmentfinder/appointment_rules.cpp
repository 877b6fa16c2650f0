/*
 * Checks appointments against a time span and builds the German texts for clashes, occupied rooms
 * and the next appointment. The patient and room checks share one occupancy test and one overlap
 * test, so both treat deleted entries, statuses and touching times alike. The parallel-booking
 * rule does no overlap test and relies on a list already reduced to overlapping appointments.
 */
#include "data/services/appointmentfinder/appointment_rules.h"

#include "core/clock.h"
#include "data/services/appointmentfinder/local_time.h"
#include "data/services/appointmentfinder/scheduling_utils.h"
#include "data/services/backend/backend_exception.h"
#include "utils/date_time_formatting.h"

namespace halvex {

namespace {

bool occupiesSlot(const Appointment& a) { return !a.deleted && isSlotBlockingStatus(a.status); }

// Both comparisons are strict, so touching spans don't overlap: an appointment 10:00–10:30 leaves
// 10:30–11:00 free.
bool overlapsSpan(const Appointment& a, const Timestamp& start, const Timestamp& end) {
    return a.start < end && start < a.end;
}

QString hhmm(const Timestamp& t) { return t.toLocal().toQDateTime().toString(u"HH:mm"_qs); }

}  // namespace

bool parallelAllowedOver(const std::vector<Appointment>& overlapping, const Therapist& therapist) {
    if (therapist.isSportTherapist()) return true;
    // Stays false for an empty list or one holding only deleted entries, and the answer is then
    // no.
    bool any = false;
    for (const auto& a : overlapping) {
        if (a.deleted) continue;
        any = true;
        const AppointmentStatus s = a.appointmentStatus();
        if (s != AppointmentStatus::didNotShowUp && s != AppointmentStatus::canceledLate) return false;
    }
    return any;
}

std::optional<QString> appointmentOverlapMessage(const BackendException& error) {
    if (error.kind != BackendException::Kind::Rest) return std::nullopt;
    // Lower-casing makes the search case-insensitive, so the texts searched for below must be
    // lower case themselves.
    const QString message = error.message.toLower();
    if (!message.contains(u"overlapping")) return std::nullopt;
    if (message.contains(u"for patient"))
        return u"Der Patient hat zu dieser Zeit bereits einen Termin — auch bei einem anderen Therapeuten."_qs;
    return u"Der Zielzeitpunkt überschneidet sich mit einem anderen Termin dieses Therapeuten."_qs;
}

std::optional<QString> appointmentOverlapMessage(const std::exception& error) {
    // The pointer form of the cast yields null for other exception types instead of throwing. The
    // dereferenced result picks the more specific overload, so this doesn't call itself.
    if (const auto* backend = dynamic_cast<const BackendException*>(&error)) return appointmentOverlapMessage(*backend);
    return std::nullopt;
}

std::optional<Appointment> patientDoubleBooking(const std::vector<Appointment>& appointments, const Timestamp& end,
                                                qint64 patientId, const Timestamp& start,
                                                std::optional<qint64> ignoreAppointmentId) {
    if (patientId <= 0) return std::nullopt;
    for (const auto& a : appointments) {
        if (ignoreAppointmentId && a.id == ignoreAppointmentId) continue;
        // The therapist isn't compared, so a booking with anyone counts as a clash for the
        // patient.
        if (a.patientId != patientId || !occupiesSlot(a) || !overlapsSpan(a, start, end)) continue;
        return a;
    }
    return std::nullopt;
}

std::map<qint64, QString> occupiedRoomHintsFor(const std::vector<Appointment>& appointments,
                                               std::optional<qint64> editedAppointmentId, const Timestamp& end,
                                               const Timestamp& start,
                                               const std::map<qint64, QString>& therapistNames) {
    std::map<qint64, QString> hints;
    for (const auto& a : appointments) {
        if (!a.roomId) continue;
        if (editedAppointmentId && a.id == editedAppointmentId) continue;
        if (!occupiesSlot(a) || !overlapsSpan(a, start, end)) continue;
        QString hint = u"Belegt "_qs + hhmm(a.start) + u"–"_qs + hhmm(a.end);
        if (const auto it = therapistNames.find(a.therapistId); it != therapistNames.end())
            hint += u" · "_qs + it->second;
        // List order decides, not time: if a room's 09:15 entry precedes its 09:00 entry in the
        // list, the 09:00 hint remains.
        hints[*a.roomId] = hint;
    }
    return hints;
}

QString formatAppointmentTime(const QLocale& locale, const PatientWithDetails& patient) {
    if (!patient.nextAppointment) return QString();
    const QDateTime start = patient.nextAppointment->start.toLocal().toQDateTime();
    const QString time = locale.toString(QTime(start.time().hour(), start.time().minute()), QLocale::ShortFormat);
    // Calendar days are compared, not elapsed hours: at 23:50 an appointment at 00:15 is already
    // "Morgen". Past days fall through to the full date.
    const QDate today = localDate(Clock::now());
    if (start.date() == today) return u"Heute "_qs + time;
    if (start.date() == today.addDays(1)) return u"Morgen "_qs + time;
    return DateTimeFormatting::formattedWeekdayWithDateTime(start);
}

}  // namespace halvex
