// The messages screen's writes: the footer, resending and ignoring a failed mail, the review feedback.
#include "ui/office/screens/communication/communication_view_model.h"

#include "core/debug_log.h"
#include "data/crypto/field_crypto.h"
#include "data/services/backend/backend_client.h"
#include "data/services/messages/email_html_sanitizer.h"
#include "data/services/messages/failed_email_retry.h"
#include "data/services/messages/sent_email_ignore.h"
#include "data/services/universal/universal_entity_service.h"

namespace halvex {

// ---- Footer

QString CommunicationViewModel::defaultFooterHtml() const {
    // The callback is optional. Without it the informal "Dein" form is used.
    const bool formal = m_deps.formalSalutation && m_deps.formalSalutation();
    return formal ? u"<p>Mit freundlichen Grüßen<br>Ihr Praxisteam</p>"_qs
                  : u"<p>Mit freundlichen Grüßen<br>Dein Praxisteam</p>"_qs;
}

// A missing footer and one made of blanks both fall back to the default, so the result is not
// empty.
QString CommunicationViewModel::resolveFooterHtml(const std::optional<Office>& office) const {
    if (office && office->emailFooterHtml) {
        const QString stored = office->emailFooterHtml->trimmed();
        if (!stored.isEmpty()) return stored;
    }
    return defaultFooterHtml();
}

QString CommunicationViewModel::footerHtmlPreview() const {
    QString html = resolveFooterHtml(state().officeRecord());
    // While the editor is open the preview follows the unsaved text. An emptied editor shows the
    // stored or default footer again, in line with what saving an empty text would fall back to.
    if (state().isEditingFooterHtml && !m_footerHtml.text().trimmed().isEmpty()) html = m_footerHtml.text();
    return sanitizeEmailHtml(html);
}

void CommunicationViewModel::syncFooterEditor(const std::optional<Office>& office) {
    // The first call fills the editor in any case. Later ones leave it alone during editing, or a
    // refresh of the practice data would wipe out what the user is typing.
    if (!m_footerSynced || !state().isEditingFooterHtml) m_footerHtml.setText(resolveFooterHtml(office));
    m_footerSynced = true;
}

void CommunicationViewModel::startEditingFooterHtml() {
    // The text is set before the state changes, so whoever reacts to the editing flag finds the
    // editor already filled.
    m_footerHtml.setText(resolveFooterHtml(state().officeRecord()));
    CommunicationState next = state();
    next.isEditingFooterHtml = true;
    setState(std::move(next));
}

void CommunicationViewModel::cancelEditingFooterHtml() {
    // Drops the unsaved text by loading the footer of the current record again.
    m_footerHtml.setText(resolveFooterHtml(state().officeRecord()));
    CommunicationState next = state();
    next.isEditingFooterHtml = false;
    setState(std::move(next));
}

QCoro::Task<void> CommunicationViewModel::saveFooterHtml() {
    // Keeps a second click from starting another save. The flag is set further down before the
    // first co_await, so no other call can slip in between.
    if (state().isSavingFooterHtml) co_return;
    const std::optional<Office> office = state().officeRecord();
    // The view pointer and the toasts are fetched before the await, because the view model may be
    // gone afterwards. QPointer turns null when the view is destroyed.
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    if (!office || !office->id) {
        toasts->logError(view.data(), u"Praxisdaten fehlen."_qs);
        co_return;
    }
    OwnerGuard<CommunicationViewModel> self(this);
    // An empty optional means "leave as it is", so one call can change the saving flag, the
    // editing flag and the office in a single state update. The office is replaced by a new
    // object, not changed in place.
    auto setSaving = [this](bool saving, std::optional<bool> editing, const std::optional<Office>& stored) {
        CommunicationState next = state();
        next.isSavingFooterHtml = saving;
        if (editing) next.isEditingFooterHtml = *editing;
        if (stored) next.office = std::make_shared<const Office>(*stored);
        setState(std::move(next));
    };
    setSaving(true, std::nullopt, std::nullopt);
    // What is saved is what every mail will carry: only the allowed HTML.
    QString footer = sanitizeEmailHtml(m_footerHtml.text().trimmed()).trimmed();
    if (footer.isEmpty()) footer = defaultFooterHtml();
    bool ok = false;
    bool threw = false;
    if (!m_deps.entities) {
        threw = true;
    } else {
        try {
            // The footer column alone, so that changes of the practice made meanwhile stay.
            ok = co_await m_deps.entities->updateFields<Office>(*office->id, Json{{"email_footer_html", footer.toStdString()}});
        } catch (const std::exception&) {
            // Kept apart from a plain "not saved" result, because the two leave the editor in
            // different states below.
            threw = true;
        }
    }
    // Reported before the owner check, so a failed save is announced even if the view model has
    // been disposed meanwhile.
    if (!ok) toasts->logError(view.data(), u"Footer konnte nicht gespeichert werden."_qs);
    if (!self || self->isDisposed()) co_return;
    if (ok) {
        // The office may have been reloaded during the await. Starting from the current one and
        // replacing just the footer keeps those newer values.
        Office stored = state().office ? *state().office : *office;
        stored.emailFooterHtml = footer;
        setSaving(false, false, stored);
        m_footerHtml.setText(footer);
        toasts->logInfo(view.data(), u"Footer gespeichert."_qs);
        co_return;
    }
    // After a refused save the editor is held open with the user's text. After an exception the
    // editing flag is not touched.
    setSaving(false, threw ? std::nullopt : std::optional<bool>(true), std::nullopt);
}

QCoro::Task<bool> CommunicationViewModel::generateFooterFromDescription(QString description) {
    OwnerGuard<CommunicationViewModel> self(this);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    // A copy in the coroutine, so the call doesn't depend on m_deps while it is suspended.
    auto generate = m_deps.generateFooter;
    std::optional<QString> html;
    bool threw = !generate;
    if (generate) {
        try {
            html = co_await generate(std::move(description));
        } catch (const std::exception&) {
            threw = true;
        }
    }
    if (threw) {
        toasts->logError(view.data(), u"KI-Footer fehlgeschlagen. Bitte erneut versuchen."_qs);
        co_return false;
    }
    // The generator answered but gave nothing usable, which gets a different message from a failed
    // or absent generator.
    if (!html || html->trimmed().isEmpty()) {
        toasts->logError(view.data(), u"Footer konnte nicht erzeugt werden."_qs);
        co_return false;
    }
    if (!self || self->isDisposed()) co_return false;
    // The result goes into the editor and is not saved. Turning editing on also keeps
    // syncFooterEditor from replacing it before the user decides.
    m_footerHtml.setText(sanitizeEmailHtml(*html));
    CommunicationState next = state();
    next.isEditingFooterHtml = true;
    setState(std::move(next));
    co_return true;
}

// Wraps the task in an object that QML can wait on.
QmlAnswer* CommunicationViewModel::generateFooter(const QString& description) {
    return QmlAnswer::of(generateFooterFromDescription(description));
}

// ---- Resend and ignore

QCoro::Task<bool> CommunicationViewModel::retryFailedEmail(SentEmail mail, QString address) {
    const QString recipient = address.trimmed();
    // Without an id or an address there is nothing to send, so it returns false without a toast.
    if (!mail.id || recipient.isEmpty()) co_return false;
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    if (!m_deps.invokeFunction) {
        toasts->logError(view.data(), u"Erneutes Senden fehlgeschlagen."_qs);
        co_return false;
    }
    // From here on just locals are used, which is why no OwnerGuard is held, unlike in the footer
    // methods.
    const FailedEmailRetryAnswer answer = co_await requestFailedEmailRetry(m_deps.invokeFunction, *mail.id, recipient);
    if (answer.kind != FailedEmailRetryAnswer::Kind::sent) {
        toasts->logError(view.data(), failedEmailRetryToast(answer));
        co_return false;
    }
    toasts->logInfo(view.data(), u"E-Mail wurde erneut versendet."_qs);
    co_return true;
}

QCoro::Task<bool> CommunicationViewModel::ignoreFailedEmail(SentEmail mail) {
    if (!mail.id) co_return false;
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    // Without entities the right side is not evaluated, and the result is reported like a failed
    // write.
    const bool ok = m_deps.entities && co_await markSentEmailIgnored(*m_deps.entities, std::move(mail));
    if (!ok) toasts->logError(view.data(), u"E-Mail konnte nicht ignoriert werden."_qs);
    co_return ok;
}

QmlAnswer* CommunicationViewModel::retryMail(qint64 mailId, const QString& address) {
    const auto mail = mailById(mailId);
    // An unknown id yields a task that is already finished with false, so QML gets an answer in
    // this case too.
    if (!mail) return QmlAnswer::of([]() -> QCoro::Task<bool> { co_return false; }());
    return QmlAnswer::of(retryFailedEmail(*mail, address));
}

QmlAnswer* CommunicationViewModel::ignoreMail(qint64 mailId) {
    const auto mail = mailById(mailId);
    if (!mail) return QmlAnswer::of([]() -> QCoro::Task<bool> { co_return false; }());
    return QmlAnswer::of(ignoreFailedEmail(*mail));
}

// ---- Review feedback

QCoro::Task<void> CommunicationViewModel::loadReviewFeedback() {
    OwnerGuard<CommunicationViewModel> self(this);
    // Rows are collected here and handed over after a complete load. If one row throws, the list
    // shown so far stays.
    std::vector<PatientReviewFeedbackEntry> entries;
    QString failure;
    bool loaded = false;
    if (m_deps.backend) {
        try {
            const Json rows = co_await m_deps.backend->from(u"patient_review_feedback"_qs)
                                  .select(u"id, created_at, message"_qs)
                                  .eq(u"deleted"_qs, false)
                                  .order(u"created_at"_qs, false)
                                  .limit(200)
                                  .rows();
            const FieldCrypto& crypto = FieldCrypto::instance();
            for (const Json& raw : rows) {
                // Each row is decrypted before its fields are read, since the message may be
                // stored encrypted.
                const Json row = crypto.decryptEntityJson(u"patient_review_feedback", raw);
                PatientReviewFeedbackEntry e;
                e.id = row.value("id", qint64(0));
                // A missing, null or unreadable date leaves createdAt at its default and the entry
                // is still listed.
                if (row.contains("created_at") && row["created_at"].is_string())
                    if (const auto t = Timestamp::parseIso(QString::fromStdString(row["created_at"].get<std::string>())))
                        e.createdAt = t->toLocal().toQDateTime();
                if (row.contains("message") && row["message"].is_string())
                    e.message = QString::fromStdString(row["message"].get<std::string>());
                entries.push_back(std::move(e));
            }
            loaded = true;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (!loaded) debugLog(u"❌ Patienten-Feedback nicht ladbar: "_qs + failure);
    }
    if (!self || self->isDisposed()) co_return;
    if (loaded) m_reviewFeedback = std::move(entries);
    // Cleared after a failure or without a backend as well, so the loading display ends in those
    // cases too.
    m_isLoadingReviewFeedback = false;
    Q_EMIT reviewFeedbackChanged();
}

QCoro::Task<void> CommunicationViewModel::dismissReviewFeedback(PatientReviewFeedbackEntry entry) {
    OwnerGuard<CommunicationViewModel> self(this);
    QPointer<QObject> view(context());
    const ToastRef toasts(toast());
    QString failure = u"no backend"_qs;
    bool ok = false;
    if (m_deps.backend) {
        try {
            // The row is marked as deleted rather than removed, and loadReviewFeedback filters on
            // that flag. Selecting the id makes the update return the rows it changed.
            const Json rows = co_await m_deps.backend->from(u"patient_review_feedback"_qs)
                                  .update(Json{{"deleted", true}})
                                  .eq(u"id"_qs, entry.id)
                                  .select(u"id"_qs)
                                  .rows();
            // An update that matches no row raises no exception. The empty result is the one sign
            // of it and counts as a failure.
            ok = rows.is_array() && !rows.empty();
            if (!ok) failure = u"no row updated"_qs;
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
    }
    if (!ok) {
        debugLog(u"❌ Patienten-Feedback ausblenden fehlgeschlagen: "_qs + failure);
        if (view) toasts->logError(view.data(), u"Feedback konnte nicht ausgeblendet werden."_qs);
        co_return;
    }
    if (!self || self->isDisposed()) co_return;
    // Removed by id and not by position, because the list may have been reloaded during the await.
    std::erase_if(m_reviewFeedback, [&](const PatientReviewFeedbackEntry& e) { return e.id == entry.id; });
    Q_EMIT reviewFeedbackChanged();
}

void CommunicationViewModel::dismissFeedback(qint64 id) {
    for (const PatientReviewFeedbackEntry& e : m_reviewFeedback)
        if (e.id == id) {
            (void)dismissReviewFeedback(e);
            // Leaving at once matters: the started coroutine erases from the list that this loop
            // walks over, and going on could use an invalid iterator.
            return;
        }
}

}  // namespace halvex
