#pragma once

#include "data/services/help_assistant/help_assistant_service.h"

#include <QtQml/qqmlregistration.h>
#include <QByteArray>
#include <QObject>
#include <QVariantList>

#include <qcoro/qcorotask.h>

#include <memory>

namespace halvex {

class FeedbackService;

// The state of one open help chat: the conversation (starting with the greeting), the chat and
// feedback modes and their running requests. Nothing of it is stored; it ends with the dialog.
class HelpChatSession : public QObject {
    Q_OBJECT
    QML_ELEMENT
    // Each message as {isUser, text, richText, linkKey, linkLabel}.
    Q_PROPERTY(QVariantList messages READ messages NOTIFY messagesChanged)
    Q_PROPERTY(bool sending READ sending NOTIFY sendingChanged)
    Q_PROPERTY(bool feedbackMode READ feedbackMode WRITE setFeedbackMode NOTIFY feedbackModeChanged)
    Q_PROPERTY(bool feedbackSending READ feedbackSending NOTIFY feedbackSendingChanged)
    Q_PROPERTY(bool attachScreenshot READ attachScreenshot WRITE setAttachScreenshot NOTIFY attachScreenshotChanged)
    Q_PROPERTY(bool hasScreenshot READ hasScreenshot NOTIFY screenshotChanged)
    Q_PROPERTY(QString screenshotDataUrl READ screenshotDataUrl NOTIFY screenshotChanged)
    Q_PROPERTY(QString screenLabel MEMBER m_screenLabel NOTIFY inputsChanged)
    Q_PROPERTY(QString roleWord MEMBER m_roleWord NOTIFY inputsChanged)
    Q_PROPERTY(QString functionName MEMBER m_functionName NOTIFY inputsChanged)
    Q_PROPERTY(QByteArray screenshot READ screenshot WRITE setScreenshot NOTIFY screenshotChanged)

public:
    static inline const QString kGreeting =
        QStringLiteral("Hallo! Ich bin die halvex-Hilfe. Frag mich, wie etwas in der App funktioniert.");
    static inline const QString kNoAnswer =
        QStringLiteral("Entschuldigung, das hat gerade nicht geklappt. Bitte versuche es erneut.");

    explicit HelpChatSession(QObject* parent = nullptr);
    ~HelpChatSession() override;

    // The services; the process-wide defaults, else the registered ones, when not set.
    void setServices(HelpAssistantService* assistant, FeedbackService* feedback);
    static void setDefaultServices(HelpAssistantService* assistant, FeedbackService* feedback);

    QVariantList messages() const;
    const QList<HelpChatMessage>& conversation() const { return m_messages; }
    bool sending() const { return m_sending; }
    bool feedbackMode() const { return m_feedbackMode; }
    void setFeedbackMode(bool on);
    bool feedbackSending() const { return m_feedbackSending; }
    bool attachScreenshot() const { return m_attach; }
    void setAttachScreenshot(bool on);
    bool hasScreenshot() const { return !m_screenshot.isEmpty(); }
    QByteArray screenshot() const { return m_screenshot; }
    void setScreenshot(const QByteArray& png);
    QString screenshotDataUrl() const;
    void setInputs(const QString& screenLabel, const QString& roleWord, const QString& functionName = u"help_assistant"_qs);

    // Sends the trimmed input; false (nothing sent) for blank input or while a request runs, then
    // the input stays as it is.
    Q_INVOKABLE bool send(const QString& input);
    // Stores the trimmed feedback (with the screenshot when it is attached); false at once for
    // blank text or while a submission runs. The outcome arrives as feedbackFinished.
    Q_INVOKABLE bool submitFeedback(const QString& text);

    // The coroutines behind send/submitFeedback (awaitable in tests).
    QCoro::Task<void> sendNow(QString input);
    QCoro::Task<bool> submitNow(QString text);

Q_SIGNALS:
    void messagesChanged();
    void messageAppended();
    void sendingChanged();
    void feedbackModeChanged();
    void feedbackSendingChanged();
    void attachScreenshotChanged();
    void screenshotChanged();
    void inputsChanged();
    void feedbackFinished(bool stored);

private:
    HelpAssistantService* assistant() const;
    FeedbackService* feedback() const;
    void append(HelpChatMessage message);

    HelpAssistantService* m_assistant = nullptr;
    FeedbackService* m_feedback = nullptr;
    QList<HelpChatMessage> m_messages;
    bool m_sending = false;
    bool m_feedbackMode = false;
    bool m_feedbackSending = false;
    bool m_attach;
    QByteArray m_screenshot;
    QString m_screenLabel = u"unbekannt"_qs;
    QString m_roleWord = u"admin"_qs;
    QString m_functionName = u"help_assistant"_qs;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
