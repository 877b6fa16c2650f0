#pragma once

#include "data/entities/db/sent_email.h"
#include "data/services/messages/sent_email_status.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/view_model/state_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QVariantList>

#include <functional>
#include <optional>

namespace halvex {

struct SentEmailDetailState {
    Q_GADGET
    Q_PROPERTY(bool isDownloading MEMBER isDownloading)
public:
    SentEmail email;
    QString patientName;
    bool isDownloading = false;
    friend bool operator==(const SentEmailDetailState&, const SentEmailDetailState&) = default;
};

// How offering an invoice in the save dialog ended.
enum class InvoiceSaveOutcome { saved, cancelled, notRendered };

// One logged e-mail as the patient got it, read-only: the header with avatar, recipients and time, the
// subject, the body with its call-to-action buttons, the practice's footer and the invoice attachment.
class SentEmailDetailViewModel : public StateViewModel<SentEmailDetailState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString pageId READ pageId NOTIFY opened)
    Q_PROPERTY(QString avatarLabel READ avatarLabel NOTIFY opened)
    Q_PROPERTY(QString headerTitle READ headerTitle NOTIFY opened)
    Q_PROPERTY(QString headerAddresses READ headerAddresses NOTIFY opened)
    Q_PROPERTY(QString dateText READ dateText NOTIFY opened)
    Q_PROPERTY(QString subject READ subject NOTIFY opened)
    Q_PROPERTY(bool isPersonalized READ isPersonalized NOTIFY opened)
    // {isButton, html, label} in order.
    Q_PROPERTY(QVariantList bodySegments READ bodySegments NOTIFY opened)
    Q_PROPERTY(QString footerHtml READ footerHtml NOTIFY opened)
    Q_PROPERTY(bool hasInvoiceAttachment READ hasInvoiceAttachment NOTIFY opened)
public:
    struct Dependencies {
        // Renders the invoice and offers it in the save dialog.
        std::function<QCoro::Task<InvoiceSaveOutcome>(qint64 invoiceId)> saveInvoicePdf;
        ToastService* toast = nullptr;
    };
    static Dependencies registryDependencies();

    explicit SentEmailDetailViewModel(QObject* parent = nullptr);
    SentEmailDetailViewModel(SentEmailDetailRouteArgs args, Dependencies deps, QObject* parent = nullptr);

    // The arguments from the router's page (once).
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(SentEmailDetailRouteArgs args);

    QString pageId() const;
    QString avatarLabel() const;
    QString headerTitle() const;
    QString headerAddresses() const;
    QString dateText() const;
    QString subject() const { return state().email.subject; }
    bool isPersonalized() const { return m_args.isPersonalized; }
    QVariantList bodySegments() const;
    QString footerHtml() const;
    std::optional<qint64> invoiceAttachmentId() const { return mailMetadataInvoiceId(state().email.metadata); }
    bool hasInvoiceAttachment() const { return invoiceAttachmentId().has_value(); }

    Q_INVOKABLE void download() { (void)downloadInvoiceAttachment(); }
    QCoro::Task<void> downloadInvoiceAttachment();

Q_SIGNALS:
    void opened();

private:
    struct Recipient {
        QString name, email;
    };
    std::vector<Recipient> recipients() const;
    void setDownloading(bool on);

    Dependencies m_deps;
    SentEmailDetailRouteArgs m_args;
    bool m_opened = false;
};

}  // namespace halvex
