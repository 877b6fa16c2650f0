// The appointment detail page's dialogs and the flows behind its actions.
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page.h"

#include "core/owner_guard.h"
#include "data/billing/treatment_rules.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"
#include "ui/office/screens/patients/detail/appointmentdetail/appointment_detail_page_support.h"
#include "ui/office/screens/patients/detail/shared/cancel_future_question.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/views/appointment_status_dialog.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/standard_dialogs.h"

#include <set>

namespace halvex {

using namespace appointment_detail_page;

// ---- Dialogs

QCoro::Task<void> AppointmentDetailPage::changeStatusFlow() {
    if (!m_vm) co_return;
    // Tested before the dialog opens, so the user learns the reason at once instead of after
    // choosing a status.
    if (m_vm->prescriptionBilled) {
        m_vm->toast().logInfo(m_context.data(),
                              u"Das Rezept wurde bereits abgerechnet – der Status kann nicht mehr geändert werden."_qs);
        co_return;
    }
    // The guard shares m_alive with the page and must be made before the first wait. After each
    // wait it is tested first, because the page and its members may be gone by then.
    const OwnerGuard alive(this, m_alive);
    // Ties the choice to the view model the dialog was opened for, even if the page opens another
    // appointment meanwhile; the pointer turns null when that view model is deleted.
    QPointer<AppointmentDetailViewModel> vm = m_vm.get();
    const auto picked = co_await showAppointmentStatusDialog(
        m_vm->state().currentAppointment(), [vm](AppointmentStatus status, std::optional<QString> reason) {
            // This callback carries a status together with its reason. It may run when the view
            // model is already gone or disposed, so it tests both itself.
            if (vm && !vm->isDisposed()) (void)vm->changeState(status, std::move(reason));
        });
    if (!alive || !vm || vm->isDisposed()) co_return;
    // A status returned by the dialog itself is saved without a reason.
    if (picked) (void)vm->changeState(*picked);
}

QCoro::Task<void> AppointmentDetailPage::typeFlow() {
    if (!m_vm) co_return;
    // Read from the current appointment, so the preselected row is the type the state holds now.
    const AppointmentType current = m_vm->state().currentAppointment().appointmentType();
    QVariantList options;
    // The dialog works on stored texts, not enum values; the picked text is turned back into a
    // type after the wait.
    for (AppointmentType t : m_vm->availableAppointmentTypes())
        options << QVariantMap{{u"value"_qs, storedText(t)}, {u"label"_qs, label(t)}, {u"selected"_qs, t == current},
                               {u"enabled"_qs, true}};
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentChoiceDialog.qml"_qs,
        {{u"title"_qs, u"Termintyp"_qs}, {u"options"_qs, options}});
    // No result or an invalid one means nothing was picked, and the type stays as it is.
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    (void)m_vm->updateType(appointmentTypeFromValue(result->toString()));
}

QCoro::Task<void> AppointmentDetailPage::roomFlow() {
    if (!m_vm) co_return;
    const OwnerGuard alive(this, m_alive);
    // Room and list are copied before the first wait, since the state may be replaced while the
    // hints are loading.
    const std::optional<qint64> roomId = m_vm->state().currentAppointment().roomId;
    const auto rooms = std::vector<Room>(m_vm->state().rooms().begin(), m_vm->state().rooms().end());
    const auto hints = co_await m_vm->occupiedRoomHints();
    // The first of two waits in this flow; everything is tested again here, and once more after
    // the dialog.
    if (!alive || !m_vm || m_vm->isDisposed() || !m_context) co_return;
    QVariantMap props{{u"title"_qs, u"Raum zuweisen"_qs}, {u"maxListHeight"_qs, 360}};
    // Without rooms the dialog gets only a message and no options, so there is nothing to pick.
    if (rooms.empty()) {
        props[u"message"_qs] = u"Es sind noch keine Räume angelegt. Räume können im Menüpunkt \"Räume\" erstellt werden."_qs;
    } else {
        QVariantList options;
        // The value 0 stands for no room and is turned back into an empty optional at the end,
        // where 0 clears the room and 5 assigns room 5.
        options << QVariantMap{{u"value"_qs, qint64(0)}, {u"label"_qs, u"Kein Raum"_qs},
                               {u"selected"_qs, !roomId.has_value()}, {u"enabled"_qs, true}};
        for (const Room& r : rooms) {
            // A room without an id could not be assigned, so it is not offered.
            if (!r.id) continue;
            const bool selected = roomId == r.id;
            const auto hint = hints.find(*r.id);
            // The assigned room never shows a hint, or its own booking would lock it. With room 3
            // assigned and hints for 3 and 5, row 3 stays enabled and row 5 is disabled with its
            // hint.
            const QString hintText = !selected && hint != hints.end() ? hint->second : QString();
            options << QVariantMap{{u"value"_qs, *r.id}, {u"label"_qs, r.name}, {u"selected"_qs, selected},
                                   {u"hint"_qs, hintText}, {u"enabled"_qs, hintText.isEmpty()}};
        }
        props[u"options"_qs] = options;
    }
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentChoiceDialog.qml"_qs, props);
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    const qint64 picked = result->toLongLong();
    (void)m_vm->updateRoom(picked > 0 ? std::optional<qint64>(picked) : std::nullopt);
}

