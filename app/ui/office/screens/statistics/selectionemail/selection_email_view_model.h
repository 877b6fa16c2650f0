#pragma once

#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/services/messages/email_editor_utils.h"
#include "data/services/messages/placeholders.h"
#include "ui/office/screens/statistics/selectionemail/selection_email_route_args.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

struct SelectionEmailState {
    Q_GADGET
    Q_PROPERTY(bool isSending MEMBER isSending)
    Q_PROPERTY(bool isHtml READ isHtml)
public:
    bool isSending = false;
    EmailBodyFormat format = EmailBodyFormat::plainText;
    bool isHtml() const { return format == EmailBodyFormat::html; }
    friend bool operator==(const SelectionEmailState&, const SelectionEmailState&) = default;
};

// The toast text of a send answer: whether it is an error, and its text.
struct SelectionEmailOutcome {
    bool error = false;
    QString text;
};
SelectionEmailOutcome selectionEmailOutcome(const Json& counts);

// One e-mail to the patients of the statistics selection: the composer, its live preview and the
// placeholders; the whole mailing goes to the backend in one call, with the placeholders unreplaced.
class SelectionEmailViewModel : public StateViewModel<SelectionEmailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* subject READ subjectController CONSTANT)
    Q_PROPERTY(TextController* body READ bodyController CONSTANT)
    Q_PROPERTY(QString pageKey READ pageKey NOTIFY changed)
    Q_PROPERTY(int recipientCount READ recipientCount NOTIFY changed)
    Q_PROPERTY(QString ageGroupText READ ageGroupText NOTIFY changed)
    Q_PROPERTY(QString genderText READ genderText NOTIFY changed)
    Q_PROPERTY(QString timeRangeText READ timeRangeText NOTIFY changed)
    Q_PROPERTY(QVariantList placeholders READ placeholderRows CONSTANT)
    Q_PROPERTY(QString previewSubject READ previewSubject NOTIFY changed)
    Q_PROPERTY(QString previewBodyHtml READ previewBodyHtml NOTIFY changed)
    Q_PROPERTY(QString previewFooterHtml READ previewFooterText NOTIFY changed)
    Q_PROPERTY(QString previewAvatarLabel READ previewAvatarLabel NOTIFY changed)
    Q_PROPERTY(QString previewRecipientTitle READ previewRecipientTitle NOTIFY changed)
    Q_PROPERTY(QString previewRecipientEmailLine READ previewRecipientEmailLine NOTIFY changed)
    Q_PROPERTY(bool subjectFocused READ subjectFocused WRITE setSubjectFocused NOTIFY changed)
public:
    struct Dependencies {
        std::function<QCoro::Task<std::optional<Office>>()> getOffice;
        // The patients of the ids that are not deleted.
        std::function<QCoro::Task<std::vector<Patient>>(std::vector<qint64>)> patientsByIds;
        // A server function with a JSON body: its answer, or throws.
        std::function<QCoro::Task<Json>(QString name, Json body)> call;
        std::function<bool()> formalSalutation;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit SelectionEmailViewModel(QObject* parent = nullptr);
    SelectionEmailViewModel(SelectionEmailRouteArgs args, Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(SelectionEmailRouteArgs args);
    // Stores the page's context; the first time it loads the practice and the recipients for the preview.
    Q_INVOKABLE void attach(QObject* context);

    TextController* subjectController() { return &m_subject; }
    TextController* bodyController() { return &m_body; }
    QString pageKey() const;
    const std::vector<qint64>& recipientPatientIds() const { return m_args.recipientPatientIds; }
    int recipientCount() const { return int(m_args.recipientCount); }
    QString ageGroupText() const { return m_args.ageGroupText; }
    QString genderText() const { return m_args.genderText; }
    QString timeRangeText() const { return m_args.timeRangeText; }
    static const QList<EmailPlaceholder>& placeholderList();
    QVariantList placeholderRows() const;
    bool subjectFocused() const { return m_subjectFocused; }
    void setSubjectFocused(bool focused);

    PlaceholderValues previewOverrides() const;
    QString previewSubject() const;
    QString previewBodyHtml() const;
    std::optional<QString> previewFooterHtml() const;
    QString previewFooterText() const { return previewFooterHtml().value_or(QString()); }
    QString previewAvatarLabel() const;
    QString previewRecipientTitle() const;
    QString previewRecipientEmailLine() const;

    // Converts the body; answers the caret (the end of the converted text), -1 when nothing changed.
    Q_INVOKABLE int setFormat(bool html);
    // Puts the token in place of the selection of the focused field (the subject when it has the focus,
    // else the body); a negative end stands for the end of the text. Answers the caret behind the token.
    Q_INVOKABLE int insertPlaceholder(const QString& token, int selectionStart, int selectionEnd);
    // True when the mailing went out and the page may close.
    QCoro::Task<bool> sendNow();
    Q_INVOKABLE QmlAnswer* send() { return QmlAnswer::of(sendNow()); }

    void dispose() override;

Q_SIGNALS:
    void changed();
    // The caret the focused field takes after an insertion or a format switch.
    void caretRequested(bool subject, int position);

private:
    QCoro::Task<void> loadOfficePreviewData();
    void setSending(bool sending);

    SelectionEmailRouteArgs m_args;
    Dependencies m_deps;
    TextController m_subject;
    TextController m_body;
    bool m_subjectFocused = false;
    std::optional<Office> m_previewOffice;
    std::vector<Patient> m_previewPatients;
    bool m_previewRequested = false;
    bool m_opened = false;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
