#pragma once

#include "data/entities/db/sent_email.h"
#include "data/services/app_context/app_context.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace halvex {

struct PendingAppointmentMailState {
    Q_GADGET
    Q_PROPERTY(bool isSending MEMBER isSending)
    Q_PROPERTY(bool isDiscarding MEMBER isDiscarding)
public:
    SentEmail email;
    QString patientName;
    bool isSending = false;
    bool isDiscarding = false;
    friend bool operator==(const PendingAppointmentMailState&, const PendingAppointmentMailState&) = default;
};

// The plain text of a held mail: metadata "body_text" when it is a non-blank text (unchanged), else the
// HTML body as text.
QString storedBodyText(const SentEmail& mail);

// The approval of one held mail: subject and text to edit (appointment lines that have begun since are
// dropped on opening), the preview with the request to the patient, sending through the backend and
// discarding by the kind's rule; a mail whose appointments all lie in the past is discarded once.
class PendingAppointmentMailViewModel : public StateViewModel<PendingAppointmentMailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* subject READ subject CONSTANT)
    Q_PROPERTY(TextController* body READ body CONSTANT)
    Q_PROPERTY(QString pageId READ pageId NOTIFY changed)
    Q_PROPERTY(QString kindLabel READ kindLabel NOTIFY changed)
    Q_PROPERTY(QString patientName READ patientName NOTIFY changed)
    Q_PROPERTY(QString recipientEmail READ recipientEmail NOTIFY changed)
    Q_PROPERTY(QString infoLine READ infoLine NOTIFY changed)
    Q_PROPERTY(QString removedNote READ removedNote NOTIFY changed)
    Q_PROPERTY(bool isEditable READ isEditable NOTIFY changed)
    Q_PROPERTY(bool isDunning READ isDunning NOTIFY changed)
    Q_PROPERTY(bool canSend READ canSend NOTIFY changed)
    Q_PROPERTY(bool hasChanges READ hasChanges NOTIFY changed)
    Q_PROPERTY(QString previewHtml READ previewHtml NOTIFY changed)
    Q_PROPERTY(QString footerHtml READ footerHtmlText NOTIFY changed)
    Q_PROPERTY(bool needsOutdatedDiscard READ needsOutdatedDiscard NOTIFY changed)
public:
    struct Dependencies {
        // send_pending_email; none: sending fails.
        FunctionInvoker invokeFunction;
        // Writes fields of the sent_email row; none: discarding fails.
        std::function<QCoro::Task<bool>(qint64 id, Json fields)> updateFields;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit PendingAppointmentMailViewModel(QObject* parent = nullptr);
    PendingAppointmentMailViewModel(PendingAppointmentMailRouteArgs args, Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(SentEmail email, QString patientName);

    TextController* subject() { return &m_subject; }
    TextController* body() { return &m_body; }
    QString pageId() const;
    QString kindLabel() const;
    QString patientName() const { return state().patientName; }
    QString recipientEmail() const { return state().email.recipientEmail; }
    QString infoLine() const;
    QString removedNote() const;
    int removedCount() const { return m_removed; }
    bool allOutdated() const { return m_allOutdated; }
    bool isEditable() const;
    bool isDunning() const;
    bool canSend() const;
    bool hasChanges() const;
    QString previewHtml() const;
    std::optional<QString> footerHtml() const;
    QString footerHtmlText() const { return footerHtml().value_or(QString()); }
    bool needsOutdatedDiscard() const { return m_allOutdated && !m_outdatedHandled; }

    // The request to the backend: the id, and with changes the trimmed subject and the text as typed.
    Json sendRequest() const;

    QCoro::Task<bool> send();
    QCoro::Task<bool> discard();
    QCoro::Task<bool> discardOutdated();
    Q_INVOKABLE QmlAnswer* sendMail() { return QmlAnswer::of(send()); }
    Q_INVOKABLE QmlAnswer* discardMail() { return QmlAnswer::of(discard()); }
    // Once per screen: marks the automatic discard handled and runs it (false when it ran already).
    Q_INVOKABLE QmlAnswer* discardOutdatedOnce();

    void dispose() override;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<bool> writeDiscard(Json fields, QString successToast, bool blockedToast);
    void setFlags(std::optional<bool> sending, std::optional<bool> discarding);

    Dependencies m_deps;
    TextController m_subject, m_body;
    QString m_storedBody;
    int m_removed = 0;
    bool m_allOutdated = false;
    bool m_outdatedHandled = false;
    bool m_opened = false;
};

}  // namespace halvex
