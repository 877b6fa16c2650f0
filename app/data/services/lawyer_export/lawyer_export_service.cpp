#include "data/services/lawyer_export/lawyer_export_service.h"

#include "core/debug_log.h"
#include "core/errors.h"
#include "data/billing/bank_receipts.h"
#include "data/database/app_database.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/di/service_registry.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/storage_client.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/invoice_pdf/invoice_pdf_data.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/office/office_service.h"
#include "data/services/pdf/branded_pdf.h"
#include "data/services/pdf/pdf_fonts.h"
#include "data/services/pdf/pdf_raster.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "utils/date_time_formatting.h"
#include "utils/document_file_name.h"

#include <QBuffer>
#include <QPainter>
#include <QRegularExpression>

#include <algorithm>

namespace halvex {

using namespace pdf;

namespace {

const QString kFailedSuffix = QStringLiteral("-PDF konnte nicht eingebettet werden.");

PageSetup pageWithMargins(qreal margin) { return PageSetup{.margins = QMarginsF(margin, margin, margin, margin)}; }

TextStyle regular(qreal size) { return TextStyle{.face = notoSansRegular(), .size = size}; }
TextStyle bold(qreal size) { return TextStyle{.face = notoSansBold(), .size = size}; }

NodePtr sectionTitle(const QString& title) {
    NodePtr rule = custom(std::nullopt, 1, [](QPainter& p, const QRectF& r) { p.fillRect(r, QColor(0x75, 0x75, 0x75)); });
    return column({vspace(4), text(title, bold(14)), vspace(4), rule});
}

NodePtr keyValue(const QString& key, const QString& value) {
    const QString shown = value.trimmed().isEmpty() ? u"-"_qs : value;
    return column({vspace(2),
                   row({box(text(key, bold(10)), BoxStyle{.width = 130}), expanded(text(shown, regular(10)))}, 0,
                       CrossAlign::Start),
                   vspace(2)});
}

QString isoDate(const std::optional<Timestamp>& t) {
    return t ? t->toLocal().date().toString(Qt::ISODate) : u"-"_qs;
}

QString isoDateTime(const Timestamp& t) {
    const QDateTime local = t.toLocal().toQDateTime();
    return local.date().toString(Qt::ISODate) + u' ' + local.time().toString(u"HH:mm:ss.zzz"_qs);
}

Timestamp emailTime(const SentEmail& e) { return e.sentAt.value_or(e.createdAt); }

QString orDash(const std::optional<QString>& v) { return v ? *v : u"-"_qs; }

// The picture of one page, kept as PNG and decoded only while its page is drawn.
NodePtr containedPng(QByteArray png, qreal width, qreal height) {
    return custom(width, height, [png = std::move(png)](QPainter& p, const QRectF& r) {
        const QImage picture = QImage::fromData(png, "PNG");
        if (picture.isNull()) return;
        const QSizeF fitted = QSizeF(picture.size()).scaled(r.size(), Qt::KeepAspectRatio);
        const QRectF target(r.left() + (r.width() - fitted.width()) / 2, r.top() + (r.height() - fitted.height()) / 2,
                            fitted.width(), fitted.height());
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.drawImage(target, picture);
    });
}

// A page of 24 pt margins: the title (when given), 12 pt and the picture in the space left.
void addPicturePage(Document& document, QByteArray png, std::optional<QString> title) {
    const PageSetup setup = pageWithMargins(24);
    document.addPage(setup, [setup, png = std::move(png), title = std::move(title)](const PageContext&) {
        const QSizeF page = setup.pointSize();
        const qreal width = page.width() - 48;
        qreal height = page.height() - 48;
        std::vector<NodePtr> parts;
        if (title) {
            NodePtr heading = sectionTitle(*title);
            height -= heading->measure(width).height() + 12;
            parts.push_back(std::move(heading));
            parts.push_back(vspace(12));
        }
        parts.push_back(containedPng(png, width, std::max<qreal>(1, height)));
        return column(std::move(parts));
    });
}

QByteArray pngOf(const QImage& image) {
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (!image.save(&buffer, "PNG")) throw FormatError(u"PNG nicht geschrieben"_qs);
    return png;
}

}  // namespace

QCoro::Task<void> appendRasterizedPdf(Document& document, QByteArray pdf, QString title) {
    try {
        const std::shared_ptr<LoadedPdf> loaded = co_await LoadedPdf::open(std::move(pdf));
        for (int page = 0; page < loaded->pageCount(); ++page) {
            // One page image at a time: only its PNG stays in the document.
            QByteArray png = pngOf(loaded->render(page, 144));
            addPicturePage(document, std::move(png), page == 0 ? std::optional(title) : std::nullopt);
        }
        co_return;
    } catch (const std::exception& e) {
        debugLog(u"⚠️ PDF nicht eingebettet: "_qs + QString::fromUtf8(e.what()));
    }
    document.addPage(pageWithMargins(24), [title](const PageContext&) {
        return column({sectionTitle(title), vspace(12), text(title + kFailedSuffix, regular(10.5))});
    });
}

QString lawyerExportFileName(const Invoice& invoice) {
    const QString number = invoice.publicInvoiceNumber ? invoice.publicInvoiceNumber->trimmed() : QString();
    return documentFileName(u"Anwalts-Akte_"_qs + (number.isEmpty() ? QString::number(invoice.id.value_or(0)) : number) +
                            u".pdf"_qs);
}

std::vector<SentEmail> LawyerExportService::relatedEmails(const Invoice& invoice, std::vector<SentEmail> emails) {
    const qint64 id = invoice.id.value_or(0);
    std::vector<SentEmail> related;
    for (SentEmail& e : emails) {
        if (e.deleted || e.patientId != invoice.patientId) continue;
        const auto it = e.metadata.is_object() ? e.metadata.find("invoice_id") : e.metadata.end();
        const bool namesInvoice = it != e.metadata.end() && it->is_number() &&
                                  (it->is_number_float() ? it->get<double>() == double(id) : it->get<qint64>() == id);
        const bool ofPrescription = invoice.prescriptionId && e.prescriptionId == invoice.prescriptionId;
        if (namesInvoice || ofPrescription) related.push_back(std::move(e));
    }
    std::stable_sort(related.begin(), related.end(),
                     [](const SentEmail& a, const SentEmail& b) { return emailTime(a) < emailTime(b); });
    return related;
}

bool LawyerExportService::containsTemplate(const std::vector<SentEmail>& emails, const QString& identifier) {
    return std::any_of(emails.begin(), emails.end(), [&](const SentEmail& e) {
        return e.templateIdentifier.trimmed().toLower() == identifier;
    });
}

QString LawyerExportService::htmlToText(const QString& html) {
    using RE = QRegularExpression;
    static const RE styles(u"<style\\b[^>]*>.*?</style\\s*>"_qs, RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE scripts(u"<script\\b[^>]*>.*?</script\\s*>"_qs, RE::CaseInsensitiveOption | RE::DotMatchesEverythingOption);
    static const RE breaks(u"<br\\s*/?\\s*>|</p\\s*>|</div\\s*>"_qs, RE::CaseInsensitiveOption);
    static const RE tags(u"<[^>]*>"_qs);
    static const RE blankRuns(u"\\n{3,}"_qs);
    QString t = html;
    t.remove(styles);
    t.remove(scripts);
    t.replace(breaks, u"\n"_qs);
    t.remove(tags);
    t.replace(u"&nbsp;"_qs, u" "_qs);
    t.replace(u"&lt;"_qs, u"<"_qs);
    t.replace(u"&gt;"_qs, u">"_qs);
    t.replace(u"&quot;"_qs, u"\""_qs);
    t.replace(u"&#039;"_qs, u"'"_qs);
    t.replace(u"&amp;"_qs, u"&"_qs);
    t.replace(blankRuns, u"\n\n"_qs);
    return t.trimmed();
}

QString LawyerExportService::patientAddress(const std::optional<Patient>& patient) {
    if (!patient) return u"-"_qs;
    auto joined = [](std::initializer_list<std::optional<QString>> parts) {
        QStringList kept;
        for (const auto& p : parts)
            if (!p.value_or(QString()).trimmed().isEmpty()) kept << *p;
        return kept.join(u' ');
    };
    QStringList out;
    for (const QString& line : {joined({patient->street, patient->houseNumber}), joined({patient->zip, patient->city})})
        if (!line.trimmed().isEmpty()) out << line;
    return out.isEmpty() ? u"-"_qs : out.join(u", "_qs);
}

QString LawyerExportService::amountText(qint64 cents, const QString& currency) {
    const qint64 abs = cents < 0 ? -cents : cents;
    return (cents < 0 ? u"-"_qs : QString()) + QString::number(abs / 100) + u'.' +
           QStringLiteral("%1").arg(abs % 100, 2, 10, QChar(u'0')) + u' ' + currency;
}

QCoro::Task<std::vector<LawyerExportService::SignedDocument>> LawyerExportService::loadSignedDocuments(qint64 patientId) {
    const std::vector<PatientSignature> rows = co_await m_sources.signatures(patientId);
    const std::vector<std::pair<QString, QString>> kinds = {
        {kPrivacyDocumentKind.toString(), practiceDocumentTitle(kPrivacyDocumentKind.toString())},
        {kConsentDocumentKind.toString(), practiceDocumentTitle(kConsentDocumentKind.toString())},
        {kFeeAgreementDocumentKind.toString(), kFeeAgreementTitle.toString()}};
    std::vector<SignedDocument> documents;
    for (const auto& [kind, name] : kinds) {
        const PatientSignature* latest = nullptr;
        for (const PatientSignature& s : rows) {
            if (s.deleted || s.documentType != kind || s.documentPdfPath.value_or(QString()).trimmed().isEmpty()) continue;
            if (!latest || s.signedAt > latest->signedAt) latest = &s;
        }
        if (!latest) continue;
        try {
            // The storage path policy decides the deciphering, not a look at the bytes.
            QByteArray bytes = co_await m_sources.download(u"images"_qs, latest->documentPdfPath->trimmed());
            documents.push_back({std::move(bytes), name + u" (unterschrieben am "_qs +
                                                       DateTimeFormatting::formattedDate(latest->signedAt.toLocal().toQDateTime()) +
                                                       u')'});
        } catch (...) {
        }
    }
    co_return documents;
}

QCoro::Task<std::optional<QByteArray>> LawyerExportService::loadPrescriptionScan(
    const std::optional<PrescriptionWithDetails>& rx) {
    const QString url = rx ? rx->prescription.scanImageUrl.value_or(QString()).trimmed() : QString();
    if (url.isEmpty()) co_return std::nullopt;
    try {
        // Only objects of the backend's own storage, read through its client and deciphered; nothing is
        // cached on disk.
        const auto object = InvoicePdfDataLoader::storageObjectOf(url);
        if (!object) co_return std::nullopt;
        QByteArray bytes = co_await m_sources.download(object->first, object->second);
        co_return co_await pdfSafeImageBytes(std::move(bytes));
    } catch (...) {
    }
    co_return std::nullopt;
}

QCoro::Task<QByteArray> LawyerExportService::buildExport(Invoice invoice) {
    if (!invoice.id) throw std::logic_error("The lawyer file needs a stored invoice.");
    const qint64 invoiceId = *invoice.id;

    const std::optional<Office> office = co_await m_sources.office();
    std::optional<Patient> patient;
    std::vector<Patient> patients = co_await m_sources.patients();
    for (Patient& p : patients)
        if (p.id == invoice.patientId) patient = std::move(p);
    std::optional<PrescriptionWithDetails> prescription;
    if (invoice.prescriptionId) {
        std::vector<PrescriptionWithDetails> prescriptions = co_await m_sources.prescriptions();
        for (PrescriptionWithDetails& p : prescriptions)
            if (p.prescription.id == invoice.prescriptionId) prescription = std::move(p);
    }
    std::vector<SentEmail> allEmails = co_await m_sources.sentEmails();
    const std::vector<SentEmail> emails = relatedEmails(invoice, std::move(allEmails));
    InvoicePdfService& invoicePdf = m_sources.invoicePdf();
    const std::optional<InvoicePdfDocument> invoiceDocument = co_await invoicePdf.buildDocumentForInvoiceId(invoiceId);

    Document document;
    // Cover page.
    {
        std::vector<NodePtr> cover{text(u"Anwalts-Akte zur Rechnung"_qs, bold(22)), vspace(16),
                                   keyValue(u"Praxis"_qs, office ? office->name.value_or(QString()) : u"-"_qs),
                                   keyValue(u"Patient"_qs, patient ? (patient->firstName + u' ' + patient->lastName).trimmed() : QString()),
                                   keyValue(u"Geburtsdatum"_qs, patient ? isoDate(patient->birthDate) : u"-"_qs),
                                   keyValue(u"Adresse"_qs, patientAddress(patient)),
                                   keyValue(u"E-Mail"_qs, patient ? patient->email.value_or(QString()) : QString()),
                                   keyValue(u"Telefon"_qs, patient ? patient->phoneNumber.value_or(QString()) : QString()),
                                   vspace(16), sectionTitle(u"Rechnung"_qs),
                                   keyValue(u"Rechnungsnummer"_qs, invoice.publicInvoiceNumber.value_or(QString::number(invoiceId))),
                                   keyValue(u"Status"_qs, invoice.status),
                                   keyValue(u"Erstellt"_qs, isoDate(invoice.createdAt)),
                                   keyValue(u"Betrag"_qs, amountText(invoice.totalCents, invoice.currency))};
        if (prescription) {
            const Prescription& rx = prescription->prescription;
            cover.insert(cover.end(), {vspace(16), sectionTitle(u"Rezept"_qs), keyValue(u"Datum"_qs, isoDate(rx.date)),
                                       keyValue(u"Arzt"_qs, orDash(rx.doctor)), keyValue(u"Diagnose"_qs, orDash(rx.diagnosis)),
                                       keyValue(u"Anzahl Termine"_qs, rx.numberOfAppointments
                                                                          ? QString::number(*rx.numberOfAppointments)
                                                                          : u"-"_qs)});
        }
        cover.push_back(vspace(24));
        cover.push_back(text(u"Diese Akte enthält die Korrespondenz zwischen der Praxis und dem Patienten zu o. g. Rechnung. "
                             u"Die folgenden Seiten dokumentieren chronologisch alle versendeten E-Mails sowie die "
                             u"zugehörigen Belege."_qs,
                             regular(10)));
        document.addPage(pageWithMargins(36), [cover = column(std::move(cover))](const PageContext&) { return cover; });
    }
    // One page per e-mail.
    for (const SentEmail& e : emails) {
        NodePtr body = box(text(htmlToText(e.body), regular(10)),
                           BoxStyle{.expand = true, .padding = QMarginsF(10, 10, 10, 10), .border = QColor(0xBD, 0xBD, 0xBD),
                                    .borderWidth = 1});
        NodePtr page = column({sectionTitle(u"E-Mail"_qs), vspace(8), keyValue(u"Datum"_qs, isoDateTime(emailTime(e))),
                               keyValue(u"Empfänger"_qs, e.recipientEmail), keyValue(u"Absender"_qs, orDash(e.senderEmail)),
                               keyValue(u"Vorlage"_qs, e.templateTitle.value_or(e.templateIdentifier)),
                               keyValue(u"Status"_qs, e.status), keyValue(u"Betreff"_qs, e.subject), vspace(12), body});
        document.addPage(pageWithMargins(36), [page](const PageContext&) { return page; });
    }
    if (invoiceDocument) co_await appendRasterizedPdf(document, invoiceDocument->bytes, u"Rechnung"_qs);

    const bool reminded = containsTemplate(emails, u"invoice_reminder"_qs);
    const bool dunned = containsTemplate(emails, u"invoice_dunning"_qs);
    qint64 paidCents = 0;
    if (reminded || dunned) {
        // What the receipts assigned to the invoice brought: the variants ask only for the rest.
        const std::vector<BankTransaction> receipts = co_await m_sources.bankTransactions();
        const auto assigned = assignedCentsByInvoiceId(receipts);
        if (const auto it = assigned.find(invoiceId); it != assigned.end()) paidCents = std::max<qint64>(0, it->second);
    }
    if (reminded)
        if (auto reminder = co_await invoicePdf.buildPaymentReminderForInvoiceId(invoiceId, paidCents))
            co_await appendRasterizedPdf(document, reminder->bytes, u"Zahlungserinnerung"_qs);
    if (dunned)
        if (auto dunning = co_await invoicePdf.buildDunningNoticeForInvoiceId(invoiceId, paidCents))
            co_await appendRasterizedPdf(document, dunning->bytes, u"Mahnung"_qs);

    std::vector<SignedDocument> signedDocuments = co_await loadSignedDocuments(invoice.patientId);
    for (SignedDocument& signedDocument : signedDocuments)
        co_await appendRasterizedPdf(document, std::move(signedDocument.bytes), signedDocument.title);

    if (std::optional<QByteArray> scan = co_await loadPrescriptionScan(prescription))
        addPicturePage(document, std::move(*scan), u"Rezept-Scan"_qs);

    co_return document.render(u"Anwalts-Akte"_qs);
}

LawyerExportService::Sources LawyerExportService::registrySources(ServiceRegistry& registry) {
    return Sources{
        .office = [&registry]() { return registry.get<OfficeService>().getOffice(); },
        .patients = [&registry]() { return registry.get<UniversalEntityService>().getAll<Patient>(); },
        .prescriptions = [&registry]() -> QCoro::Task<std::vector<PrescriptionWithDetails>> {
            auto first = co_await registry.get<PrescriptionService>().observePrescriptionsWithDetails().first();
            co_return first.value_or(std::vector<PrescriptionWithDetails>{});
        },
        .sentEmails = [&registry]() { return registry.get<db::AppDatabase>().sentEmailDao().getAll(); },
        .signatures = [&registry](qint64 patientId) -> QCoro::Task<std::vector<PatientSignature>> {
            auto first = co_await registry.get<db::AppDatabase>().patientSignatureDao().observeByPatient(patientId).first();
            co_return first.value_or(std::vector<PatientSignature>{});
        },
        .bankTransactions = [&registry]() { return registry.get<db::AppDatabase>().bankTransactionDao().getAll(); },
        .invoicePdf = [&registry]() -> InvoicePdfService& { return registry.get<InvoicePdfService>(); },
        .download = [&registry](QString bucket, QString path) -> QCoro::Task<QByteArray> {
            StorageClient storage(registry.get<BackendClient>());
            co_return co_await storage.download(bucket, path);
        },
    };
}

}  // namespace halvex
