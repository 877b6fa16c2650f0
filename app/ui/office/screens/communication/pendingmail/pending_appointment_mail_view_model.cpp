/*
 * Lets a person check, edit, send or discard a mail held for approval. Opening copies the mail
 * into the state, fills the subject and body controllers and drops past appointment lines from the
 * body, while the stored text is kept aside to tell whether anything changed. Sending calls a
 * backend function with the id and, if there are changes, the texts; discarding updates fields of
 * the mail's row. Both set a flag in the state while they run and use only local copies after
 * waiting, because the page may be closed in the meantime.
 */
#include "ui/office/screens/communication/pendingmail/pending_appointment_mail_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/backend/function_answer.h"
#include "data/services/messages/email_editor_utils.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/universal/universal_entity_service.h"
#include "ui/shared/navigation/route_args_of.h"
#include "utils/date_time_formatting.h"

#include <QPointer>

namespace halvex {

namespace {

// Gives an empty text when the metadata is no object, the key is missing or its value is no
// string, so callers need to test only for emptiness.
QString metadataText(const SentEmail& mail, const char* key) {
    if (!mail.metadata.is_object()) return {};
    const auto it = mail.metadata.find(key);
    return it != mail.metadata.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

// Builds two lines, the message and then "label: url". A missing part becomes empty while the line
// break and colon stay; without a cta object the whole result is empty.
QString ctaText(const SentEmail& mail) {
    if (!mail.metadata.is_object()) return {};
    const auto it = mail.metadata.find("cta");
    if (it == mail.metadata.end() || !it->is_object()) return {};
    auto part = [&](const char* key) {
        const auto v = it->find(key);
        return v != it->end() && v->is_string() ? QString::fromStdString(v->get<std::string>()) : QString();
    };
    return part("message") + u'\n' + part("linkLabel") + u": "_qs + part("url");
}

}  // namespace

// The plain text in the metadata wins unless it is blank; only then is the HTML body converted.
// The result is the reference for hasChanges, so it must be derived the same way wherever the two
// are compared.
QString storedBodyText(const SentEmail& mail) {
    const QString text = metadataText(mail, "body_text");
    if (!text.trimmed().isEmpty()) return text;
    return EmailEditorUtils::htmlToText(mail.body);
}

// If the entity service is not ready, both functions stay empty, and a discard then ends in its
// error toast. The lambda holds a plain pointer, so the service must outlive every view model
// built with it.
PendingAppointmentMailViewModel::Dependencies PendingAppointmentMailViewModel::registryDependencies() {
    Dependencies d;
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isReady<UniversalEntityService>()) {
        auto* entities = &registry.get<UniversalEntityService>();
        d.updateFields = [entities](qint64 id, Json fields) { return entities->updateFields<SentEmail>(id, std::move(fields)); };
        d.invokeFunction = functionInvokerFor(entities->client());
    }
    return d;
}

PendingAppointmentMailViewModel::PendingAppointmentMailViewModel(QObject* parent)
    : PendingAppointmentMailViewModel(PendingAppointmentMailRouteArgs{}, registryDependencies(), parent) {}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
PendingAppointmentMailViewModel::PendingAppointmentMailViewModel(PendingAppointmentMailRouteArgs args, Dependencies deps,
                                                                 QObject* parent)
    : StateViewModel<PendingAppointmentMailState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    connect(&m_subject, &TextController::textChanged, this, &PendingAppointmentMailViewModel::changed);
    connect(&m_body, &TextController::textChanged, this, &PendingAppointmentMailViewModel::changed);
    connect(this, &StateViewModelBase::stateChanged, this, &PendingAppointmentMailViewModel::changed);
    // Empty arguments, as the other constructor passes them, open nothing and leave the view model
    // free for openRoute.
    if (args.email.id || !args.email.subject.isEmpty()) open(std::move(args.email), std::move(args.patientName));
}

void PendingAppointmentMailViewModel::openRoute(QObject* router, int entryId) {
    if (const auto a = routeArgsOf<PendingAppointmentMailRouteArgs>(router, entryId)) open(a->email, a->patientName);
}

void PendingAppointmentMailViewModel::open(SentEmail email, QString patientName) {
    // Only the first mail is taken. A repeated call, such as a second openRoute, would otherwise
    // overwrite what the user has typed.
    if (m_opened) return;
    m_opened = true;
    // Keeps the text from before the pruning. Comparing against it makes a dropped line count as a
    // change, so the shortened text is sent along.
    m_storedBody = storedBodyText(email);
    QString text = m_storedBody;
    if (isHeldAppointmentMail(email)) {
        const HeldMailPruneResult pruned = prunePastAppointmentLines(m_storedBody);
        text = pruned.text;
        m_removed = pruned.removed;
        // Both conditions are needed: 2 removed and 0 kept is outdated, 1 removed and 2 kept is
        // not, and a text without recognised appointment lines gives 0 and 0 and must not be
        // discarded.
        m_allOutdated = pruned.removed > 0 && pruned.kept == 0;
    }
    // Must come before the email is moved into the state below.
    m_subject.setText(email.subject);
    m_body.setText(text);
    PendingAppointmentMailState next = state();
    next.email = std::move(email);
    next.patientName = std::move(patientName);
    setState(std::move(next));
    Q_EMIT changed();
}

