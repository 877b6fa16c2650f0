// The patient page's actions: the bar's buttons, editing and saving, the field updates from the form,
// and opening what the tabs list, each handed to the view model or the router.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"

#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/tracking/tracking_service.h"
#include "ui/office/screens/patients/detail/addappointment/planner_entry.h"
#include "ui/office/screens/patients/detail/patientdetail/views/anamnese_section_model.h"
#include "ui/office/screens/patients/detail/patientdetail/views/merge_patient_dialog.h"
#include "ui/office/screens/patients/detail/patientselection/held_mail.h"
#include "ui/office/screens/patients/questionnaire/questionnaire_gate.h"
#include "ui/shared/navigation/navigation_helpers.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/standard_dialogs.h"

#include <QPointer>

#include <algorithm>

namespace halvex {

namespace {

// Turns a date from the form into local midnight of that day, or nullopt for an invalid, null or
// unconvertible value, which the setters pass on as "no date". The shift to local time comes
// before the time of day is dropped, because the UTC day can differ: 23:30 UTC on 9 March is 00:30
// on 10 March in Berlin, so the result is midnight of the 10th.
std::optional<Timestamp> timestampFrom(const QVariant& v) {
    if (!v.isValid() || v.isNull()) return std::nullopt;
    const QDateTime dt = v.toDateTime();
    if (!dt.isValid()) return std::nullopt;
    return Timestamp::localMidnight(dt.toLocalTime().date());
}

}  // namespace

// ---- Actions

void PatientDetailPage::trigger(const QString& action) {
    if (!m_vm) return;
    auto& vm = *m_vm;
    const auto& s = vm.state();
    // A branch tests both the name and what it needs. "planner" without a loaded patient therefore
    // matches none of the later branches either and ends without effect, just like an unknown
    // action name.
    if (action == u"edit") vm.editPatient(false);
    else if (action == u"cancelEdit") vm.cancelEditPatient();
    else if (action == u"save") save();
    else if (action == u"scan") openScanner();
    else if (action == u"merge") openMergeDialog();
    else if (action == u"planner" && s.patient()) {
        auto& registry = ServiceRegistry::instance();
        // Tracking is optional here: without a registered service the planner still opens. The
        // source is set before the planner opens, so it is already pending when the planner
        // starts.
        if (registry.isRegistered<TrackingService>()) registry.get<TrackingService>().setPendingAppointmentSource(u"patient"_qs);
        openTerminplannerForPatient(*s.patient(), m_context);
    } else if (action == u"newPrescription" && s.patient() && m_context) {
        navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *s.patient()}));
    } else if (action == u"createComplaint" && s.patientId() && m_context) {
        navigate(m_context, routeTo(CreateComplaintRouteArgs{.patientId = *s.patientId()}));
    } else if (action == u"complaints" && s.patientId() && m_context) {
        navigate(m_context, routeTo(ComplaintsRouteArgs{.patientId = *s.patientId()}));
    } else if (action == u"uploadMedia") {
        // The lambda captures nothing and takes the view model as a parameter. Parameters are
        // copied into the coroutine frame, while captures would die with this temporary lambda at
        // the end of the statement, although the coroutine may still be suspended. The other
        // inline coroutines below follow the same pattern.
        [](PatientDetailViewModel* v) -> QCoro::Task<void> { co_await v->uploadPatientMediaFromGallery(); }(&vm);
    }
}

