/*
 * Finds a held appointment mail for a patient or an appointment and opens its detail page, or the
 * communication page if there is none. The lookups on a given list and the opening functions share
 * one filter and differ only in the predicate they pass. Opening runs as a coroutine nobody
 * awaits, so it owns its arguments and checks the context again after reading the mails.
 */
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/toast/toast_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/routes.h"

#include <QPointer>

#include <functional>

namespace halvex {

namespace {

// Returns a copy of the first match in list order, so the caller's order decides between several.
// pick sees only held mails of an appointment kind.
std::optional<SentEmail> firstHeld(const std::vector<SentEmail>& mails, const std::function<bool(const SentEmail&)>& pick) {
    for (const SentEmail& m : mails)
        if (isHeldMail(m) && isHeldAppointmentKind(heldMailKind(m)) && pick(m)) return m;
    return std::nullopt;
}

QCoro::Task<void> openHeld(QPointer<QObject> context, std::function<bool(const SentEmail&)> pick, QString patientName) {
    std::vector<SentEmail> mails;
    ServiceRegistry& registry = ServiceRegistry::instance();
    // If the service isn't ready or the read fails, the list stays empty and the user lands on the
    // communication page.
    if (registry.isReady<UniversalEntityService>()) {
        try {
            mails = co_await registry.get<UniversalEntityService>().getAll<SentEmail>();
        } catch (const std::exception& e) {
            debugLog(u"⚠️ Held mails could not be read: "_qs + QString::fromUtf8(e.what()));
        }
    }
    // The screen may have been closed during the read; the QPointer is then null and nothing is
    // opened.
    if (!context || !isContextMounted(context)) co_return;
    const std::optional<SentEmail> mail = firstHeld(mails, pick);
    if (!mail) {
        navigate(context, routeNamed(route_names::kCommunication));
        co_return;
    }
    (void)pushRoute(context, routeTo(heldMailDetailArgs(*mail, patientName)));
}

}  // namespace

std::optional<SentEmail> heldAppointmentMailFor(const std::vector<SentEmail>& mails, qint64 appointmentId) {
    return firstHeld(mails, [appointmentId](const SentEmail& m) { return heldAppointmentIds(m).contains(appointmentId); });
}

std::optional<SentEmail> heldAppointmentMailForPatient(const std::vector<SentEmail>& mails, qint64 patientId) {
    return firstHeld(mails, [patientId](const SentEmail& m) { return m.patientId == patientId; });
}

// Names and addresses are parallel lists, here with one entry each.
SentEmailDetailRouteArgs heldMailDetailArgs(const SentEmail& mail, const QString& patientName) {
    return SentEmailDetailRouteArgs{.email = mail,
                                    .patientName = patientName,
                                    .recipientNames = {patientName},
                                    .recipientEmails = {mail.recipientEmail}};
}

void openHeldMailForPatient(QObject* context, qint64 patientId, const QString& patientName) {
    if (!isContextMounted(context)) return;
    (void)openHeld(QPointer<QObject>(context), [patientId](const SentEmail& m) { return m.patientId == patientId; },
                   patientName);
}

void openHeldAppointmentMail(QObject* context, const AppointmentWithDetails& appointment) {
    if (!isContextMounted(context)) return;
    // Trimming removes the stray space when the first or last name is empty.
    const QString name = (appointment.patient.firstName + u' ' + appointment.patient.lastName).trimmed();
    const std::optional<qint64> id = appointment.appointment.id;
    // An appointment without an id can't be matched to a mail, so the mails aren't read at all.
    if (!id) {
        navigate(context, routeNamed(route_names::kCommunication));
        return;
    }
    (void)openHeld(QPointer<QObject>(context), [id = *id](const SentEmail& m) { return heldAppointmentIds(m).contains(id); },
                   name);
}

}  // namespace halvex