// Cuts the controllers off first, so a text change during or after disposal no longer emits
// changed.
void PendingAppointmentMailViewModel::dispose() {
    m_subject.disconnect(this);
    m_body.disconnect(this);
    StateViewModel<PendingAppointmentMailState>::dispose();
}

QString PendingAppointmentMailViewModel::pageId() const {
    return u"pending_mail_"_qs + (state().email.id ? QString::number(*state().email.id) : QString());
}

QString PendingAppointmentMailViewModel::kindLabel() const { return heldMailKindLabel(heldMailKind(state().email)); }

QString PendingAppointmentMailViewModel::infoLine() const {
    const SentEmail& m = state().email;
    return u"An "_qs + state().patientName + u" <"_qs + m.recipientEmail + u"> · bereitgelegt am "_qs +
           DateTimeFormatting::formattedDateTime(m.createdAt.toLocal().toQDateTime());
}

QString PendingAppointmentMailViewModel::removedNote() const {
    if (m_removed < 1) return {};
    if (m_removed == 1) return u"1 vergangener Termin wurde aus der Nachricht entfernt."_qs;
    return QString::number(m_removed) + u" vergangene Termine wurden aus der Nachricht entfernt."_qs;
}

bool PendingAppointmentMailViewModel::isEditable() const { return isHeldMailEditable(heldMailKind(state().email)); }
// Every kind that cannot be edited counts as dunning here, so a new read-only kind would be
// treated as one too.
bool PendingAppointmentMailViewModel::isDunning() const { return !isEditable(); }

// Blocks a second send and a send during a discard. A mail that cannot be edited needs no text
// check, since its request never carries the texts.
bool PendingAppointmentMailViewModel::canSend() const {
    if (state().isSending || state().isDiscarding) return false;
    if (!isEditable()) return true;
    return !m_subject.text().trimmed().isEmpty() && !m_body.text().trimmed().isEmpty();
}

// Both sides are trimmed, so blanks at the edges are no change. The body is compared with
// m_storedBody and not with the HTML in the state.
bool PendingAppointmentMailViewModel::hasChanges() const {
    if (!isEditable()) return false;
    return m_subject.text().trimmed() != state().email.subject.trimmed() ||
           m_body.text().trimmed() != m_storedBody.trimmed();
}

QString PendingAppointmentMailViewModel::previewHtml() const {
    QString text = m_body.text();
    // The placeholder is filled in for the preview only; sendRequest passes the body on with the
    // placeholder still in it.
    text.replace(u"{{aufgaben}}"_qs, ctaText(state().email));
    return EmailEditorUtils::textToHtmlSource(text.trimmed());
}

std::optional<QString> PendingAppointmentMailViewModel::footerHtml() const {
    const QString footer = metadataText(state().email, "footer_html");
    if (footer.trimmed().isEmpty()) return std::nullopt;
    return footer;
}

// Subject and body travel together even if only one of them changed. The subject is trimmed and
// the body is sent as typed. The fallback id 0 is not reached from send, which returns early
// without an id.
Json PendingAppointmentMailViewModel::sendRequest() const {
    Json body{{"sent_email_id", state().email.id.value_or(0)}};
    if (hasChanges()) {
        body["subject"] = m_subject.text().trimmed().toStdString();
        body["body_text"] = m_body.text().toStdString();
    }
    return body;
}

// An empty optional leaves that flag as it is, so sending and discarding can each reset their own
// flag without touching the other.
void PendingAppointmentMailViewModel::setFlags(std::optional<bool> sending, std::optional<bool> discarding) {
    PendingAppointmentMailState next = state();
    if (sending) next.isSending = *sending;
    if (discarding) next.isDiscarding = *discarding;
    setState(std::move(next));
}

