// The prescription detail page's flows: a scanned image recognised and saved, the save (with the booking
// of a new prescription's appointment after it) and the delete that closes the page.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_page.h"

#include "core/owner_guard.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/di/service_registry.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/office/screens/patients/detail/patientselection/direct_slot_appointment.h"
#include "ui/shared/navigation/app_router.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/views/dialog_host.h"

#include <algorithm>

namespace halvex {

// Whether to go on to the booking is settled when the scanner opens, because the flow after it
// also saves the prescription and it would then no longer count as new. Without a view model the
// flag is false.
void PrescriptionDetailPage::beginScan() {
    m_scanContinuesToBooking = m_vm && !m_vm->state().stored() && m_fallback.enabled;
}

void PrescriptionDetailPage::processScannedImage(const QByteArray& image) { (void)processScannedImageFlow(image); }

// The image is taken by value because the coroutine outlives the call that started it, and a
// reference could dangle after the first suspension.
QCoro::Task<bool> PrescriptionDetailPage::processScannedImageFlow(QByteArray image) {
    if (!m_vm) co_return false;
    // The page can be destroyed while the coroutine waits, so the guard is taken before the first
    // co_await and tested before members are used again.
    OwnerGuard alive(this, m_alive);
    // Copied before the wait, since another beginScan() could overwrite the member meanwhile.
    const bool continueBooking = m_scanContinuesToBooking;
    // Closes the scanner when it is still the top dialog (the user may have closed it meanwhile).
    const auto closeScanner = [] {
        // The lambda captures nothing, so it does not depend on the page when the view model calls
        // it.
        const auto views = DialogHost::shared().openViews();
        if (!views.isEmpty() && views.last() && views.last()->objectName() == u"prescriptionScanner")
            DialogHost::shared().dismissTop();
    };
    const bool ok = co_await m_vm->processPrescriptionImage(std::move(image), m_context, closeScanner);
    // Only the local result is returned here, as the members may be gone.
    if (!alive) co_return ok;
    if (ok && continueBooking && m_context) co_await continueToAppointmentAfterCreate();
    co_return ok;
}

void PrescriptionDetailPage::sendScan() {
    if (m_vm) (void)m_vm->sendPrescriptionScan();
}

void PrescriptionDetailPage::save() { (void)saveFlow(); }

QCoro::Task<void> PrescriptionDetailPage::saveFlow() {
    if (!m_vm) co_return;
    OwnerGuard alive(this, m_alive);
    // Must be read before the save, which turns a new prescription into a stored one; read later,
    // the booking would be skipped.
    const bool continueBooking = !m_vm->state().stored() && m_fallback.enabled;
    // Counts attempts, so a failed save is included.
    ++m_saves;
    const bool ok = co_await m_vm->savePrescription();
    if (!alive) co_return;
    // A save that fails because the prescription was deleted elsewhere leaves nothing to show, so
    // the page closes as after its own delete.
    if (!ok && m_vm && m_vm->deletedElsewhere) {
        closeAfterDelete();
        co_return;
    }
    if (!ok || !continueBooking || !m_context) co_return;
    co_await continueToAppointmentAfterCreate();
}

// With a picked slot it tries to book directly; without one, or when that booking fails, it falls
// through to the planner.
QCoro::Task<void> PrescriptionDetailPage::continueToAppointmentAfterCreate() {
    OwnerGuard alive(this, m_alive);
    if (!m_vm || !m_vm->state().prescription || !m_context) co_return;
    if (m_fallback.preSelectedStart && m_ops.bookSlot) {
        // A copy, because the view model's state can change while the booking is pending.
        const PrescriptionWithDetails saved = *m_vm->state().prescription;
        const bool booked = co_await m_ops.bookSlot(m_context, saved, *m_vm->state().patient, m_fallback.therapistId,
                                                    *m_fallback.preSelectedStart);
        if (!alive) co_return;
        if (booked) {
            // The waitlist entry goes only after a successful booking; otherwise its id travels on
            // to the planner.
            if (m_ops.deleteWaitlistEntry) co_await m_ops.deleteWaitlistEntry(m_fallback.waitlistEntryId);
            co_return;
        }
        if (!m_context) co_return;
    }
    openPlanner(true);
}

PrescriptionBookingOps PrescriptionBookingOps::fromRegistry() {
    // Neither lambda captures anything, so a suspended booking does not rely on m_ops still
    // existing.
    return {.bookSlot = [](QPointer<QObject> context, PrescriptionWithDetails prescription, PatientWithDetails patient,
                           std::optional<qint64> therapistId, QDateTime start) -> QCoro::Task<bool> {
                co_return co_await createAppointmentForSlot(context, std::nullopt, std::move(prescription),
                                                            std::move(patient), therapistId, std::move(start),
                                                            SlotBookingDependencies::fromRegistry());
            },
            .deleteWaitlistEntry = [](std::optional<qint64> id) -> QCoro::Task<void> {
                auto& registry = ServiceRegistry::instance();
                // If either service is not ready, the clean-up is skipped silently and the booking
                // stands.
                if (!registry.isReady<UniversalEntityService>() || !registry.isReady<db::WaitlistEntryDao>()) co_return;
                co_await deleteWaitlistEntryAfterBooking(id, registry.get<UniversalEntityService>(),
                                                         registry.get<db::WaitlistEntryDao>(), ToastRef(ToastService::shared()),
                                                         [] { return static_cast<QObject*>(nullptr); });
            }};
}

void PrescriptionDetailPage::openPlanner(bool withPrescription) {
    if (!m_vm || !m_context) return;
    AddAppointmentFinderRouteArgs args{.selectedPatient = *m_vm->state().patient};
    if (withPrescription && m_vm->state().prescription) args.selectedPrescription = *m_vm->state().prescription;
    args.preSelectedStart = m_fallback.preSelectedStart;
    args.preSelectedTherapistId = m_fallback.therapistId;
    args.initialAvailability = m_fallback.initialAvailability;
    args.initialShowWeeks = m_fallback.waitlistWeeks;
    // Presence decides, not the number: a stored 0 weeks also turns this on.
    args.autoConfirmFirstSuggestion = m_fallback.waitlistWeeks.has_value();
    args.waitlistEntryId = m_fallback.waitlistEntryId;
    replaceRoute(m_context, routeTo(std::move(args)));
}

void PrescriptionDetailPage::deletePrescription() { (void)deleteFlow(); }

QCoro::Task<void> PrescriptionDetailPage::deleteFlow() {
    if (!m_vm) co_return;
    OwnerGuard alive(this, m_alive);
    const bool ok = co_await m_vm->deletePrescription();
    // A failed delete leaves the page open.
    if (!alive || !ok) co_return;
    closeAfterDelete();
}

// Depth 3 or more closes two pages, depth 2 closes one, and depth 1 or 0 closes none.
void PrescriptionDetailPage::closeAfterDelete() {
    AppRouter* router = m_context ? routerFor(m_context) : nullptr;
    if (!router) return;
    // Two pages back, but never below the router's first page.
    const int pages = std::max(0, std::min(2, router->depth() - 1));
    // Emitted before the first pop, which may destroy this page; the loop then uses only locals.
    // The signal is also sent with 0 pages.
    Q_EMIT closeRequested(pages);
    for (int i = 0; i < pages; ++i) router->pop();
}

}  // namespace halvex
