/*
 * Checks the parts of the invoice documents that need no backend: derived numbers and totals, the
 * fallback line, the parsing of storage addresses, the variant copy with its form of address, and
 * the status, path and file name rules of the stored PDFs. The tests share a factory for invoices
 * with fixed office, patient and creation time, so expected values differ only by id, total and
 * public number. Nothing is loaded or rendered here.
 */
#include "data/services/invoice_pdf/invoice_pdf_data.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The creation time is built from local parts because the number is derived from the local date;
// the expected R2403 thus holds in whatever time zone the test runs. Office 7 returns in the
// expected storage paths.
Invoice invoiceOf(std::optional<qint64> id, qint64 total, std::optional<QString> number = std::nullopt) {
    return Invoice{.id = id,
                   .officeId = 7,
                   .patientId = 5,
                   .createdAt = Timestamp::localFromParts(QDate(2024, 3, 12), QTime(10, 0)),
                   .publicInvoiceNumber = std::move(number),
                   .status = u"issued"_qs,
                   .totalCents = total};
}

// Default-constructed appointments are enough, as the fallback line looks only at how many there
// are.
std::vector<Appointment> appointments(int n) { return std::vector<Appointment>(std::size_t(n)); }

// Ids longer than four digits are cut, negative ones lose their sign, and a blank public number
// falls back to the derived one.
TEST(InvoicePdfDataTest, NumbersAndTotals) {
    EXPECT_EQ(resolveInvoiceNumber(invoiceOf(42, 0)), u"R2403-00042"_qs);
    EXPECT_EQ(resolveInvoiceNumber(invoiceOf(123456, 0)), u"R2403-03456"_qs);
    EXPECT_EQ(resolveInvoiceNumber(invoiceOf(-7, 0)), u"R2403-00007"_qs);
    EXPECT_EQ(resolveInvoiceNumber(invoiceOf(42, 0, u"  "_qs)), u"R2403-00042"_qs);
    EXPECT_EQ(resolveInvoiceNumber(invoiceOf(42, 0, u" R2403-17 "_qs)), u"R2403-17"_qs);
    EXPECT_EQ(resolveInvoiceNumber(invoiceOf(std::nullopt, 0)), u"rechnung"_qs);

    const std::vector<InvoiceItem> lines{{.totalCents = 4000}, {.totalCents = 2500}};
    // A positive stored total wins even where the lines add up to something else, here 6500.
    EXPECT_EQ(resolveInvoiceTotalCents(invoiceOf(1, 12000), lines), 12000);
    EXPECT_EQ(resolveInvoiceTotalCents(invoiceOf(1, 0), lines), 6500);
    // Neither a negative stored total nor a negative sum of lines gets through; the result stops
    // at 0.
    EXPECT_EQ(resolveInvoiceTotalCents(invoiceOf(1, -500), {{.totalCents = -900}}), 0);
}

TEST(InvoicePdfDataTest, FallbackLineOfAnInvoiceWithoutLines) {
    struct Case {
        qint64 total;
        int appointments;
        bool prescription;
        QString description;
        qint64 quantity, unit;
    };
    // The rows cover an even split, a split with remainder, a zero total that still divides over 2
    // appointments, and no appointments with and without a prescription. In the last row the
    // negative total becomes 0 before the line is built.
    const std::vector<Case> cases = {
        {9000, 4, true, u"Physiotherapeutische Behandlung"_qs, 4, 2250},
        {10000, 3, true, u"Physiotherapeutische Behandlung (3 Termine)"_qs, 1, 10000},
        {0, 2, true, u"Physiotherapeutische Behandlung"_qs, 2, 0},
        {5000, 0, true, u"Behandlung laut Rezept"_qs, 1, 5000},
        {5000, 0, false, u"Rechnungsposten"_qs, 1, 5000},
        {-300, 0, false, u"Rechnungsposten"_qs, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.description.toStdString());
        const Invoice invoice = invoiceOf(42, c.total);
        const InvoiceItem item = InvoicePdfDataLoader::buildFallbackItems(
            appointments(c.appointments), invoice, c.prescription ? std::optional(Prescription{}) : std::nullopt);
        EXPECT_EQ(item.description, c.description);
        EXPECT_EQ(item.quantity, c.quantity);
        EXPECT_EQ(item.unitPriceCents, c.unit);
        EXPECT_EQ(item.totalCents, std::max<qint64>(0, c.total));
        EXPECT_EQ(item.invoiceId, 42);
        EXPECT_EQ(item.officeId, 7);
        // The line is not a stored row and belongs to no single appointment, so both ids stay
        // empty.
        EXPECT_FALSE(item.id);
        EXPECT_FALSE(item.appointmentId);
        EXPECT_EQ(item.createdAt, invoice.createdAt);
    }
    // Without an invoice id the line carries 0.
    EXPECT_EQ(InvoicePdfDataLoader::buildFallbackItems({}, invoiceOf(std::nullopt, 100), std::nullopt).invoiceId, 0);
}