void PatientDetailPage::openScanner() {
    if (!m_vm) return;
    const auto& s = m_vm->state();
    // A patient not yet stored can be scanned straight away; a stored one must be in edit mode
    // first, since the scan fills the form.
    if (s.stored() && !s.patientEditMode()) return;
    // The dialog of this scan: closing goes to it alone, never to whatever lies on top by then.
    struct Scanner {
        QPointer<QQuickItem> view;
        QPointer<DialogHandle> handle;
        // Both pointers turn null when their object is destroyed, so a dialog that is gone,
        // finished or not yet opened counts as closed, and close() then does nothing.
        bool open() const { return view && handle && !handle->isFinished(); }
        void close() const {
            if (open()) DialogHost::shared().closeDialogOf(view.data());
        }
    };
    // Shared because the callbacks are built before the dialog exists. They hold this same object,
    // so they see the view and handle that are filled in after open() returns.
    auto scanner = std::make_shared<Scanner>();
    const OwnerGuard alive(this, m_alive);
    DialogCallbacks callbacks;
    callbacks[u"captureAction"_qs] = [this, alive, scanner](const QVariantList& args) -> QVariant {
        // The dialog can call back after the page has gone, so the guard is tested before any
        // member is touched. A call without image bytes is ignored.
        if (!alive || !m_vm || args.isEmpty()) return {};
        (void)m_vm->processPatientIdImage(args[0].toByteArray(),
                                          {.isOpen = [scanner] { return scanner->open(); },
                                           .close = [scanner] { scanner->close(); }});
        return {};
    };
    // Answers the dialog at once with an empty value while the card read goes on in its own
    // coroutine. That coroutine holds the scanner by shared_ptr, so it can still ask for the close
    // after this callback has returned.
    callbacks[u"cardReadAction"_qs] = [this, alive, scanner](const QVariantList&) -> QVariant {
        if (!alive || !m_vm) return {};
        [](OwnerGuard<PatientDetailViewModel> vm, std::shared_ptr<Scanner> dialog) -> QCoro::Task<void> {
            if (!vm) co_return;
            const bool read = co_await vm->readInsuranceCard();
            // The result, not the end of the read, decides: on false the dialog stays, so the user
            // can try again or take a picture.
            if (read) dialog->close();
        }(m_vm.get(), scanner);
        return {};
    };
    const auto opened = DialogHost::shared().open(
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/patientdetail/scanner/PatientScannerScanner.qml"_qs,
        {{u"page"_qs, QVariant::fromValue<QObject*>(this)}}, DialogOptions{.barrierDismissible = false}, callbacks);
    // From here on open() can answer true. Until both fields are set, the callbacks treat the
    // dialog as closed.
    scanner->view = opened.view;
    scanner->handle = opened.handle;
}

void PatientDetailPage::openMergeDialog() { (void)runMergeFlow(); }

QCoro::Task<void> PatientDetailPage::runMergeFlow() {
    // Merging needs a stored patient as its target. The flow then waits three times before the
    // merge: for the candidates, the choice and the confirmation. Cancelling either dialog ends it
    // with nothing changed.
    if (!m_vm || !m_vm->state().stored()) co_return;
    const OwnerGuard alive(this, m_alive);
    QPointer<PatientDetailViewModel> vm(m_vm.get());
    // A copy, not a reference: the state can change during the waits below, while the dialogs must
    // keep naming the patient the flow began with.
    const Patient shown = m_vm->state().patient()->patient;
    const std::vector<Patient> candidates = co_await vm->findDuplicateCandidates();
    // Checked after each wait that precedes further work, because the page, its view model or its
    // context may have ended meanwhile. The test for alive comes first, since m_context is a
    // member of the page and must not be read once the page is destroyed.
    const auto gone = [&] { return !alive || !vm || vm->isDisposed() || !m_context || !isContextMounted(m_context); };
    if (gone()) co_return;
    const std::optional<qint64> chosen = co_await showMergePatientDialog(candidates, shown);
    if (!chosen || gone()) co_return;
    DialogAlertArgs args;
    args.title = u"Zusammenführen?"_qs;
    // Names the patient that is kept, not the one that is deleted: with Anna Berg shown and a
    // duplicate chosen, the text says the duplicate is merged into "Anna Berg".
    args.message = u"Das gewählte Duplikat wird in „"_qs + shown.formattedName() +
                   u"“ zusammengeführt und gelöscht. Das kann nicht rückgängig gemacht werden."_qs;
    args.confirmLabel = u"Zusammenführen"_qs;
    args.cancelLabel = u"Abbrechen"_qs;
    args.destructive = true;
    const std::optional<bool> confirmed = co_await showDialogAlert(std::move(args));
    // Compares the optional with true, so a dialog closed without an answer (nullopt) stops the
    // merge just as an explicit "Abbrechen" does.
    if (confirmed != true || gone()) co_return;
    co_await vm->mergeDuplicateInto(*chosen);
}

void PatientDetailPage::edit(bool highlightMissing) {
    if (m_vm) m_vm->editPatient(highlightMissing);
}

