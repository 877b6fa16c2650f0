/*
 * Gathers what an invoice document or birthday letter shows, by reading backend tables one after
 * another, and works out the values a row may lack: number, total, and a line for an invoice
 * without lines. Each loader starts from one row, takes the keys for its next reads from it, and
 * gives none when that row or its office is absent; other absent rows leave their part of the
 * result empty. Images come last, since their addresses sit in rows read before. Errors of table
 * reads travel to the caller, while errors around images end in a missing image.
 */
#include "data/services/invoice_pdf/invoice_pdf_data.h"

#include "data/entities/enums/appointment_enums.h"
#include "data/services/backend/backend_client.h"
#include "data/services/backend/storage_client.h"
#include "data/services/pdf/branded_pdf.h"

#include <QUrl>

#include <cstdlib>

namespace halvex {

// The switch has no default, so a compiler can warn when an enumerator is added without a name
// here. The empty string after it is reached only by a value outside the enumerators.
QString toString(InvoiceDocumentType type) {
    switch (type) {
    case InvoiceDocumentType::invoice: return u"InvoiceDocumentType.invoice"_qs;
    case InvoiceDocumentType::paymentReminder: return u"InvoiceDocumentType.paymentReminder"_qs;
    case InvoiceDocumentType::dunningNotice: return u"InvoiceDocumentType.dunningNotice"_qs;
    case InvoiceDocumentType::partialPayment: return u"InvoiceDocumentType.partialPayment"_qs;
    }
    return {};
}

// Copies everything already loaded, images included, so a reminder or a partial payment needs no
// second read. The source object stays unchanged.
InvoicePdfData InvoicePdfData::copyWith(InvoiceDocumentType type, qint64 paid) const {
    InvoicePdfData copy = *this;
    copy.documentType = type;
    copy.paidCents = paid;
    return copy;
}

// Without a patient row only the office's policy is handed on, as if the patient had set nothing.
Salutation InvoicePdfData::salutation() const {
    return resolveSalutation(office.patientSalutation, patient ? patient->salutation : std::nullopt);
}

// The stored number wins once trimmed, so one of blanks counts as absent. Otherwise the number is
// derived: id 42 created in March 2024 gives R2403-00042, and id 123456 gives R2403-03456. Ids
// that share their last four digits and their month therefore share a derived number.
QString resolveInvoiceNumber(const Invoice& invoice) {
    const QString stored = invoice.publicInvoiceNumber.value_or(QString()).trimmed();
    if (!stored.isEmpty()) return stored;
    if (!invoice.id) return u"rechnung"_qs;
    // Year and month are those of the local calendar, so an invoice created around midnight at a
    // month's end may carry another month than its UTC time would give.
    const QDate created = invoice.createdAt.toLocal().date();
    return u"R%1%2-0%3"_qs.arg(created.year() % 100, 2, 10, QChar(u'0'))
        .arg(created.month(), 2, 10, QChar(u'0'))
        .arg(std::llabs(*invoice.id) % 10000, 4, 10, QChar(u'0'));
}

qint64 resolveInvoiceTotalCents(const Invoice& invoice, const std::vector<InvoiceItem>& items) {
    if (invoice.totalCents > 0) return invoice.totalCents;
    qint64 sum = 0;
    for (const InvoiceItem& item : items) sum += item.totalCents;
    return std::max<qint64>(0, sum);
}

// Builds a line whose quantity times unit price always equals its total. The item gets no id of
// its own, and an invoice without id leaves invoiceId at 0.
InvoiceItem InvoicePdfDataLoader::buildFallbackItems(const std::vector<Appointment>& appointments,
                                                     const Invoice& invoice,
                                                     const std::optional<Prescription>& prescription) {
    // With no lines to add up, this is the invoice's own total when positive and 0 otherwise.
    const qint64 total = resolveInvoiceTotalCents(invoice, {});
    const qint64 n = qint64(appointments.size());
    InvoiceItem item{.invoiceId = invoice.id.value_or(0),
                     .officeId = invoice.officeId,
                     .createdAt = invoice.createdAt,
                     .deleted = false};
    // The total is split per appointment only when it divides without remainder: 9000 cents over 4
    // appointments become 4 x 2250, while 10000 over 3 stay one line of 10000 that names the 3
    // appointments in its text. Testing n first also prevents a modulo by zero.
    if (n >= 1 && total % n == 0) {
        item.description = u"Physiotherapeutische Behandlung"_qs;
        item.quantity = n;
        item.unitPriceCents = total / n;
    } else {
        item.description = n >= 1          ? u"Physiotherapeutische Behandlung (%1 Termine)"_qs.arg(n)
                           : prescription ? u"Behandlung laut Rezept"_qs
                                          : u"Rechnungsposten"_qs;
        item.quantity = 1;
        item.unitPriceCents = total;
    }
    item.totalCents = total;
    return item;
}

// Only the path is searched, so a query such as a signing token never ends up in the object path.
// For /storage/v1/object/public/branding/12/logo.png the marker is segment 3, the bucket
// "branding" and the path "12/logo.png".
std::optional<std::pair<QString, QString>> InvoicePdfDataLoader::storageObjectOf(const QString& url) {
    const QUrl parsed(url.trimmed(), QUrl::StrictMode);
    if (!parsed.isValid()) return std::nullopt;
    const QStringList segments = parsed.path(QUrl::FullyDecoded).split(u'/', Qt::SkipEmptyParts);
    // The markers are tried in this order, not in the order they appear in the address, and only
    // the first occurrence of each is looked at.
    for (const QString marker : {u"public"_qs, u"sign"_qs, u"authenticated"_qs}) {
        const qsizetype at = segments.indexOf(marker);
        // The count includes the marker itself, so 3 means marker, bucket and at least one path
        // segment.
        if (at < 0 || segments.size() - at < 3) continue;
        const QString bucket = segments[at + 1];
        const QString path = segments.mid(at + 2).join(u'/');
        if (bucket.isEmpty() || path.isEmpty()) continue;
        return std::pair{bucket, path};
    }
    return std::nullopt;
}

// The address is taken by value because a coroutine may suspend and outlive the caller's string.
QCoro::Task<std::optional<QByteArray>> InvoicePdfDataLoader::downloadImageBytes(std::optional<QString> url) const {
    if (!url || url->trimmed().isEmpty()) co_return std::nullopt;
    try {
        const auto object = storageObjectOf(*url);
        if (!object) co_return std::nullopt;
        StorageClient storage(m_client);
        // The client deciphers what the file cipher's policy enciphers.
        QByteArray bytes = co_await storage.download(object->first, object->second);
        // Awaiting inside the try matters: an error of the conversion is then caught here too,
        // instead of reaching the caller through the returned task.
        co_return co_await pdfSafeImageBytes(std::move(bytes));
    } catch (...) {
    }
    co_return std::nullopt;
}

namespace {

// The first row of an answer, or none.
const Json* firstRow(const Json& rows) {
    // The pointer leads into the given answer, so callers keep that answer in a named variable for
    // as long as they use the row.
    if (!rows.is_array() || rows.empty() || !rows.front().is_object()) return nullptr;
    return &rows.front();
}

}  // namespace

QCoro::Task<std::optional<InvoicePdfData>> InvoicePdfDataLoader::loadForInvoiceId(qint64 invoiceId) const {
    BackendClient& client = m_client;
    const Json invoiceRows =
        co_await client.from(u"invoice"_qs).select().eq(u"id"_qs, invoiceId).eq(u"deleted"_qs, false).limit(1).rows();
    const Json* invoiceRow = firstRow(invoiceRows);
    if (!invoiceRow) co_return std::nullopt;
    InvoicePdfData data{.invoice = Invoice::fromJson(*invoiceRow)};
    // Refers to the invoice inside data, so data must stay in place until the last read that uses
    // one of its keys.
    const Invoice& invoice = data.invoice;

    const Json officeRows = co_await client.from(u"office"_qs).select().eq(u"id"_qs, invoice.officeId).limit(1).rows();
    const Json* officeRow = firstRow(officeRows);
    // An absent office ends the load, whereas an absent patient below just leaves that field
    // empty.
    if (!officeRow) co_return std::nullopt;
    data.office = Office::fromJson(*officeRow);

    const Json patientRows = co_await client.from(u"patient"_qs)
                                 .select()
                                 .eq(u"id"_qs, invoice.patientId)
                                 .eq(u"deleted"_qs, false)
                                 .limit(1)
                                 .rows();
    if (const Json* row = firstRow(patientRows)) data.patient = Patient::fromJson(*row);

    if (invoice.prescriptionId) {
        const Json rows = co_await client.from(u"prescription"_qs)
                              .select()
                              .eq(u"id"_qs, *invoice.prescriptionId)
                              .eq(u"deleted"_qs, false)
                              .limit(1)
                              .rows();
        if (const Json* row = firstRow(rows)) data.prescription = Prescription::fromJson(*row);
    }

    const Json itemRows = co_await client.from(u"invoice_item"_qs)
                              .select()
                              .eq(u"invoice_id"_qs, invoiceId)
                              .eq(u"deleted"_qs, false)
                              .order(u"id"_qs, true, false)
                              .rows();
    if (itemRows.is_array())
        for (const Json& row : itemRows) data.items.push_back(InvoiceItem::fromJson(row));

    // Depends on the invoice's key and not on the loaded prescription: appointments are read even
    // when the prescription row was not found.
    if (invoice.prescriptionId) {
        const Json rows = co_await client.from(u"appointment"_qs)
                              .select()
                              .eq(u"prescription_id"_qs, *invoice.prescriptionId)
                              .eq(u"deleted"_qs, false)
                              .order(u"start"_qs, true, false)
                              .rows();
        if (rows.is_array()) {
            for (const Json& row : rows) {
                Appointment appointment = Appointment::fromJson(row);
                // Appointments that did not take place are dropped here, so they do not count
                // towards the quantity of the fallback line either.
                if (!didNotTakePlace(appointment.appointmentStatus())) data.appointments.push_back(std::move(appointment));
            }
        }
    }

    // Has to follow the appointment read, whose count decides quantity and unit price.
    if (data.items.empty()) data.items.push_back(buildFallbackItems(data.appointments, invoice, data.prescription));

    data.logoBytes = co_await downloadImageBytes(data.office.invoiceLogoUrl);
    if (data.prescription) data.prescriptionImageBytes = co_await downloadImageBytes(data.prescription->scanImageUrl);

    // The insurer's key is in the prescription row, so without a loaded prescription there is no
    // insurer.
    if (data.prescription && data.prescription->accidentInsurerId) {
        const Json rows = co_await client.from(u"accident_insurer"_qs)
                              .select()
                              .eq(u"id"_qs, *data.prescription->accidentInsurerId)
                              .eq(u"deleted"_qs, false)
                              .limit(1)
                              .rows();
        if (const Json* row = firstRow(rows)) data.accidentInsurer = AccidentInsurer::fromJson(*row);
    }
    // Loaded data always describes the plain invoice with nothing paid; copyWith turns it into
    // another document.
    data.documentType = InvoiceDocumentType::invoice;
    data.paidCents = 0;
    co_return data;
}

// The patient leads to the office, and the office to its template and logo. Unlike the invoice
// load, the patient query does not filter on the deleted flag.
QCoro::Task<std::optional<LetterPdfContext>> InvoicePdfDataLoader::loadLetterContext(qint64 patientId) const {
    BackendClient& client = m_client;
    const Json patientRows = co_await client.from(u"patient"_qs).select().eq(u"id"_qs, patientId).limit(1).rows();
    const Json* patientRow = firstRow(patientRows);
    if (!patientRow) co_return std::nullopt;
    Patient patient = Patient::fromJson(*patientRow);

    const Json officeRows = co_await client.from(u"office"_qs).select().eq(u"id"_qs, patient.officeId).limit(1).rows();
    const Json* officeRow = firstRow(officeRows);
    if (!officeRow) co_return std::nullopt;
    Office office = Office::fromJson(*officeRow);

    const Json templateRows = co_await client.from(u"email_templates"_qs)
                                  .select(u"body"_qs)
                                  .eq(u"office_id"_qs, patient.officeId)
                                  .eq(u"identifier"_qs, "birthday")
                                  .eq(u"deleted"_qs, false)
                                  .limit(1)
                                  .rows();
    std::optional<QString> body;
    if (const Json* row = firstRow(templateRows)) {
        const auto it = row->find("body");
        // A missing, null or non-text body is treated like a blank one, and the letter context is
        // still returned without a template.
        if (it != row->end() && it->is_string()) {
            const QString trimmed = QString::fromStdString(it->get<std::string>()).trimmed();
            if (!trimmed.isEmpty()) body = trimmed;
        }
    }
    std::optional<QByteArray> logo = co_await downloadImageBytes(office.invoiceLogoUrl);
    // The moves come last because the reads above still need the office's logo address and the
    // patient's office id.
    co_return LetterPdfContext{.office = std::move(office),
                               .patient = std::move(patient),
                               .logoBytes = std::move(logo),
                               .templateBody = std::move(body)};
}

}  // namespace halvex
