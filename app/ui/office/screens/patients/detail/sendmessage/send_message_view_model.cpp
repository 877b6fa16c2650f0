/*
 * Writes one e-mail to one patient and hands it to a backend function. Two stream subscriptions
 * feed it: the templates and the practice name. applyTemplate() renders both into the subject and
 * body controllers, and sendNow() reads the text back from there, so edits made after applying are
 * what goes out. The template dialog and the send suspend in coroutines that the view model may
 * not survive, so each takes a guard on the shared alive flag beforehand and checks it before
 * touching a member again.
 */
#include "ui/office/screens/patients/detail/sendmessage/send_message_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/functions_client.h"
#include "data/services/messages/placeholders.h"
#include "data/services/office/office_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/views/dialog_host.h"

namespace halvex {

// Blanks alone count as no name: " Ida " gives "Nachricht an Ida", "  " gives "Nachricht senden".
QString sendMessageTitle(const Patient& patient) {
    const QString first = patient.firstName.trimmed();
    return first.isEmpty() ? u"Nachricht senden"_qs : u"Nachricht an "_qs + first;
}

// A service that is not ready leaves its dependency at the default, so the page still opens;
// without a backend, sendNow() reports an error instead of sending.
SendMessageViewModel::Dependencies SendMessageViewModel::registryDependencies() {
    auto& registry = ServiceRegistry::instance();
    Dependencies deps;
    if (registry.isReady<UniversalEntityService>())
        deps.templates = registry.get<UniversalEntityService>().observe<EmailTemplate>();
    if (registry.isReady<OfficeService>()) deps.office = registry.get<OfficeService>().observeOffice();
    if (registry.isReady<BackendClient>()) {
        // The lambda keeps a plain pointer, so the registry's client must outlive every view model
        // built from these dependencies.
        BackendClient* backend = &registry.get<BackendClient>();
        deps.call = [backend](QString name, Json body) { return invokeFunction(*backend, std::move(name), std::move(body)); };
    }
    return deps;
}

// The base is initialised before the members, so the title and the toast service are read from the
// parameters before the moves below empty them. Moving either parameter earlier would break that.
SendMessageViewModel::SendMessageViewModel(PatientWithDetails patient, Dependencies deps, QObject* parent)
    : StateViewModel<SendMessageState>(SendMessageState{.title = sendMessageTitle(patient.patient)}, deps.toast, parent),
      m_patient(std::move(patient)),
      m_deps(std::move(deps)) {
    // Subscribes through m_deps because deps has been moved from, and only in the body, when the
    // members the handlers write to exist.
    listenTo(m_deps.templates, [this](const std::vector<EmailTemplate>& all) { onTemplates(all); });
    listenTo(m_deps.office, [this](const std::optional<Office>& office) { onOffice(office); });
}

// The subscriptions end before the members go: no stream event reaches a released text field.
SendMessageViewModel::~SendMessageViewModel() { dispose(); }

// Runs twice when a page disposes the view model before destroying it, so it has to stay
// repeatable. The flag falls first, which tells suspended coroutines to leave the members alone.
void SendMessageViewModel::dispose() {
    *m_alive = false;
    StateViewModel<SendMessageState>::dispose();
}

// The kept templates and the titles come from the same filtered list, so one index means the same
// entry in both. With A, a deleted B and C, the titles are A, C and index 1 is C.
void SendMessageViewModel::onTemplates(const std::vector<EmailTemplate>& all) {
    m_templates.clear();
    for (const auto& t : all)
        if (!t.deleted) m_templates.push_back(t);
    SendMessageState next = state();
    next.templateTitles.clear();
    for (const auto& t : m_templates) next.templateTitles << t.title;
    setState(std::move(next));
}

// A missing record, a missing name and a blank one are all ignored, so a name that arrived earlier
// is kept and does not fall back to the default.
void SendMessageViewModel::onOffice(const std::optional<Office>& office) {
    const QString name = office && office->name ? office->name->trimmed() : QString();
    if (name.isEmpty()) return;
    SendMessageState next = state();
    next.practiceName = name;
    setState(std::move(next));
}

QString SendMessageViewModel::render(const QString& text) const {
    return renderPatientPlaceholders(m_patient.patient, state().practiceName, text);
}

QCoro::Task<void> SendMessageViewModel::pickTemplateNow() {
    if (m_templates.empty() || isDisposed()) co_return;
    static const QString kDialog =
        u"qrc:/qt/qml/Halvex/ui/office/screens/patients/detail/sendmessage/SendMessageTemplateDialog.qml"_qs;
    const OwnerGuard alive(this, m_alive);
    // The titles shown belong to this list: a template stream update meanwhile does not shift the choice.
    const std::vector<EmailTemplate> shown = m_templates;
    QVariantMap properties{{u"templates"_qs, state().templateTitles}};
    const DialogResult result = co_await DialogHost::shared().show(kDialog, std::move(properties));
    // The guard is tested first, since the view model may have gone while the dialog was open. An
    // empty result means that nothing was chosen.
    if (!alive || !result) co_return;
    bool ok = false;
    const int index = result->toInt(&ok);
    // A result that is not a number leaves ok false. The bound is that of the copied list, as
    // m_templates may have shrunk meanwhile.
    if (ok && index >= 0 && index < int(shown.size())) applyTemplate(shown[std::size_t(index)]);
}

// An index outside the list is ignored: with three templates, 0 to 2 are accepted and -1 or 3
// change nothing.
void SendMessageViewModel::applyTemplate(int index) {
    if (index < 0 || index >= int(m_templates.size())) return;
    applyTemplate(m_templates[std::size_t(index)]);
}

void SendMessageViewModel::applyTemplate(const EmailTemplate& t) {
    m_subject.setText(render(t.title));
    m_body.setText(render(t.body));
}

// Starts from the current state, so templates or a practice name that arrived during a send are
// not overwritten.
void SendMessageViewModel::setSending(bool sending) {
    SendMessageState next = state();
    next.sending = sending;
    setState(std::move(next));
}

QCoro::Task<void> SendMessageViewModel::sendNow() {
    const std::optional<qint64> patientId = m_patient.patient.id;
    // The sending flag is what blocks a second send; it is set before the first suspension, so a
    // repeated call already sees it.
    if (!patientId || state().sending || isDisposed()) co_return;
    const QString subject = m_subject.text().trimmed();
    const QString body = m_body.text().trimmed();
    if (subject.isEmpty() || body.isEmpty()) {
        toast().logErrorUnreported(context(), u"Bitte Betreff und Nachricht ausfüllen."_qs);
        co_return;
    }
    // Checked before the sending flag goes up, so this exit has nothing to reset.
    if (!m_deps.call) {
        toast().logError(context(), u"Nachricht konnte nicht gesendet werden."_qs);
        co_return;
    }
    setSending(true);
    const OwnerGuard alive(this, m_alive);
    // Told also when the page has closed meanwhile: the message went out.
    const ToastRef toasts(toast());
    // Becomes null if the context object is destroyed during the wait, where a plain pointer would
    // dangle.
    const QPointer<QObject> where = context();
    const Json request = {{"patient_ids", Json::array({*patientId})},
                          {"subject", subject.toStdString()},
                          {"body", body.toStdString()},
                          {"is_html", false},
                          {"ignore_unsubscribe", true}};
    // The exception is carried out of the handler, so refusal and failure share the reporting
    // below.
    Json answer;
    std::exception_ptr error;
    try {
        answer = co_await m_deps.call(u"send_selection_email"_qs, request);
    } catch (...) {
        error = std::current_exception();
    }
    // Only an object whose "ok" is the boolean true counts as sent; a missing key, false or the
    // text "true" does not. The type is tested first because value() throws on anything but an
    // object, and this line is outside the try block.
    const bool sent = !error && answer.is_object() && answer.value("ok", Json()) == Json(true);
    if (error) debugLog(u"❌ send_selection_email failed: "_qs + failureMessage(error));
    if (sent) toasts->logInfo(where, u"Nachricht wurde gesendet."_qs);
    else toasts->logError(where, u"Nachricht konnte nicht gesendet werden."_qs);
    // Up to here only locals were used; from here on members are needed.
    if (!alive) co_return;
    // Emitted on success only, so after a failure the page stays open with the text still in its
    // fields.
    if (sent) Q_EMIT closeRequested();
    if (alive) setSending(false);  // the close may have ended the page
}

}  // namespace halvex