QCoro::Task<void> AppointmentDetailPage::treatmentsFlow() {
    if (!m_vm) co_return;
    const AppointmentDetailState& s = m_vm->state();
    // A prescription with treatments sets the choice; otherwise the treatments that fit the
    // appointment's type are offered.
    std::vector<Treatment> base;
    if (s.prescription() && !s.prescription()->treatments.empty())
        base = s.prescription()->treatments;
    else
        base = treatmentsForTherapyType(std::vector<Treatment>(s.availableTreatments().begin(), s.availableTreatments().end()),
                                        s.appointment().appointment.appointmentType());
    std::vector<Treatment> options = selectableTreatments(base);
    // Ids already among the options, so that the loop below adds no treatment twice.
    std::set<qint64> offered;
    for (const Treatment& t : options)
        if (t.id) offered.insert(*t.id);
    QVariantList selected;
    for (const Treatment& t : s.appointment().treatments) {
        if (!t.id) continue;
        selected << *t.id;
        // Treatments already on the appointment must be among the options, or saving would drop
        // them, as the result is built from the options only. With 4 and 7 offered and 7 and 9 on
        // the appointment, the dialog shows 4, 7 and 9 with 7 and 9 ticked.
        if (!offered.count(*t.id)) {
            options.push_back(t);
            offered.insert(*t.id);
        }
    }
    // From here on each option has an id; the rows and the final loop dereference it without a
    // test.
    std::erase_if(options, [](const Treatment& t) { return !t.id; });
    QVariantList rows;
    for (const Treatment& t : options) rows << QVariantMap{{u"id"_qs, *t.id}, {u"name"_qs, t.name}};
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentTreatmentsDialog.qml"_qs,
        {{u"options"_qs, rows}, {u"initialSelection"_qs, selected}});
    // A confirmed but empty list is still a valid value, so unticking everything is passed on as a
    // change.
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    std::set<qint64> chosen;
    for (const QVariant& v : result->toList()) chosen.insert(v.toLongLong());
    // The treatments keep the order of the options, not the order of ticking.
    std::vector<Treatment> picked;
    for (const Treatment& t : options)
        if (chosen.count(*t.id)) picked.push_back(t);
    (void)m_vm->updateAppointmentTreatments(std::move(picked));
}

QCoro::Task<void> AppointmentDetailPage::noteFlow() {
    if (!m_vm) co_return;
    // A missing note opens as an empty text.
    const QString note = m_vm->state().currentAppointment().note.value_or(QString());
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/AppointmentNoteDialogContent.qml"_qs,
        {{u"initialNote"_qs, note}});
    // An empty text counts as a valid result, so clearing the note can be saved, while a dialog
    // closed without a result changes nothing.
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    (void)m_vm->updateNote(result->toString());
}

QCoro::Task<void> AppointmentDetailPage::reportFlow() {
    if (!m_vm) co_return;
    AppointmentDetailViewModel& vm = *m_vm;
    // The report is locked once the prescription is billed; the toast tells why no editor opens.
    if (vm.prescriptionBilled) {
        vm.toast().logInfo(m_context.data(),
                           u"Das Rezept wurde bereits abgerechnet – der Bericht kann nicht mehr bearbeitet werden."_qs);
        co_return;
    }
    const AppointmentDetailState& s = vm.state();
    const Appointment& base = s.appointment().appointment;
    const Appointment& current = s.currentAppointment();
    // The current appointment's id comes first, with that of the opened one as a fallback. Without
    // either there is nothing to attach a report to.
    const std::optional<qint64> id = current.id ? current.id : base.id;
    if (!id || !m_context) co_return;
    const std::optional<PrescriptionWithDetails>& rx = s.prescription();
    // The arguments are complete before the wait and hold their own values, so the editor does not
    // read this page's state. A current report wins even when it is empty; only a missing one
    // falls back to the opened appointment's.
    ReportRouteArgs args{.appointmentId = *id,
                         .initialReport = current.report ? *current.report : base.report.value_or(QString()),
                         .previousReport = previousPrescriptionReport(s),
                         .prescriptionDate = rx && rx->prescription.date ? std::optional(dateText(rx->prescription.date))
                                                                         : std::nullopt,
                         .appointmentDate = dateTimeText(base.start),
                         .finding = rx ? rx->prescription.diagnosis : std::nullopt,
                         .appointmentStatus = base.status};
    const OwnerGuard alive(this, m_alive);
    const QVariant text = co_await pushRoute(m_context, routeTo(std::move(args)));
    if (!alive || !m_vm || m_vm->isDisposed()) co_return;
    // Only a text counts as an answer; leaving the editor without one keeps the report as it was.
    // The changed text reaches the tabs through the textChanged connection made in open().
    if (text.typeId() == QMetaType::QString) m_vm->reportController.setText(text.toString());
}