TEST(InvoicePdfDataTest, StorageAddressesNameBucketAndPath) {
    using Object = std::optional<std::pair<QString, QString>>;
    // Besides the three markers, the cases show that a token in the query is left out, that a
    // marker word after the bucket is just part of the path, and that an address without a marker
    // or with a malformed host gives none.
    const std::vector<std::pair<QString, Object>> cases = {
        {u"https://x.test/storage/v1/object/public/branding/12/logo.png"_qs, std::pair{u"branding"_qs, u"12/logo.png"_qs}},
        {u"https://x.test/storage/v1/object/sign/images/patients/7/1/a.jpg?token=abc"_qs,
         std::pair{u"images"_qs, u"patients/7/1/a.jpg"_qs}},
        {u"https://x.test/storage/v1/object/authenticated/documents/7/scan.pdf"_qs, std::pair{u"documents"_qs, u"7/scan.pdf"_qs}},
        // "public" without two segments after it does not count; the next marker is tried.
        {u"https://x.test/object/sign/images/a.png/public/x"_qs, std::pair{u"images"_qs, u"a.png/public/x"_qs}},
        {u"https://x.test/storage/v1/object/public/branding"_qs, std::nullopt},
        {u"https://x.test/storage/v1/object/public/branding/sign/b/c"_qs, std::pair{u"branding"_qs, u"sign/b/c"_qs}},
        {u"https://x.test/other/logo.png"_qs, std::nullopt},
        {u"http://[::1"_qs, std::nullopt},
    };
    for (const auto& [url, expected] : cases) EXPECT_EQ(InvoicePdfDataLoader::storageObjectOf(url), expected) << url.toStdString();
}

// The last steps change one object in sequence, so each expected salutation builds on the values
// set before it.
TEST(InvoicePdfDataTest, VariantCopyAndFormOfAddress) {
    InvoicePdfData data{.invoice = invoiceOf(1, 100)};
    data.items.push_back({.description = u"Massage"_qs});
    const InvoicePdfData copy = data.copyWith(InvoiceDocumentType::partialPayment, 2500);
    EXPECT_EQ(copy.documentType, InvoiceDocumentType::partialPayment);
    EXPECT_EQ(copy.paidCents, 2500);
    EXPECT_EQ(copy.items.size(), 1u);
    // The copy took the new type, the source kept its own.
    EXPECT_EQ(data.documentType, InvoiceDocumentType::invoice);
    EXPECT_EQ(toString(InvoiceDocumentType::dunningNotice), u"InvoiceDocumentType.dunningNotice"_qs);

    EXPECT_EQ(data.salutation(), Salutation::informal);  // no patient, no policy
    data.office.patientSalutation = u"formal"_qs;
    EXPECT_EQ(data.salutation(), Salutation::formal);
    data.patient = Patient{};
    // The patient's value beats the formal office policy, and surrounding blanks and capitals do
    // not matter.
    data.patient->salutation = u" Informal "_qs;
    EXPECT_EQ(data.salutation(), Salutation::informal);
}

// Status words count as persisted regardless of case and outer blanks; draft, open and an empty
// status do not.
TEST(InvoicePdfStorageTest, PersistedStatusesPathsAndFileNames) {
    for (const QString s : {u"issued"_qs, u" Paid "_qs, u"PAID"_qs, u"cancelled"_qs})
        EXPECT_TRUE(InvoicePdfStorage::isPersisted(s)) << s.toStdString();
    for (const QString s : {u"draft"_qs, u""_qs, u"open"_qs}) EXPECT_FALSE(InvoicePdfStorage::isPersisted(s)) << s.toStdString();

    const Invoice invoice = invoiceOf(1234, 0);
    // The path uses office and invoice id rather than the invoice number, and the variant without
    // stationery has its own name, so the two never share an object.
    EXPECT_EQ(InvoicePdfStorage::path(invoice, false), u"7/invoices/invoice_1234.pdf"_qs);
    EXPECT_EQ(InvoicePdfStorage::path(invoice, true), u"7/invoices/invoice_1234_no_stationery.pdf"_qs);
    EXPECT_EQ(InvoicePdfStorage::path(invoiceOf(std::nullopt, 0), false), u"7/invoices/invoice_0.pdf"_qs);

    EXPECT_EQ(invoiceDocumentFileName(invoice), u"R2403-01234.pdf"_qs);
    EXPECT_EQ(invoiceDocumentFileName(invoice, u"_mahnung"_qs), u"R2403-01234_mahnung.pdf"_qs);
    // Slashes and backslashes of a public number become dashes and the leading dots disappear, so
    // the number cannot add folders to the file name. The suffix follows the cleaned number.
    EXPECT_EQ(invoiceDocumentFileName(invoiceOf(1, 0, u"../R\\24/1"_qs), u"_restzahlung"_qs), u"-R-24-1_restzahlung.pdf"_qs);
}

}  // namespace
}  // namespace halvex
