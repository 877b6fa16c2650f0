#pragma once

#include "core/stream.h"
#include "data/entities/db/email_template.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient_with_details.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class BackendClient;

struct SendMessageState {
    Q_GADGET
    Q_PROPERTY(QString title MEMBER title)
    Q_PROPERTY(QStringList templateTitles MEMBER templateTitles)
    Q_PROPERTY(bool hasTemplates READ hasTemplates)
    Q_PROPERTY(bool sending MEMBER sending)
    Q_PROPERTY(QString sendLabel READ sendLabel)
public:
    QString title;
    // The titles of the practice's live e-mail templates, in the order of their stream.
    QStringList templateTitles;
    // The practice's trimmed name as templates name it, until a non-empty one arrived "deiner Praxis".
    QString practiceName = u"deiner Praxis"_qs;
    bool sending = false;

    bool hasTemplates() const { return !templateTitles.isEmpty(); }
    QString sendLabel() const { return sending ? u"Sendet..."_qs : u"Nachricht senden"_qs; }
    friend bool operator==(const SendMessageState&, const SendMessageState&) = default;
};

// "Nachricht an <first name>", "Nachricht senden" without a first name.
QString sendMessageTitle(const Patient& patient);

// One hand-written e-mail to one patient, optionally started from one of the practice's templates.
// The subject and the message live in the two controllers; nothing is stored.
class SendMessageViewModel : public StateViewModel<SendMessageState> {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Created with its patient by the page that pushes the screen.")
    Q_PROPERTY(TextController* subject READ subject CONSTANT)
    Q_PROPERTY(TextController* body READ body CONSTANT)
public:
    // Calls a server function with a JSON body; its answer, or throws.
    using FunctionCall = std::function<QCoro::Task<Json>(QString name, Json body)>;
    struct Dependencies {
        Stream<std::vector<EmailTemplate>> templates;
        Stream<std::optional<Office>> office;
        FunctionCall call;
        ToastService* toast = nullptr;
    };

    // From the service registry (the shared template stream, the practice, the backend).
    static Dependencies registryDependencies();

    SendMessageViewModel(PatientWithDetails patient, Dependencies deps, QObject* parent = nullptr);
    ~SendMessageViewModel() override;

    TextController* subject() { return &m_subject; }
    TextController* body() { return &m_body; }
    const PatientWithDetails& patient() const { return m_patient; }
    const std::vector<EmailTemplate>& templates() const { return m_templates; }

    // Shows the template dialog and applies the chosen template; closing it otherwise changes nothing.
    Q_INVOKABLE void pickTemplate() { (void)pickTemplateNow(); }
    QCoro::Task<void> pickTemplateNow();
    // Replaces both fields with the template's title and body, rendered for the patient with the
    // practice name known now.
    Q_INVOKABLE void applyTemplate(int index);
    void applyTemplate(const EmailTemplate& t);
    // Sends the trimmed fields; a second call while sending does nothing.
    Q_INVOKABLE void send() { (void)sendNow(); }
    QCoro::Task<void> sendNow();
    // Cancels both subscriptions; the text fields are released after that, with the view model.
    void dispose() override;

Q_SIGNALS:
    // The message went out: the page closes itself.
    void closeRequested();

private:
    QString render(const QString& text) const;
    void onTemplates(const std::vector<EmailTemplate>& all);
    void onOffice(const std::optional<Office>& office);
    void setSending(bool sending);

    PatientWithDetails m_patient;
    Dependencies m_deps;
    TextController m_subject;
    TextController m_body;
    std::vector<EmailTemplate> m_templates;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
