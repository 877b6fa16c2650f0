/*
 * Turns waitlist entries and a given date into the order, planner range, status pill and German
 * texts of the waitlist. The functions keep no state and take today, the patient and the therapist
 * from the caller, so the same input gives the same result.
 */
#include "ui/office/screens/waitlist/waitlist_rules.h"

#include <QStringList>

#include <algorithm>

namespace halvex {

std::vector<WaitlistEntry> orderedWaitlist(std::vector<WaitlistEntry> entries, const QDate& today) {
    std::erase_if(entries, [](const WaitlistEntry& e) { return e.deleted; });
    // Entries that tie on expiry, urgency and createdAt keep their incoming order, so equal rows
    // do not swap places on a re-sort.
    std::stable_sort(entries.begin(), entries.end(), [&](const WaitlistEntry& a, const WaitlistEntry& b) {
        const bool aExpired = a.isExpiredOn(today), bExpired = b.isExpiredOn(today);
        if (aExpired != bExpired) return !aExpired;
        if (a.isHighUrgency() != b.isHighUrgency()) return a.isHighUrgency();
        return a.createdAt < b.createdAt;
    });
    return entries;
}

int waitlistPlannerWeeks(const QDate& today, qint64 durationDays) {
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday. On a Wednesday, Sunday is 4 days off: 5
    // days end on that Sunday and give 1, 6 days end on Monday and give 2.
    const QDate sunday = today.addDays(7 - today.dayOfWeek());
    const QDate lastDay = today.addDays(durationDays - 1);
    return lastDay > sunday ? 2 : 1;
}

WaitlistStatus waitlistStatus(bool expired, bool matched) {
    // Expiry is tested first, so an expired entry that still has a match shows "Kein Termin".
    if (expired)
        return {u"Kein Termin"_qs, QColor(0xFFC34A36),
                u"Der Gültigkeitszeitraum ist abgelaufen — Eintrag verlängern oder löschen."_qs};
    if (matched)
        return {u"Termin frei"_qs, QColor(0xFF318843), u"Es gibt aktuell eine freie Lücke, die zur Verfügbarkeit passt."_qs};
    return {u"Wartet"_qs, QColor(0xFF008EA8), u"Noch keine passende freie Lücke gefunden."_qs};
}

QString waitlistPatientText(const std::optional<Patient>& patient, bool highUrgency) {
    QString out = patient ? patient->formattedName() : u"Patient"_qs;
    if (highUrgency) out += u"  •  Dringend"_qs;
    return out;
}

QString waitlistAvailabilityText(const WaitlistEntry& entry, const std::optional<Therapist>& preferred) {
    QStringList parts;
    const QString text = entry.availabilityText.trimmed();
    if (!text.isEmpty()) parts << text;
    if (preferred) parts << u"bei "_qs + preferred->formattedName();
    return parts.join(u"  ·  "_qs);
}

QString waitlistBookingMessage(const std::optional<Patient>& patient, const QDateTime& start,
                               const std::optional<Therapist>& therapist) {
    QString out = patient ? patient->formattedName() : u"Der Patient"_qs;
    out += u" bekommt einen Termin am "_qs + start.toString(u"dd.MM.yyyy"_qs) + u" um "_qs +
           start.toString(u"HH:mm"_qs) + u" Uhr"_qs;
    if (therapist) out += u" bei "_qs + therapist->formattedName();
    return out + u'.';
}

}  // namespace halvex