void PatientDetailPage::editAndFocus(const QString& name, bool highlightMissing) {
    if (!m_vm) return;
    m_vm->editPatient(highlightMissing);
    // The cast gives null when the name yields no focus request; the page is then in edit mode,
    // but no input takes the focus.
    if (auto* f = qobject_cast<FocusRequest*>(focusRequest(name))) f->request(FocusRequest::AfterDelay);
}

void PatientDetailPage::editForTherapist() {
    if (m_vm) m_vm->editPatientForTherapist();
}

bool PatientDetailPage::escapePressed() {
    // The answer tells the caller whether the key was used: false means there was no edit mode to
    // leave, so Escape is free for something else.
    if (!m_vm || !m_vm->state().patientEditMode()) return false;
    m_vm->cancelEditPatient();
    return true;
}

bool PatientDetailPage::backClosesAtOnce() const {
    // Evaluated left to right, so unsaved changes count only in edit mode. A page without a view
    // model has nothing to lose and closes at once.
    return !m_vm || !m_vm->state().patientEditMode() || !m_vm->hasUnsavedChanges();
}

void PatientDetailPage::clearDiscardWarning() {
    if (m_vm) m_vm->clearDiscardWarning();
}

void PatientDetailPage::confirmDiscard() {
    if (m_vm) m_vm->confirmDiscardUnsavedChanges();
}

void PatientDetailPage::cancelEdit() {
    if (m_vm) m_vm->cancelEditPatient();
}

void PatientDetailPage::save() {
    // Both the bar's "save" action and direct calls come through here, so a second press while
    // isSaving is set starts no second save.
    if (!m_vm || m_vm->isSaving) return;
    [](PatientDetailViewModel* vm) -> QCoro::Task<void> { co_await vm->savePatient(); }(m_vm.get());
}

void PatientDetailPage::deletePatient() {
    if (!m_vm) return;
    [](PatientDetailViewModel* vm) -> QCoro::Task<void> { co_await vm->deletePatient(); }(m_vm.get());
}

void PatientDetailPage::openTherapist() {
    if (!m_vm || !m_vm->state().patient() || !m_context) return;
    const auto& t = m_vm->state().patient()->therapist;
    // Both the therapist and its id are optional; the id is dereferenced below, so a therapist
    // without one opens nothing.
    if (!t || !t->id) return;
    showTherapistDetailById(m_context, *t->id);
}

// ---- Field updates

void PatientDetailPage::setTitle(const QString& stored) {
    if (m_vm) m_vm->updateTitle(fromStoredExact<TitleType>(stored));
}

void PatientDetailPage::setGender(const QString& stored) {
    if (m_vm) m_vm->updateGender(fromStoredExact<GenderType>(stored));
}

void PatientDetailPage::setBirthDate(const QVariant& date) {
    if (m_vm) m_vm->updateBirthDate(timestampFrom(date));
}

void PatientDetailPage::setInsuranceType(const QString& stored) {
    if (m_vm) m_vm->updateInsuranceType(fromStoredExact<InsuranceType>(stored));
}

void PatientDetailPage::setTherapist(qint64 id) {
    if (!m_vm) return;
    for (const Therapist& t : m_vm->state().therapists())
        if (t.id == id) {
            // Returns right after the update, so the loop does not go on over a list that the
            // update may have changed.
            m_vm->updateSelectedTherapist(t);
            return;
        }
    // An id that is not among the loaded therapists clears the selection instead of leaving the
    // old one in place.
    m_vm->updateSelectedTherapist(std::nullopt);
}

void PatientDetailPage::consumeTherapistPicker() {
    if (m_vm) m_vm->consumeTherapistPickerRequest();
}

void PatientDetailPage::setBeihilfe(bool value) {
    if (m_vm) m_vm->updateBeihilfe(value);
}

void PatientDetailPage::setCoPaymentExempt(bool value) {
    if (m_vm) m_vm->updateCoPaymentExempt(value);
}

void PatientDetailPage::setCoPaymentExemptUntil(const QVariant& date) {
    if (m_vm) m_vm->updateCoPaymentExemptUntil(timestampFrom(date));
}

void PatientDetailPage::insuranceSelected() {
    if (m_vm) m_vm->onInsuranceSelected();
}

void PatientDetailPage::selectName(const QString& name) {
    if (m_vm) m_vm->selectName(name);
}

