#pragma once

#include "data/entities/db/base_entity.h"

#include <QList>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class BackendClient;

struct HelpChatMessage {
    bool isUser = false;  // the user's message, or the assistant's
    QString text;
    Json toApiJson() const { return Json{{"role", isUser ? "user" : "assistant"}, {"text", text.toStdString()}}; }
};

// One question-and-answer exchange of the in-app help chat.
class HelpAssistantService {
public:
    virtual ~HelpAssistantService() = default;
    // The conversation oldest first, ending with the user's new question; the trimmed answer, or none.
    virtual QCoro::Task<std::optional<QString>> sendMessage(QString functionName, QList<HelpChatMessage> conversation,
                                                            QString roleLabel, QString screenLabel) = 0;
};

class HelpAssistantServiceImpl : public HelpAssistantService {
public:
    // isFormalSalutation: whether the practice addresses patients formally ("Sie"), read per request.
    HelpAssistantServiceImpl(BackendClient& client, std::function<bool()> isFormalSalutation);

    QCoro::Task<std::optional<QString>> sendMessage(QString functionName, QList<HelpChatMessage> conversation,
                                                    QString roleLabel, QString screenLabel) override;

private:
    BackendClient& m_client;
    std::function<bool()> m_isFormal;
};

}  // namespace halvex
