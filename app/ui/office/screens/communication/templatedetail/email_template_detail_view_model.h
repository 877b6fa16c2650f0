#pragma once

#include "data/entities/db/email_template.h"
#include "data/entities/db/office.h"
#include "data/services/messages/email_editor_utils.h"
#include "data/services/universal/update_result.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/qml_answer.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

#include <functional>
#include <optional>

namespace halvex {

struct EmailTemplateDetailState {
    Q_GADGET
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool isHtml READ isHtml)
public:
    bool isSaving = false;
    EmailBodyFormat format = EmailBodyFormat::plainText;
    bool isHtml() const { return format == EmailBodyFormat::html; }
    friend bool operator==(const EmailTemplateDetailState&, const EmailTemplateDetailState&) = default;
};

// The editor of one e-mail template: the body as plain text or HTML (inferred from the text on every
// opening, converted on a switch), placeholders put at the caret, the live preview with the practice's
// name and stored footer, and saving under the built-in identifier of the title (else its slug) as a new
// row or into the practice's row. HTML passes the mail sanitiser before it is previewed or stored.
class EmailTemplateDetailViewModel : public StateViewModel<EmailTemplateDetailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString pageId READ pageId NOTIFY changed)
    Q_PROPERTY(TextController* body READ body CONSTANT)
    // {key, description} in the list's order.
    Q_PROPERTY(QVariantList placeholders READ placeholderRows NOTIFY changed)
    Q_PROPERTY(QString previewBodyHtml READ previewBodyHtml NOTIFY changed)
    Q_PROPERTY(QString previewFooterHtml READ previewFooterText NOTIFY changed)
    Q_PROPERTY(QString recipientName READ recipientName CONSTANT)
    Q_PROPERTY(QString recipientEmail READ recipientEmail CONSTANT)
public:
    struct Dependencies {
        std::function<QCoro::Task<std::optional<Office>>()> getOffice;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<QCoro::Task<std::optional<EmailTemplate>>(qint64 officeId, QString identifier)> getByIdentifier;
        std::function<QCoro::Task<std::optional<EmailTemplate>>(EmailTemplate)> add;
        // The changed template and the one it was changed from.
        // updateChecked: Gone when another desk deleted the row meanwhile.
        std::function<QCoro::Task<UpdateResult>(EmailTemplate, EmailTemplate)> update;
        // The discard-changes dialog when not given.
        std::function<QCoro::Task<std::optional<bool>>()> discardDialog;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit EmailTemplateDetailViewModel(QObject* parent = nullptr);
    EmailTemplateDetailViewModel(EmailTemplateDetailRouteArgs args, Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(QString title, QString defaultText);
    // Remembers the context; the first time it reads the practice record for the preview.
    Q_INVOKABLE void attach(QObject* context);

    QString title() const { return m_title; }
    QString pageId() const { return u"email_template_"_qs + m_title; }
    QString defaultText() const { return m_defaultText; }
    TextController* body() { return &m_body; }
    QVariantList placeholderRows() const;
    PlaceholderValues previewOverrides() const;
    QString previewBodyHtml() const;
    std::optional<QString> previewFooterHtml() const;
    QString previewFooterText() const { return previewFooterHtml().value_or(QString()); }
    QString recipientName() const { return EmailEditorUtils::previewRecipientName(); }
    QString recipientEmail() const { return EmailEditorUtils::previewRecipientEmail(); }
    bool hasChanges() const { return m_body.text() != m_defaultText; }

    // Puts the key in place of the selection (collapsed: at the caret; both ends negative: at the end)
    // and answers the caret behind it.
    Q_INVOKABLE int insertPlaceholder(const QString& key, int selectionStart, int selectionEnd);
    // Converts the body to the format; answers the caret (the end of the text), -1 when nothing changed.
    Q_INVOKABLE int setFormat(bool html);
    QCoro::Task<bool> saveTemplate();
    Q_INVOKABLE QmlAnswer* save() { return QmlAnswer::of(saveTemplate()); }
    // True when the editor may close: no changes, or the discard dialog confirmed.
    QCoro::Task<bool> cancel();
    Q_INVOKABLE QmlAnswer* requestCancel() { return QmlAnswer::of(cancel()); }

    void dispose() override;

Q_SIGNALS:
    void changed();

private:
    QCoro::Task<void> loadOfficePreviewData();

    Dependencies m_deps;
    QString m_title, m_defaultText;
    TextController m_body;
    std::optional<Office> m_office;
    bool m_loadingStarted = false;
    bool m_opened = false;
};

}  // namespace halvex
