/*
 * Runs the editor for an appointment's report: the view model holds the text, keeps a local draft,
 * asks an AI helper for a better wording and writes the result to the appointment, while the page
 * object wraps one view model at a time for the UI. Edits reach the draft store through a delayed
 * write, and a draft found at opening is put back into the editor. Drafts are compared with the
 * trimmed last saved report, so text equal to it is cleared from the store instead of kept.
 * Coroutines that touch members after a wait first check the flag that dispose() switches off.
 */
#include "ui/office/screens/patients/detail/appointmentdetail/report/report_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/messages/ai_text_helpers.h"
#include "data/services/report_drafts/report_draft_service.h"
#include "data/services/toast/deleted_elsewhere.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/update_fields_checked.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/route_args_of.h"

namespace halvex {

namespace {

// One improver per process over the registered backend client.
ReportImproverHelper* sharedImprover() {
    auto& r = ServiceRegistry::instance();
    // Checked before the static is built, so a call made too early returns null without fixing
    // that result; a later call can still create the helper.
    if (!r.isRegistered<BackendClient>()) return nullptr;
    static ReportImproverHelper helper(r.get<BackendClient>());
    return &helper;
}

}  // namespace

// Fills in what the registry can offer and leaves the rest empty. The methods cope with the gaps:
// without drafts nothing is stored, without updateAppointment a save ends in the error toast, and
// without improve the AI run reports failure. The lambdas and pointers refer to the services
// directly, so the services must outlive the view model.
ReportViewModel::Dependencies ReportViewModel::registryDependencies(qint64 appointmentId) {
    auto& r = ServiceRegistry::instance();
    Dependencies d;
    if (r.isReady<UniversalEntityService>()) {
        UniversalEntityService* entities = &r.get<UniversalEntityService>();
        d.updateAppointment = [entities](qint64 id, Json fields) {
            return updateFieldsChecked<Appointment>(*entities, id, std::move(fields));
        };
    }
    if (r.isReady<ReportDraftService>()) d.drafts = &r.get<ReportDraftService>();
    if (r.isReady<TrackingService>()) d.tracking = &r.get<TrackingService>();
    if (r.isReady<AppointmentService>()) d.appointment = r.get<AppointmentService>().observeAppointment(appointmentId);
    if (ReportImproverHelper* helper = sharedImprover())
        d.improve = [helper](QString text, QString finding) { return helper->improveReport(std::move(text), std::move(finding)); };
    return d;
}

// The base class is initialized before m_deps, so deps.toast is read before deps is moved from.
// Only the reference is trimmed; the editor gets the initial report as it came.
ReportViewModel::ReportViewModel(Inputs inputs, Dependencies deps, QObject* parent)
    : StateViewModel<ReportState>(ReportState{.appointmentId = inputs.appointmentId}, deps.toast, parent),
      m_deps(std::move(deps)),
      m_savedReference(inputs.initialReport.value_or(QString()).trimmed()),
      m_previousReport(inputs.previousReport.value_or(QString())),
      m_finding(inputs.finding.value_or(QString())),
      m_appointmentStatus(inputs.appointmentStatus),
      m_start(inputs.appointmentStart) {
    // Set before the draft listener is attached, so loading the initial report does not count as
    // an edit and schedules no draft write.
    reportController.setText(inputs.initialReport.value_or(QString()));
    listenTo(m_deps.appointment, [this](const std::optional<Appointment>& a) {
        // An empty update keeps the last known status and start, which marksCompleted() goes on
        // using.
        if (!a) return;
        m_cachedStatus = a->status;
        m_start = a->start;
    });
    attachDraftListener();
    (void)restoreDraft();
}

ReportViewModel::~ReportViewModel() { dispose(); }

void ReportViewModel::dispose() {
    if (m_disposed) return;
    // Set first so that a second call, such as the one from the destructor, returns at once and
    // later text changes schedule nothing.
    m_disposed = true;
    // Leaving the page in any way but "Abbrechen" keeps what was typed.
    if (m_pendingDraftWrite) (void)writeDraft();
    *m_alive = false;
    // Comes after writeDraft(), which has read the editor text by then: a QCoro task runs at once
    // up to its first suspension.
    detachDraftListener();
    StateViewModel<ReportState>::dispose();
}

void ReportViewModel::attachDraftListener() {
    if (!m_draftListener)
        m_draftListener = connect(&reportController, &TextController::textChanged, this, &ReportViewModel::scheduleDraftWrite);
}

void ReportViewModel::detachDraftListener() {
    disconnect(m_draftListener);
    m_draftListener = {};
}

// Decides whether saving also completes the appointment: the text must not be blank, the status
// must be "planned" and the start must have been reached. With a start at 14:00, saving at 13:55
// gives false and saving at exactly 14:00 gives true.
bool ReportViewModel::marksCompleted(const QString& text) const {
    if (text.trimmed().isEmpty()) return false;
    // The row as the cache holds it now: an appointment canceled meanwhile stays canceled.
    if (m_cachedStatus.value_or(m_appointmentStatus) != u"planned") return false;
    // An unknown start counts as reached, so the status and the text alone decide.
    return !m_start || m_start->micros() <= Clock::now().micros();
}

void ReportViewModel::setAiRunning(bool running) {
    if (m_aiRunning == running) return;
    m_aiRunning = running;
    Q_EMIT aiRunningChanged();
}

// An argument of nullopt leaves its flag as it is. Both flags go out in one setState(), so
// observers never see one changed without the other.
void ReportViewModel::setFlags(std::optional<bool> saving, std::optional<bool> restored) {
    ReportState next = state();
    if (saving) next.isSaving = *saving;
    if (restored) next.draftRestored = *restored;
    setState(next);
}

// Started by the constructor and finished whenever the store answers, so the user may have typed,
// or the page may have closed, in the meantime.
QCoro::Task<void> ReportViewModel::restoreDraft() {
    if (!m_deps.drafts) co_return;
    const qint64 id = state().appointmentId;
    const OwnerGuard alive(this, m_alive);
    const std::optional<QString> draft = co_await m_deps.drafts->load(id);
    if (!alive || m_disposed || !draft) co_return;
    // A draft that differs from the saved report only in outer whitespace holds nothing worth
    // restoring and is removed.
    if (draft->trimmed() == m_savedReference) {
        co_await m_deps.drafts->clear(id);
        co_return;
    }
    // A draft that arrives after the user started typing stays stored and is not shown.
    if (reportController.text().trimmed() != m_savedReference) co_return;
    reportController.setText(*draft);
    setFlags(std::nullopt, true);
}

void ReportViewModel::scheduleDraftWrite() {
    if (m_disposed) return;
    // A filled m_pendingDraftWrite means that typed text has not reached the store yet; dispose()
    // relies on this to decide whether a last write is due.
    m_pendingDraftWrite = timers().singleShot(kDraftDelay, [this] { (void)writeDraft(); });
}

// Runs from the timer or from dispose(). The id, text and service pointer are copied into locals,
// so nothing after the wait needs the view model, which may be gone by then.
QCoro::Task<void> ReportViewModel::writeDraft() {
    if (m_pendingDraftWrite) {
        // The member is emptied before the cancel, so the write already counts as no longer
        // pending while this call carries it out.
        Subscription pending = std::move(*m_pendingDraftWrite);
        m_pendingDraftWrite.reset();
        pending.cancel();
    }
    if (!m_deps.drafts) co_return;
    const qint64 id = state().appointmentId;
    const QString text = reportController.text();
    ReportDraftService* drafts = m_deps.drafts;
    if (text.trimmed() == m_savedReference)
        co_await drafts->clear(id);
    else
        co_await drafts->save(id, text);
}

// Dropping the pending write first keeps dispose() from storing the text the user has just given
// up. The empty QVariant tells the receiver that nothing was saved, whereas saveReport() sends the
// text.
QCoro::Task<void> ReportViewModel::cancel(QPointer<QObject> context) {
    m_pendingDraftWrite.reset();
    const OwnerGuard alive(this, m_alive);
    if (m_deps.drafts) co_await m_deps.drafts->clear(state().appointmentId);
    if (!alive) co_return;
    if (isContextMounted(context)) Q_EMIT closeRequested(QVariant());
}

QCoro::Task<void> ReportViewModel::discardDraft() {
    m_pendingDraftWrite.reset();
    // The listener is off while the text is reset, since otherwise this change would schedule a
    // draft write of its own.
    detachDraftListener();
    reportController.setText(m_savedReference);
    attachDraftListener();
    setFlags(std::nullopt, false);
    if (m_deps.drafts) co_await m_deps.drafts->clear(state().appointmentId);
}

// The listener stays attached here, so the inserted text is drafted like typed text.
void ReportViewModel::applyPreviousReport() { reportController.setText(m_previousReport.trimmed()); }

QCoro::Task<void> ReportViewModel::improveReportWithAi(QPointer<QObject> context) {
    if (m_aiRunning) co_return;
    const QString input = reportController.text().trimmed();
    if (input.isEmpty()) {
        toast().logErrorUnreported(context, u"Bitte zuerst einen Berichtstext eingeben."_qs);
        co_return;
    }
    setAiRunning(true);
    if (m_deps.tracking) m_deps.tracking->track(u"scanner_used"_qs, Json{{"type", "ki"}});
    const OwnerGuard alive(this, m_alive);
    // Taken before the wait because errors are reported ahead of the alive check, so a failure is
    // still announced after the view model has been disposed.
    const ToastRef toasts(toast());
    std::optional<QString> result;
    bool failed = false;
    try {
        // Thrown inside the try so that a missing helper takes the same path as a failed request.
        if (!m_deps.improve) throw std::runtime_error("no report improver");
        result = co_await m_deps.improve(input, m_finding);
    } catch (const std::exception& e) {
        debugLog(u"❌ improveReport failed: "_qs + QString::fromUtf8(e.what()));
        failed = true;
    }
    // Separates three outcomes: an exception, an answer that is missing or blank, and usable text.
    // Only the last replaces what is in the editor.
    const bool improved = !failed && result && !result->trimmed().isEmpty();
    if (failed)
        toasts->logError(context, u"KI-Verbesserung fehlgeschlagen."_qs);
    else if (!improved)
        toasts->logErrorUnreported(context, u"KI konnte keinen Bericht erzeugen."_qs);
    if (!alive) co_return;
    if (improved) {
        reportController.setText(result->trimmed());
        if (isContextMounted(context)) toast().logInfo(context, u"Bericht mit KI verbessert."_qs);
    }
    setAiRunning(false);
}

// A second call during a running save returns at once. Blank text is accepted and written as an
// empty report, but it never completes the appointment.
QCoro::Task<void> ReportViewModel::saveReport(QPointer<QObject> context) {
    if (state().isSaving) co_return;
    setFlags(true, std::nullopt);
    const QString text = reportController.text().trimmed();
    Json fields{{"report", text.toStdString()}, {"report_updated_at", Clock::nowUtc().toIsoString().toStdString()}};
    // The key is added only on completion; otherwise the update carries no status at all.
    if (marksCompleted(text)) fields["status"] = "completed";
    const OwnerGuard alive(this, m_alive);
    const ToastRef toasts(toast());
    // Starting at Failed lets an exception and a missing updateAppointment end in the same error
    // message.
    UpdateResult written = UpdateResult::Failed;
    try {
        if (m_deps.updateAppointment) written = co_await m_deps.updateAppointment(state().appointmentId, fields);
    } catch (const std::exception& e) {
        debugLog(u"❌ saveReport failed: "_qs + QString::fromUtf8(e.what()));
    }
    if (written == UpdateResult::Gone)
        tellDeletedElsewhere(*toasts, context, u"Der Termin"_qs);
    else if (written != UpdateResult::Updated)
        toasts->logError(context, u"Bericht konnte nicht gespeichert werden."_qs);
    if (!alive) co_return;
    if (written == UpdateResult::Updated) {
        // Moved forward before the draft is cleared, so from here on the new text is what drafts
        // are measured against.
        m_savedReference = text;
        m_pendingDraftWrite.reset();
        if (m_deps.drafts) co_await m_deps.drafts->clear(state().appointmentId);
        if (!alive) co_return;
        setFlags(false, false);
        if (isContextMounted(context)) {
            toast().logInfo(context, u"Bericht gespeichert."_qs);
            Q_EMIT closeRequested(text);
        }
        co_return;
    }
    // After a failed save the page stays open with its text, and the draft is left alone; only the
    // saving flag is taken back.
    setFlags(false, std::nullopt);
}

// ---- ReportPage

ReportPage::ReportPage(QObject* parent) : QObject(parent) {}
ReportPage::~ReportPage() { dispose(); }

QString ReportPage::titleFor(const QString& appointmentDate, const QString& prescriptionDate) {
    const QString a = appointmentDate.trimmed();
    const QString p = prescriptionDate.trimmed();
    if (a.isEmpty() && p.isEmpty()) return u"Bericht"_qs;
    if (a.isEmpty()) return u"Bericht — Rezept "_qs + p;
    if (p.isEmpty()) return u"Bericht zum Termin "_qs + a;
    return u"Bericht zum Termin "_qs + a + u" · Rezept "_qs + p;
}

// Text that does not match the pattern exactly, such as a date without a time, yields nullopt,
// which marksCompleted() treats as a start already reached.
std::optional<Timestamp> ReportPage::startFrom(const QString& appointmentDate) {
    const QDateTime local = QDateTime::fromString(appointmentDate.trimmed(), u"dd.MM.yyyy HH:mm"_qs);
    if (!local.isValid()) return std::nullopt;
    return Timestamp::localFromParts(local.date(), local.time());
}

// Without arguments for the entry the page keeps whatever it showed before.
void ReportPage::openRoute(QObject* router, int entryId) {
    const auto a = routeArgsOf<ReportRouteArgs>(router, entryId);
    if (!a) return;
    open(std::make_unique<ReportViewModel>(ReportViewModel::Inputs{.appointmentId = a->appointmentId,
                                                                   .appointmentStatus = a->appointmentStatus,
                                                                   .finding = a->finding,
                                                                   .initialReport = a->initialReport,
                                                                   .previousReport = a->previousReport,
                                                                   .appointmentStart = startFrom(a->appointmentDate)},
                                         ReportViewModel::registryDependencies(a->appointmentId)),
         titleFor(a->appointmentDate, a->prescriptionDate.value_or(QString())));
}

void ReportPage::open(std::unique_ptr<ReportViewModel> vm, QString title) {
    // Lets the outgoing view model store its pending draft before it is replaced.
    if (m_vm) m_vm->dispose();
    m_vm = std::move(vm);
    m_title = std::move(title);
    connect(m_vm.get(), &StateViewModelBase::stateChanged, this, &ReportPage::changed);
    connect(m_vm.get(), &ReportViewModel::aiRunningChanged, this, &ReportPage::changed);
    connect(m_vm.get(), &ReportViewModel::closeRequested, this, &ReportPage::closeRequested);
    // attach() may come before or after open(): the context is remembered and handed over in
    // either order.
    if (m_context) m_vm->attachContext(m_context);
    Q_EMIT openedChanged();
    Q_EMIT changed();
}

// Appointment 42 gives "report_42"; with no view model open the id is empty.
QString ReportPage::breadcrumbId() const {
    return m_vm ? u"report_"_qs + QString::number(m_vm->state().appointmentId) : QString();
}

void ReportPage::attach(QObject* context) {
    m_context = context;
    if (m_vm) m_vm->attachContext(context);
}

void ReportPage::dispose() {
    if (m_vm) m_vm->dispose();
}

void ReportPage::cancel() {
    if (m_vm) (void)m_vm->cancel(m_context);
}
void ReportPage::discardDraft() {
    // Blocked during an AI run, whose result would overwrite the reset text when it arrives.
    if (m_vm && !m_vm->isAiRunning()) (void)m_vm->discardDraft();
}
void ReportPage::applyPreviousReport() {
    if (m_vm && !m_vm->isAiRunning()) m_vm->applyPreviousReport();
}
void ReportPage::improveWithAi() {
    if (m_vm) (void)m_vm->improveReportWithAi(m_context);
}
void ReportPage::save() {
    if (m_vm) (void)m_vm->saveReport(m_context);
}

}  // namespace halvex