QCoro::Task<bool> PendingAppointmentMailViewModel::send() {
    if (!state().email.id || !canSend()) co_return false;
    // Everything needed after the wait is copied up to here and just below, because this object
    // may be destroyed while the call runs. After the wait, members are reached only through self
    // and only if mounted is true.
    OwnerGuard<PendingAppointmentMailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const QString patient = state().patientName;
    const Json request = sendRequest();
    auto invoke = m_deps.invokeFunction;
    // Set before the first wait, so a second click finds canSend false.
    setFlags(true, std::nullopt);
    const FunctionAnswer reply = co_await callFunctionForAnswer(std::move(invoke), u"send_pending_email"_qs, request);
    const bool mounted = self && !self->isDisposed();
    // No answer at all is handled apart from a refusal, as there is no reason to read from it.
    if (!reply.answered) {
        debugLog(u"❌ send_pending_email failed: "_qs + reply.failure);
        toasts->logError(where, u"E-Mail konnte nicht gesendet werden."_qs);
        if (mounted) self->setFlags(false, std::nullopt);
        co_return false;
    }
    const Json& answer = reply.body;
    if (!reply.ok()) {
        const QString reason = reply.reason();
        debugLog(u"❌ send_pending_email: "_qs + reason);
        // Known reasons get their own text and any other one the general message. The controllers
        // are not touched, so the user's edits survive a refusal.
        if (reason == u"not_pending")
            toasts->logBlocked(where, u"Diese E-Mail wurde inzwischen gesendet oder verworfen."_qs);
        else if (reason == u"messaging_disabled")
            toasts->logErrorUnreported(where, u"Der Nachrichtenversand ist abgeschaltet."_qs);
        else if (reason == u"no_recipient")
            toasts->logErrorUnreported(where, u"Der Patient hat keine E-Mail-Adresse."_qs);
        else
            toasts->logError(where, u"E-Mail konnte nicht gesendet werden."_qs);
        if (mounted) self->setFlags(false, std::nullopt);
        co_return false;
    }
    // The success toast appears only while the page is open, whereas the failures above are
    // reported in either case. The result is true both ways.
    if (mounted) {
        // The key is tested first because reading a missing key from a constant Json is not
        // allowed. A skipped mail still counts as success.
        if (answer.contains("skipped") && !answer["skipped"].is_null())
            toasts->logInfo(where, u"Platzhalter-Adresse — die E-Mail wurde übersprungen."_qs);
        else
            toasts->logInfo(where, u"E-Mail an "_qs + patient + u" gesendet."_qs);
        self->setFlags(false, std::nullopt);
    }
    co_return true;
}

QCoro::Task<bool> PendingAppointmentMailViewModel::writeDiscard(Json fields, QString successToast, bool blockedToast) {
    if (!state().email.id || state().isDiscarding) co_return false;
    OwnerGuard<PendingAppointmentMailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    const qint64 id = *state().email.id;
    // The local copy keeps the function alive during the wait, even if m_deps is destroyed with
    // the view model.
    auto update = m_deps.updateFields;
    setFlags(std::nullopt, true);
    bool written = false;
    try {
        // A missing function, an exception and a result of false all end as not written and share
        // one error toast.
        if (update) written = co_await update(id, std::move(fields));
    } catch (const std::exception& e) {
        debugLog(u"❌ Nachricht konnte nicht verworfen werden: "_qs + QString::fromUtf8(e.what()));
        written = false;
    }
    if (!written)
        toasts->logError(where, u"Nachricht konnte nicht verworfen werden."_qs);
    else if (blockedToast)
        toasts->logBlocked(where, successToast);
    else
        toasts->logInfo(where, successToast);
    // The toast has been issued by now. A closed page only means that there is no flag left to
    // reset, so the real result is still returned.
    if (!self || self->isDisposed()) co_return written;
    self->setFlags(std::nullopt, false);
    co_return written;
}

QCoro::Task<bool> PendingAppointmentMailViewModel::discard() {
    // The kind decides how the row leaves the held list: a recall is marked deleted and keeps its
    // pending status, while an appointment change stays as a row with the status skipped.
    const Json fields = discardKeepsRowPending(heldMailKind(state().email))
                            ? Json{{"deleted", true}, {"error_message", "discarded_by_office"}}
                            : Json{{"status", "skipped"}, {"error_message", "discarded_by_office"}};
    co_return co_await writeDiscard(fields, u"Nachricht verworfen."_qs, false);
}

QCoro::Task<bool> PendingAppointmentMailViewModel::discardOutdated() {
    co_return co_await writeDiscard(Json{{"status", "skipped"}, {"error_message", "outdated_appointments"}},
                                    u"Alle Termine dieser Nachricht liegen in der Vergangenheit — sie wurde verworfen."_qs, true);
}

QmlAnswer* PendingAppointmentMailViewModel::discardOutdatedOnce() {
    // The lambda captures nothing, so the coroutine does not depend on the temporary lambda
    // object.
    if (!needsOutdatedDiscard()) return QmlAnswer::of([]() -> QCoro::Task<bool> { co_return false; }());
    // Set and announced before the write starts, so views that react to changed see the discard as
    // handled while it is still running.
    m_outdatedHandled = true;
    Q_EMIT changed();
    return QmlAnswer::of(discardOutdated());
}

}  // namespace halvex
