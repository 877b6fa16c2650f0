/*
 * Sends a help conversation to a server function and returns the trimmed answer, or nothing when
 * no usable text comes back. Failures of the call are logged and end in the same empty result, so
 * a caller cannot tell them from a blank answer.
 */
#include "data/services/help_assistant/help_assistant_service.h"

#include "core/debug_log.h"
#include "data/services/backend/functions_client.h"

namespace halvex {

HelpAssistantServiceImpl::HelpAssistantServiceImpl(BackendClient& client, std::function<bool()> isFormalSalutation)
    : m_client(client), m_isFormal(std::move(isFormalSalutation)) {}

QCoro::Task<std::optional<QString>> HelpAssistantServiceImpl::sendMessage(QString functionName,
                                                                          QList<HelpChatMessage> conversation,
                                                                          QString roleLabel, QString screenLabel) {
    Json messages = Json::array();
    for (const HelpChatMessage& m : conversation) messages.push_back(m.toApiJson());
    // An unset callback counts as informal; the check before the call matters because calling an
    // empty std::function throws.
    const Json body = {{"messages", messages},
                       {"screen", screenLabel.toStdString()},
                       {"role", roleLabel.toStdString()},
                       {"salutation", m_isFormal && m_isFormal() ? "formal" : "informal"}};
    try {
        const Json answer = co_await invokeFunction(m_client, functionName, body);
        // The type is checked before reading, as get on a non-string value would throw.
        if (answer.is_object() && answer.contains("text") && answer["text"].is_string()) {
            const QString text = QString::fromStdString(answer["text"].get<std::string>()).trimmed();
            if (!text.isEmpty()) co_return text;
        }
        co_return std::nullopt;
    } catch (const BackendException& e) {
        // The function itself answered with an error, so status and body are logged; without a
        // body the message stands in.
        if (e.kind == BackendException::Kind::Function) {
            const QString shown = e.body.is_null() ? e.message : QString::fromStdString(e.body.dump());
            debugLog(u"help_assistant failed: "_qs + QString::number(e.status) + u' ' + shown);
        } else {
            debugLog(u"❌ help_assistant invoke failed: "_qs + e.message);
        }
    } catch (const std::exception& e) {
        // Catches what is not a BackendException, such as a JSON error.
        debugLog(u"❌ help_assistant invoke failed: "_qs + QString::fromUtf8(e.what()));
    }
    co_return std::nullopt;
}

}  // namespace halvex