void PatientDetailPage::selectStreet(const QString& name) {
    if (!m_vm) return;
    // The form hands back just the name, so the full street is looked up in the current
    // suggestions. The first match wins, and a name that is no longer suggested changes nothing.
    for (const Street& s : m_vm->state().streetSuggestions())
        if (s.name == name) {
            m_vm->selectStreet(s);
            return;
        }
}

void PatientDetailPage::firstNameFocusLost() {
    if (m_vm) m_vm->onFirstNameFocusLost();
}

void PatientDetailPage::setPreferredTherapistGender(const QString& value) {
    if (m_vm) m_vm->updatePreferredTherapistGender(value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

void PatientDetailPage::setSalutation(const QString& value) {
    // "office" is stored as no value of the patient's own, the same as an empty text; "informal"
    // and "formal" are passed on as they are.
    if (m_vm) m_vm->updateSalutation(value == u"office" || value.isEmpty() ? std::nullopt : std::optional<QString>(value));
}

void PatientDetailPage::setPreference(const QString& key, bool value) {
    if (!m_vm) return;
    auto& vm = *m_vm;
    // The keys must match the ones the switch rows send, letter for letter; any other key is
    // dropped without a message.
    if (key == u"birthdayGreetings") vm.updateBirthdayGreetings(value);
    else if (key == u"appointmentReminders") vm.updateAppointmentReminders(value);
    else if (key == u"reviewRequests") vm.updateReviewRequests(value);
    else if (key == u"recallEmails") vm.updateRecallEmails(value);
    else if (key == u"newsletter") vm.updateNewsletter(value);
    else if (key == u"postalDispatch") vm.updatePostalDispatch(value);
}

void PatientDetailPage::setAnamnesisForm(qint64 id) {
    // Negative ids mean no form: -1 becomes nullopt, while 0 is still passed on as an id.
    if (m_vm) m_vm->updateAnamnesisForm(id < 0 ? std::nullopt : std::optional<qint64>(id));
}

void PatientDetailPage::toggleReferral(int index) {
    if (!m_vm) return;
    const auto list = m_vm->state().referrals();
    // With three referrals, indexes 0 to 2 pass and -1 or 3 are dropped. The chosen referral is
    // then copied into the coroutine, so a later change of the list cannot swap it.
    if (index < 0 || index >= int(list.size())) return;
    [](PatientDetailViewModel* vm, PatientReferral r) -> QCoro::Task<void> {
        co_await vm->toggleReferralContacted(std::move(r));
    }(m_vm.get(), list[std::size_t(index)]);
}

// ---- Prescriptions

void PatientDetailPage::openPrescription(int index) {
    if (!m_vm || !m_context || !m_vm->state().patient()) return;
    const auto list = m_vm->state().prescriptions();
    // The index must be the "index" value of the row, not its place in the sorted table: sorted by
    // doctor, the first row may well carry index 4.
    if (index < 0 || index >= int(list.size())) return;
    navigate(m_context, routeTo(PrescriptionDetailRouteArgs{.patient = *m_vm->state().patient(),
                                                            .prescriptionWithDetails = list[std::size_t(index)]}));
}

// ---- Mails

QmlAnswer* PatientDetailPage::retryEmail(int index, const QString& address) {
    // Failures answer false rather than nothing, so the QML side gets a result for a closed page
    // or an outdated index too.
    return QmlAnswer::of([](OwnerGuard<PatientDetailPage> self, int i, QString a) -> QCoro::Task<bool> {
        if (!self || !self->m_vm) co_return false;
        // A copy that lives in the coroutine frame, so the mail taken from it stays valid while
        // the resend is awaited, even if the state gets a new list.
        const auto list = self->m_vm->state().sentEmails();
        if (i < 0 || i >= int(list.size())) co_return false;
        co_return co_await self->m_vm->retryFailedEmail(list[std::size_t(i)], std::move(a));
    }(this, index, address));
}

void PatientDetailPage::openEmail(int index) {
    if (!m_vm || !m_context) return;
    const auto& s = m_vm->state();
    const auto list = s.sentEmails();
    if (index < 0 || index >= int(list.size())) return;
    // The mail can be opened before the patient has loaded; the name is then empty.
    const QString name = s.patient() ? s.patient()->patient.formattedName() : QString();
    (void)pushRoute(m_context, routeTo(heldMailDetailArgs(list[std::size_t(index)], name)));
}

QmlAnswer* PatientDetailPage::ignoreEmail(int index) {
    return QmlAnswer::of([](OwnerGuard<PatientDetailPage> self, int i) -> QCoro::Task<bool> {
        if (!self || !self->m_vm) co_return false;
        const auto list = self->m_vm->state().sentEmails();
        if (i < 0 || i >= int(list.size())) co_return false;
        co_return co_await self->m_vm->ignoreFailedEmail(list[std::size_t(i)]);
    }(this, index));
}

// ---- Consents and the questionnaire

void PatientDetailPage::openQuestionnaire() {
    if (!m_vm || !m_context || !m_vm->state().patient()) return;
    // The patient is copied before the PIN step, so the overview opens for the patient shown at
    // the press, whatever the state holds afterwards.
    [](OwnerGuard<PatientDetailPage> self, QPointer<QObject> context, PatientWithDetails patient) -> QCoro::Task<void> {
        // The PIN check may wait for the user, so the page and the context are tested again before
        // navigating; a refused PIN ends here.
        if (!co_await ensureQuestionnairePin(context) || !self || !context) co_return;
        navigate(context, routeTo(PatientFormOverviewRouteArgs{.patientWithDetails = std::move(patient)}));
    }(this, m_context, *m_vm->state().patient());
}

void PatientDetailPage::showFormQrCode(QObject* context) {
    if (!m_vm) return;
    [](PatientDetailViewModel* vm, QPointer<QObject> c) -> QCoro::Task<void> {
        co_await vm->showFormQrCode(c.data());
    }(m_vm.get(), context ? context : m_context.data());
}

// ---- Picture

void PatientDetailPage::uploadAvatar(const QByteArray& bytes) {
    if (!m_vm) return;
    [](PatientDetailViewModel* vm, QByteArray b) -> QCoro::Task<void> {
        co_await vm->uploadAvatarFromBytes(std::move(b));
    }(m_vm.get(), bytes);
}

void PatientDetailPage::pickAvatar() {
    if (!m_vm) return;
    [](PatientDetailViewModel* vm) -> QCoro::Task<void> { co_await vm->pickAndUploadAvatarFromGallery(); }(m_vm.get());
}

void PatientDetailPage::removeAvatar() {
    if (!m_vm) return;
    [](PatientDetailViewModel* vm) -> QCoro::Task<void> { co_await vm->removeAvatar(); }(m_vm.get());
}

// ---- Reports and media

void PatientDetailPage::openAppointment(qint64 appointmentId) {
    if (!m_vm || !m_context) return;
    // Looked up by id rather than by index, over all the patient's appointments. An id that is not
    // in the list opens nothing.
    for (const AppointmentWithDetails& a : m_vm->state().allAppointments())
        if (a.appointment.id == appointmentId) {
            (void)pushRoute(m_context, routeTo(AppointmentDetailRouteArgs{.appointment = a}));
            return;
        }
}

void PatientDetailPage::openMedia(int fullIndex) {
    // Takes the position in the full media list. A filtered view must pass the row's "index"
    // value, or another picture opens.
    if (m_vm) m_vm->openPatientImage(fullIndex);
}

void PatientDetailPage::manageMedia(int fullIndex) {
    if (!m_vm) return;
    [](PatientDetailViewModel* vm, int i) -> QCoro::Task<void> { co_await vm->managePatientImage(i); }(m_vm.get(), fullIndex);
}

void PatientDetailPage::uploadMediaPhoto(const QByteArray& bytes) {
    if (!m_vm || bytes.isEmpty()) return;
    [](PatientDetailViewModel* vm, QByteArray b) -> QCoro::Task<void> {
        co_await vm->uploadPatientImageFromBytes(std::move(b));
    }(m_vm.get(), bytes);
}

void PatientDetailPage::linkAnamnesis(QObject* section) {
    auto* model = qobject_cast<AnamneseSectionModel*>(section);
    if (!model || !m_vm) return;
    // A section linked earlier is released first, so two sections do not share the edit
    // controller. Linking the same section again skips this and just sets the controller anew.
    if (m_anamnesis && m_anamnesis != model) m_anamnesis->setController(nullptr);
    m_anamnesis = model;
    // The section gets a pointer to a member of the view model, so that pointer is valid only as
    // long as this view model lives.
    model->setController(&m_vm->anamneseEditController);
}

}  // namespace halvex