QCoro::Task<void> AppointmentDetailPage::cancelFutureFlow() {
    if (!m_vm) co_return;
    // The count serves the question alone; the call after the answer takes no list and leaves the
    // choice of appointments to the view model.
    const int n = int(m_vm->futureCancelablePrescriptionAppointments().size());
    const OwnerGuard alive(this, m_alive);
    const auto answer = co_await showDialogAlert(
        {.title = u"Termine absagen"_qs,
         .message = cancelFutureAppointmentsQuestion(n),
         .confirmLabel = u"Ja, absagen"_qs,
         .destructive = true});
    // Anything but an explicit yes ends the flow, a dismissed dialog included.
    if (!alive || !m_vm || m_vm->isDisposed() || answer != true) co_return;
    (void)m_vm->cancelFuturePrescriptionAppointments();
}

QCoro::Task<void> AppointmentDetailPage::deleteFlow() {
    if (!m_vm) co_return;
    const OwnerGuard alive(this, m_alive);
    const auto answer = co_await showDialogAlert(
        {.title = u"Termin löschen?"_qs,
         .message = u"Der Termin wird endgültig gelöscht und verschwindet aus Kalender und Rezept. Soll er nur nicht "
                    u"stattfinden, ist \"Status ändern → Abgesagt\" der richtige Weg."_qs,
         .confirmLabel = u"Löschen"_qs,
         .destructive = true});
    if (!alive || !m_vm || m_vm->isDisposed() || answer != true) co_return;
    // Awaited, unlike most changes here, because the page may close only after the deletion has
    // succeeded. On failure it stays open, and the guard is tested again because the page can go
    // away during this wait.
    const bool deleted = co_await m_vm->deleteAppointment();
    if (deleted && alive) Q_EMIT closeRequested();
}

QCoro::Task<void> AppointmentDetailPage::detachFlow() {
    if (!m_vm) co_return;
    const OwnerGuard alive(this, m_alive);
    const auto answer = co_await showDialogAlert(
        {.title = u"Termin vom Rezept lösen?"_qs,
         .message = u"Der Termin wird vom Rezept gelöst und erscheint danach unter \"Termine ohne Rezept\". Das ist nur "
                    u"möglich, solange das Rezept noch nicht abgerechnet ist."_qs,
         .confirmLabel = u"Lösen"_qs,
         .destructive = true});
    // The question stands before the change, and the view model is tested again because it may
    // have been disposed while the user was deciding.
    if (!alive || !m_vm || m_vm->isDisposed() || answer != true) co_return;
    (void)m_vm->detachFromPrescription();
}

QCoro::Task<void> AppointmentDetailPage::questionnaireFlow() {
    if (!m_vm || !m_context || !m_vm->state().patientWithDetails()) co_return;
    const AppointmentDetailState& s = m_vm->state();
    const auto& rx = s.prescription();
    const bool orphan = isOrphan(s);
    // The anamnesis is asked for without a prescription, for an orphan, or when it is neither
    // completed nor a follow-up. A follow-up prescription that is no orphan gives false; an orphan
    // gives true even with a completed anamnesis.
    const bool needed = !rx || orphan || (!rx->prescription.anamnesisCompletedAt && !rx->prescription.isFollowUp);
    PatientFormOverviewRouteArgs args{.patientWithDetails = *s.patientWithDetails(),
                                      .appointmentType = s.currentAppointment().type,
                                      .prescriptionId = rx ? rx->prescription.id : std::nullopt,
                                      .needsAnamnese = needed};
    const OwnerGuard alive(this, m_alive);
    // The PIN question comes first and can take a while, so the page, the view model and the
    // context are tested after it, in the same condition, before anything is pushed.
    if (!co_await ensureQuestionnairePin(m_context) || !alive || !m_vm || m_vm->isDisposed() || !m_context) co_return;
    (void)co_await pushRoute(m_context, routeTo(std::move(args)));
    if (!alive || !m_vm || m_vm->isDisposed()) co_return;
    // Forms may have been signed on the page just left, so the signatures are loaded again once it
    // closes.
    co_await m_vm->refreshSignatures();
}

