/*
 * Runs the conversation and the feedback submission of one help chat. Both follow the same
 * pattern: trim and check the input, raise a busy flag, await the service, then lower the flag and
 * report through signals. The busy flags allow one request of each kind at a time, while a
 * question and a feedback may overlap. Since the dialog can close during any wait, the coroutines
 * look at the shared m_alive flag before they touch members again.
 */
#include "ui/shared/help/help_chat_session.h"

#include "core/debug_log.h"
#include "core/owner_guard.h"
#include "data/di/service_registry.h"
#include "data/services/feedback/feedback_service.h"
#include "ui/shared/help/help_links.h"

#include <QVariantMap>

namespace halvex {

// m_attach has no initializer in the class, so it must be set here. The greeting is an ordinary
// message: it counts in the conversation and is sent to the assistant with the first question.
HelpChatSession::HelpChatSession(QObject* parent)
    : QObject(parent), m_attach(FeedbackService::kAttachScreenshotByDefault) {
    m_messages.append({.isUser = false, .text = kGreeting});
}

// Tells coroutines that are still waiting that the session is gone. The flag lives in a
// shared_ptr, so it can outlast the object.
HelpChatSession::~HelpChatSession() { *m_alive = false; }

void HelpChatSession::setServices(HelpAssistantService* assistant, FeedbackService* feedback) {
    m_assistant = assistant;
    m_feedback = feedback;
}

namespace {
// Shared by all sessions of the process and not owned here, so the services must outlive their use
// or be replaced by null through setDefaultServices.
HelpAssistantService* defaultAssistant = nullptr;
FeedbackService* defaultFeedback = nullptr;
}  // namespace

void HelpChatSession::setDefaultServices(HelpAssistantService* assistant, FeedbackService* feedback) {
    defaultAssistant = assistant;
    defaultFeedback = feedback;
}

// Looked up anew for each request, in the order own service, process default, registry. Null is a
// valid result, which sendNow turns into the apology.
HelpAssistantService* HelpChatSession::assistant() const {
    if (m_assistant) return m_assistant;
    if (defaultAssistant) return defaultAssistant;
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<HelpAssistantService>() ? &registry.get<HelpAssistantService>() : nullptr;
}

FeedbackService* HelpChatSession::feedback() const {
    if (m_feedback) return m_feedback;
    if (defaultFeedback) return defaultFeedback;
    auto& registry = ServiceRegistry::instance();
    return registry.isRegistered<FeedbackService>() ? &registry.get<FeedbackService>() : nullptr;
}

// Rebuilt from the raw texts on each read. Only assistant messages are searched for a link, so a
// GOTO marker typed by the user stays visible as text, and user entries carry no linkKey or
// linkLabel.
QVariantList HelpChatSession::messages() const {
    QVariantList list;
    for (const HelpChatMessage& m : m_messages) {
        QVariantMap item{{u"isUser"_qs, m.isUser}, {u"text"_qs, m.text}};
        if (m.isUser) {
            item[u"richText"_qs] = boldMarkupToRichText(m.text);
        } else {
            const HelpAnswer answer = parseGoto(m.text);
            item[u"richText"_qs] = boldMarkupToRichText(answer.text);
            item[u"linkKey"_qs] = answer.key.value_or(QString());
            item[u"linkLabel"_qs] = answer.label.value_or(QString());
        }
        list.append(item);
    }
    return list;
}

void HelpChatSession::setFeedbackMode(bool on) {
    if (on == m_feedbackMode) return;
    m_feedbackMode = on;
    Q_EMIT feedbackModeChanged();
}

void HelpChatSession::setAttachScreenshot(bool on) {
    if (on == m_attach) return;
    m_attach = on;
    Q_EMIT attachScreenshotChanged();
}

void HelpChatSession::setScreenshot(const QByteArray& png) {
    m_screenshot = png;
    Q_EMIT screenshotChanged();
}

QString HelpChatSession::screenshotDataUrl() const {
    if (m_screenshot.isEmpty()) return {};
    return u"data:image/png;base64,"_qs + QString::fromLatin1(m_screenshot.toBase64());
}

void HelpChatSession::setInputs(const QString& screenLabel, const QString& roleWord, const QString& functionName) {
    m_screenLabel = screenLabel;
    m_roleWord = roleWord;
    m_functionName = functionName;
    // Emitted once after all three values are set, so a listener does not see a new label beside
    // an old role.
    Q_EMIT inputsChanged();
}

void HelpChatSession::append(HelpChatMessage message) {
    m_messages.append(std::move(message));
    // The list changes first, so whoever reacts to messageAppended can already read the new
    // message.
    Q_EMIT messagesChanged();
    Q_EMIT messageAppended();
}

// Repeats the checks of sendNow because the discarded task could not report a refusal to the
// caller.
bool HelpChatSession::send(const QString& input) {
    if (input.trimmed().isEmpty() || m_sending) return false;
    (void)sendNow(input);
    return true;
}

QCoro::Task<void> HelpChatSession::sendNow(QString input) {
    const QString text = input.trimmed();
    if (text.isEmpty() || m_sending) co_return;
    append({.isUser = true, .text = text});
    m_sending = true;
    Q_EMIT sendingChanged();
    const OwnerGuard alive(this, m_alive);
    std::optional<QString> answer;
    if (HelpAssistantService* service = assistant()) {
        // The question was appended above, so it is the last message of the conversation passed
        // here.
        answer = co_await service->sendMessage(m_functionName, m_messages, m_roleWord, m_screenLabel);
    } else {
        debugLog(u"help_assistant failed: no service"_qs);
    }
    // A dialog closed meanwhile drops the answer.
    if (!alive) co_return;
    // A missing service and a missing answer both end here with the apology, which stays in the
    // conversation and goes along with the next question.
    append({.isUser = false, .text = answer.value_or(kNoAnswer)});
    m_sending = false;
    Q_EMIT sendingChanged();
}

bool HelpChatSession::submitFeedback(const QString& text) {
    if (text.trimmed().isEmpty() || m_feedbackSending) return false;
    // Session and text are parameters, not captures: parameters are kept in the coroutine's frame,
    // while captures would vanish with the temporary lambda at the first suspension.
    [](HelpChatSession* self, QString t) -> QCoro::Task<void> {
        const OwnerGuard alive(self, self->m_alive);
        const bool stored = co_await self->submitNow(std::move(t));
        // submitNow has already lowered m_feedbackSending, so a handler of this signal may submit
        // again at once.
        if (alive) Q_EMIT self->feedbackFinished(stored);
    }(this, text);
    return true;
}

QCoro::Task<bool> HelpChatSession::submitNow(QString text) {
    const QString message = text.trimmed();
    if (message.isEmpty() || m_feedbackSending) co_return false;
    m_feedbackSending = true;
    Q_EMIT feedbackSendingChanged();
    const OwnerGuard alive(this, m_alive);
    FeedbackService* service = feedback();
    bool stored = false;
    if (service) {
        std::optional<QString> address;
        // A failed upload does not stop the feedback: it is stored without the screenshot.
        if (m_attach && !m_screenshot.isEmpty()) address = co_await service->uploadScreenshot(m_screenshot);
        // If the dialog closes during the upload, the feedback is not submitted at all.
        if (!alive) co_return false;
        stored = co_await service->submitFeedback(message, m_screenLabel, address);
    }
    // From here the submission has been made, so its outcome is still returned for a closed
    // session, but no member is touched and no signal sent.
    if (!alive) co_return stored;
    m_feedbackSending = false;
    Q_EMIT feedbackSendingChanged();
    co_return stored;
}

}  // namespace halvex
