/*
 * Presents one stored mail and saves its invoice attachment on request. Data enters through
 * open(), which fills m_args and the state and then emits opened(), the signal on which the QML
 * properties for header, body and footer are read again. The getters cache nothing: they work out
 * their values from the state and m_args at each call, and body and footer are two halves of the
 * same split of the stored text. A download runs through the injected saveInvoicePdf, whose
 * outcome picks the toast, while isDownloading in the state keeps a second one from starting.
 */
#include "ui/office/screens/communication/sentemaildetail/sent_email_detail_view_model.h"

#include "core/debug_log.h"
#include "data/di/service_registry.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/messages/email_editor_utils.h"
#include "data/services/messages/sent_email_status.h"
#include "data/services/messages/sent_mail_body.h"
#include "ui/shared/navigation/route_args_of.h"
#include "utils/date_time_formatting.h"
#include "utils/document_output.h"

#include <QPointer>

namespace halvex {

// Without a registered InvoicePdfService the save function stays empty, and
// downloadInvoiceAttachment() then returns without a message.
SentEmailDetailViewModel::Dependencies SentEmailDetailViewModel::registryDependencies() {
    Dependencies d;
    ServiceRegistry& registry = ServiceRegistry::instance();
    if (registry.isRegistered<InvoicePdfService>()) {
        // The lambda keeps this raw pointer, so the service must outlive each save started through
        // it.
        InvoicePdfService* pdf = &registry.get<InvoicePdfService>();
        // Rendered first, so that closing the save dialog can be told from an invoice without a document.
        d.saveInvoicePdf = [pdf](qint64 invoiceId) -> QCoro::Task<InvoiceSaveOutcome> {
            const auto document = co_await pdf->buildDocumentForInvoiceId(invoiceId);
            if (!document) co_return InvoiceSaveOutcome::notRendered;
            const bool saved = co_await DocumentOutput::shared()->save(u"Rechnung speichern"_qs, document->pdfFilename,
                                                                       u"pdf"_qs, document->bytes);
            co_return saved ? InvoiceSaveOutcome::saved : InvoiceSaveOutcome::cancelled;
        };
    }
    return d;
}

SentEmailDetailViewModel::SentEmailDetailViewModel(QObject* parent)
    : SentEmailDetailViewModel(SentEmailDetailRouteArgs{}, registryDependencies(), parent) {
    // The delegated constructor has already called open() with empty arguments, which set the
    // flag. Unless it is cleared, a later direct call of open() would be ignored.
    m_opened = false;
}

// The base class is initialised before m_deps, so deps.toast is read before deps is moved from.
SentEmailDetailViewModel::SentEmailDetailViewModel(SentEmailDetailRouteArgs args, Dependencies deps, QObject* parent)
    : StateViewModel<SentEmailDetailState>({}, deps.toast, parent), m_deps(std::move(deps)) {
    open(std::move(args));
}

// When the router has no arguments for the entry, the mail shown so far stays. Otherwise the flag
// is cleared first, because open() does nothing while it is set.
void SentEmailDetailViewModel::openRoute(QObject* router, int entryId) {
    if (auto a = routeArgsOf<SentEmailDetailRouteArgs>(router, entryId)) {
        m_opened = false;
        open(std::move(*a));
    }
}

void SentEmailDetailViewModel::open(SentEmailDetailRouteArgs args) {
    if (m_opened) return;
    m_opened = true;
    m_args = std::move(args);
    // Starting from the current state keeps isDownloading as it is. The signal comes last, so that
    // its listeners find both m_args and the state already filled.
    SentEmailDetailState next = state();
    next.email = m_args.email;
    next.patientName = m_args.patientName;
    setState(std::move(next));
    Q_EMIT opened();
}

// Names lead and addresses follow by index: three names with two addresses give a third recipient
// with an empty address. Without names the mail's own patient and address are the one entry, so
// the list is never empty.
std::vector<SentEmailDetailViewModel::Recipient> SentEmailDetailViewModel::recipients() const {
    std::vector<Recipient> out;
    for (std::size_t i = 0; i < m_args.recipientNames.size(); ++i)
        out.push_back({m_args.recipientNames[i],
                       i < m_args.recipientEmails.size() ? m_args.recipientEmails[i] : QString()});
    if (out.empty()) out.push_back({state().patientName, state().email.recipientEmail});
    return out;
}

QString SentEmailDetailViewModel::pageId() const {
    const SentEmail& m = state().email;
    return u"sent_email_"_qs + (m.id ? QString::number(*m.id) : QString::number(m.createdAt.millisFloor()));
}

// A count of 99 is shown as it is; from 100 on the label is "99+".
QString SentEmailDetailViewModel::avatarLabel() const {
    if (!m_args.isCollective) return emailPreviewInitials(state().patientName);
    const auto count = recipients().size();
    return count >= 100 ? u"99+"_qs : QString::number(count);
}

QString SentEmailDetailViewModel::headerTitle() const {
    if (!m_args.isCollective) return state().patientName;
    return u"Sammel-E-Mail ("_qs + QString::number(recipients().size()) + u" Empfänger)"_qs;
}

QString SentEmailDetailViewModel::headerAddresses() const {
    if (!m_args.isCollective) return state().email.recipientEmail;
    QStringList parts;
    for (const Recipient& r : recipients()) parts << r.name + u" <"_qs + r.email + u'>';
    return parts.join(u", "_qs);
}

QString SentEmailDetailViewModel::dateText() const {
    const SentEmail& m = state().email;
    return DateTimeFormatting::formattedDateTime(m.sentAt.value_or(m.createdAt).toLocal().toQDateTime());
}

// Only the part before the footer is split into segments, so the footer isn't shown twice.
QVariantList SentEmailDetailViewModel::bodySegments() const {
    QVariantList out;
    for (const MailBodySegment& s : mailBodySegments(parseComposedEmailBody(state().email.body).body))
        out << QVariantMap{{u"isButton"_qs, s.isButton}, {u"html"_qs, s.html}, {u"label"_qs, s.label}};
    return out;
}

// The footer is a single HTML string and can't hold buttons, so a button is reduced to its
// underlined label. The label is plain text and needs escaping, whereas the html of a segment is
// markup already.
QString SentEmailDetailViewModel::footerHtml() const {
    const auto footer = parseComposedEmailBody(state().email.body).footer;
    if (!footer) return {};
    QString html;
    for (const MailBodySegment& s : mailBodySegments(*footer))
        html += s.isButton ? u"<u>"_qs + EmailEditorUtils::escapeHtmlText(s.label) + u"</u>"_qs : s.html;
    return html;
}

void SentEmailDetailViewModel::setDownloading(bool on) {
    SentEmailDetailState next = state();
    next.isDownloading = on;
    setState(std::move(next));
}

QCoro::Task<void> SentEmailDetailViewModel::downloadInvoiceAttachment() {
    const auto id = invoiceAttachmentId();
    if (!id || state().isDownloading || !m_deps.saveInvoicePdf) co_return;
    // Guard, toast reference and screen pointer are taken before the first suspension, because the
    // view model or the screen may be gone when the coroutine resumes.
    OwnerGuard<SentEmailDetailViewModel> self(this);
    const ToastRef toasts(toast());
    const QPointer<QObject> where = context();
    setDownloading(true);
    // A local copy, since a lambda coroutine reads its captures from the function object while it
    // runs. The copy lives in this coroutine's frame and lasts even if m_deps is destroyed with
    // the view model.
    auto save = m_deps.saveInvoicePdf;
    try {
        const InvoiceSaveOutcome outcome = co_await save(*id);
        // Closing the save dialog is the user's choice, not an error.
        if (outcome == InvoiceSaveOutcome::saved)
            toasts->logInfo(where, u"Rechnung wurde gespeichert."_qs);
        else if (outcome == InvoiceSaveOutcome::notRendered)
            toasts->logError(where, u"Rechnung konnte nicht geladen werden."_qs);
    } catch (const std::exception& e) {
        debugLog(u"❌ Anhang konnte nicht geladen werden: "_qs + QString::fromUtf8(e.what()));
        toasts->logError(where, u"Anhang konnte nicht geladen werden."_qs);
    }
    // Reached after success, cancelling and an exception alike. From the co_await up to here no
    // member is touched, and the flag is reset only if the view model still exists and isn't
    // disposed.
    if (self && !self->isDisposed()) self->setDownloading(false);
}

}  // namespace halvex