QCoro::Task<void> AppointmentDetailPage::openHeilpraktikerCatalog() {
    // When the items could not be loaded, nothing may be added on top of an unknown list.
    if (!m_vm || m_vm->heilpraktikerLoadFailed) co_return;
    const AppointmentDetailState& s = m_vm->state();
    // The keys of the items already on the appointment, so the dialog can tell which catalog
    // entries are present.
    QStringList present;
    for (const ServiceBlockItemDraft& d : s.heilpraktikerItems()) present << d.key();
    const OwnerGuard alive(this, m_alive);
    const auto catalog = s.heilpraktikerCatalog();
    auto picked = co_await chooseCatalogEntries({catalog.begin(), catalog.end()}, present);
    // Cancelling and confirming with no entry end the same way, without a call to the view model.
    if (!alive || !m_vm || m_vm->isDisposed() || !picked || picked->empty()) co_return;
    (void)m_vm->addHeilpraktikerCatalogEntries(std::move(*picked));
}

QCoro::Task<void> AppointmentDetailPage::openHeilpraktikerBlockPicker() {
    if (!m_vm || m_vm->heilpraktikerLoadFailed) co_return;
    const auto blocks = m_vm->state().serviceBlocks();
    // An empty picker would be a dead end, so a toast says where blocks are created.
    if (blocks.empty()) {
        m_vm->toast().logInfo(m_context.data(), u"Keine Leistungsblöcke vorhanden. In der Praxis anlegen."_qs);
        co_return;
    }
    const OwnerGuard alive(this, m_alive);
    const auto picked = co_await chooseServiceBlocks({blocks.begin(), blocks.end()});
    // The same rule as for the catalog: no blocks, no change.
    if (!alive || !m_vm || m_vm->isDisposed() || !picked || picked->empty()) co_return;
    std::vector<qint64> ids;
    for (const HeilpraktikerServiceBlock& b : *picked) ids.push_back(*b.id);
    (void)m_vm->addServiceBlocksToAppointment(std::move(ids));
}

QCoro::Task<void> AppointmentDetailPage::editHeilpraktikerItemFlow(int index) {
    if (!m_vm || !m_vm->heilpraktikerEditable()) co_return;
    const auto items = m_vm->state().heilpraktikerItems();
    // The index comes from a QML row and may be out of date; the negative case is tested before
    // the cast to an unsigned type.
    if (index < 0 || std::size_t(index) >= items.size()) co_return;
    // A copy, because the list may be replaced while the dialog is open.
    const ServiceBlockItemDraft d = items[std::size_t(index)];
    const OwnerGuard alive(this, m_alive);
    const auto result = co_await DialogHost::shared().show(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/appointmentdetail/views/HeilpraktikerItemDialog.qml"_qs,
        {{u"item"_qs, QVariantMap{{u"type"_qs, d.type},
                                 {u"code"_qs, d.code},
                                 {u"name"_qs, d.name},
                                 {u"priceCents"_qs, d.priceCents},
                                 {u"isAnalog"_qs, d.isAnalog}}}});
    if (!alive || !m_vm || m_vm->isDisposed() || !result || !result->isValid()) co_return;
    // Only the analog flag and the price are read back; type, code and name go into the dialog but
    // are not changed by it.
    const QVariantMap changed = result->toMap();
    co_await m_vm->updateHeilpraktikerItem(index, changed.value(u"isAnalog"_qs).toBool(),
                                           changed.value(u"priceCents"_qs).toLongLong());
}

// QML calls this plain form, while the flow stays awaitable for callers that need its end.
void AppointmentDetailPage::editHeilpraktikerItem(int index) { (void)editHeilpraktikerItemFlow(index); }

void AppointmentDetailPage::removeHeilpraktikerItem(int index) {
    // Asks the same editable test as the edit flow, so a locked list can be neither changed nor
    // shortened.
    if (m_vm && m_vm->heilpraktikerEditable()) (void)m_vm->removeHeilpraktikerItem(index);
}

}  // namespace halvex
