// The invoice PDF family against the stand-in: the loader's direct reads with deciphered columns and
// images from storage, the enciphered copies in "documents" and when they are read or rendered anew,
// the variants and the birthday letter.
#include "data/services/invoice_pdf/invoice_pdf_service.h"

#include "data/crypto/field_crypto.h"
#include "data/crypto/file_crypto.h"
#include "data/services/backend/storage_client.h"
#include "data/services/pdf/pdf_layout.h"
#include "stand_in.h"
#include "test_support/pdf_tools.h"
#include "test_support/test_util.h"
#include "test_support/png_images.h"
#include "utils/document_output.h"

#include <QBuffer>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A solid image of known size; the loader test reads 80 by 40 back from the logo bytes to show
// that the image arrived whole.
QByteArray png(const QColor& color, QSize size = QSize(80, 40)) { return solidPng(size, color); }

// A page holding nothing but a blue box and no text, used as an uploaded prescription scan. The
// loader is expected to hand it on as a PNG and not as a PDF.
QByteArray onePagePdf() {
    pdf::Document document;
    document.addPage(pdf::PageSetup{}, [](const pdf::PageContext&) {
        return pdf::box(nullptr, pdf::BoxStyle{.width = 200, .height = 200, .fill = QColor(30, 90, 200)});
    });
    return document.render();
}

// Counts the footer by its row of three headings, with \s+ taking up whatever spacing the text
// extraction leaves between them. The result tells the two kinds of copy apart: 0 means rendered
// without stationery, and a value equal to the page count means a footer on each page.
int footerLines(const QString& text) {
    return int(text.count(QRegularExpression(u"PRAXIS\\s+KONTAKT & STEUER\\s+BANKVERBINDUNG"_qs)));
}

// Records what would go to the print and save dialogs.
class RecordingOutput final : public DocumentOutput {
public:
    QCoro::Task<void> print(QByteArray pdf, QString name) override {
        printed.push_back({std::move(pdf), std::move(name)});
        co_return;
    }
    // Sharing leaves no trace, so a print that took this way would show up in the tests as an
    // empty `printed`.
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    // Joins title, name and extension with bars so that one comparison covers all three, and
    // answers true as if the user had confirmed the dialog. In `saved` the text comes first and
    // the bytes second, the reverse of `printed`.
    QCoro::Task<bool> save(QString title, QString name, QString extension, QByteArray bytes) override {
        saved.push_back({title + u'|' + name + u'|' + extension, std::move(bytes)});
        co_return true;
    }
    std::vector<std::pair<QByteArray, QString>> printed;
    std::vector<std::pair<QString, QByteArray>> saved;
};

// Practice, admin client and therapist are made once and shared by the tests of the suite, while
// the recorder is new for each test. SetUp does not clear rows, so each test creates its own
// patients and invoices and looks only at those.
class InvoicePdfStandInTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The order matters: the admin signs in with the address of the practice just created, and
        // the therapist is added to that same practice.
        practice = new Practice(createPractice(u"Praxis Rechnungsdruck"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
        therapist = addTherapist(*practice, u"Tina"_qs, u"Test"_qs);
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    // The tests change stationery, colour, salutation and logo on the one shared office row, so
    // those columns are written back here. An office column that a new test changes belongs in
    // this list too, or its value carries over into the next test.
    void SetUp() override {
        output = std::make_shared<RecordingOutput>();
        DocumentOutput::setShared(output);
        // Each test starts on plain paper with the full practice data.
        updateOffice({{"name", "Physio am Markt"},
                      {"street", "Marktplatz"},
                      {"house_number", "3"},
                      {"zip", "79098"},
                      {"city", "Freiburg"},
                      {"phone_number", "0761 123456"},
                      {"email", "info@physio-markt.de"},
                      {"invoice_iban", "DE89 3704 0044 0532 0130 00"},
                      {"invoice_bic", "COBADEFFXXX"},
                      {"invoice_bank_name", "Sparkasse Freiburg"},
                      {"brand_color", "#088177"},
                      {"dunning_fee_cents", 500},
                      {"patient_salutation", "informal"},
                      {"uses_own_letter_stationery", false},
                      {"invoice_logo_url", nullptr}});
    }
    void TearDown() override { DocumentOutput::setShared(nullptr); }

    static qint64 officeId() { return practice->officeId; }

    // A row written with the service role, its sensitive columns enciphered as the application writes them.
    static Json insert(const char* table, Json row) { return insertEnciphered(officeId(), table, std::move(row)); }
    static void update(const char* table, qint64 id, Json fields) { updateEnciphered(table, id, fields); }
    static void updateOffice(Json fields) { update("office", officeId(), std::move(fields)); }
    // The object as the backend holds it, or none.
    static std::optional<QByteArray> stored(const QString& path) { return storedObject(u"documents"_qs, path); }

    // The birthday test depends on this name and gender: they lead to "Liebe Erika," and "Sehr
    // geehrte Frau Mustermann,". The salutation is the patient's own preference, empty unless a
    // test sets it.
    static qint64 patient(const char* salutation = "") {
        return insert("patient", {{"first_name", "Erika"},
                                  {"last_name", "Mustermann"},
                                  {"gender", "female"},
                                  {"street", "Hauptstraße"},
                                  {"house_number", "5"},
                                  {"zip", "79100"},
                                  {"city", "Freiburg"},
                                  {"salutation", salutation}})["id"]
            .get<qint64>();
    }
    static qint64 prescription(qint64 patientId, Json extra = Json::object()) {
        Json row{{"patient_id", patientId}, {"doctor", "Dr. Hausarzt"}, {"date", "2024-02-20"}};
        // The merge comes last, so a key in `extra` replaces the default of the same name and new
        // keys are added.
        row.update(extra);
        return insert("prescription", row)["id"].get<qint64>();
    }
    // Puts a half-hour appointment at 9:00 local time on the given day of March 2024: 30 * 60 *
    // 1,000,000 = 1,800,000,000 microseconds from start to end. The day alone decides the order in
    // time, whatever the order of insertion.
    static qint64 appointment(qint64 patientId, qint64 prescriptionId, int day, const char* status, bool deleted = false) {
        const Timestamp start = Timestamp::localFromParts(QDate(2024, 3, day), QTime(9, 0));
        return insert("appointment", {{"patient_id", patientId},
                                      {"prescription_id", prescriptionId},
                                      {"therapist_id", therapist},
                                      {"start", start.toIsoUtc().toStdString()},
                                      {"end", start.addMicros(30LL * 60 * 1000000).toIsoUtc().toStdString()},
                                      {"status", status},
                                      {"deleted", deleted}})["id"]
            .get<qint64>();
    }
    // Without a prescription the column is written as null, which leaves the loader no
    // appointments to find. `total` is in cents and is not checked against the items, so a test
    // has to keep the two in step itself.
    static qint64 invoice(qint64 patientId, std::optional<qint64> prescriptionId, const char* status, qint64 total,
                          Json extra = Json::object()) {
        Json row{{"patient_id", patientId},
                 {"prescription_id", prescriptionId ? Json(*prescriptionId) : Json(nullptr)},
                 {"created_at", Timestamp::localFromParts(QDate(2024, 3, 12), QTime(10, 0)).toIsoUtc().toStdString()},
                 {"payer_type", "self_pay"},
                 {"type", "prescription"},
                 {"status", status},
                 {"currency", "EUR"},
                 {"total_cents", total}};
        row.update(extra);
        return insert("invoice", row)["id"].get<qint64>();
    }
    // The row total is derived, for example 2 * 3000 = 6000 cents. The id is returned because the
    // order of items is tested against it.
    static qint64 item(qint64 invoiceId, const char* description, qint64 quantity, qint64 unit, bool deleted = false) {
        return insert("invoice_item", {{"invoice_id", invoiceId},
                                       {"description", description},
                                       {"quantity", quantity},
                                       {"unit_price_cents", unit},
                                       {"total_cents", quantity * unit},
                                       {"deleted", deleted}})["id"]
            .get<qint64>();
    }
    // Spells the storage path out instead of calling InvoicePdfStorage::path, so a change there
    // makes the tests fail. Office 7 and invoice 42 give "7/invoices/invoice_42.pdf", or
    // "7/invoices/invoice_42_no_stationery.pdf" for the second copy.
    static QString path(qint64 invoiceId, bool noStationery = false) {
        return u"%1/invoices/invoice_%2%3.pdf"_qs.arg(officeId()).arg(invoiceId).arg(noStationery ? u"_no_stationery"_qs : QString());
    }
    // The number expected for an invoice without a public number of its own: the last four digits
    // of the id, padded with zeros. Id 42 gives R2403-00042 and id 123456 gives R2403-03456.
    static QString number(qint64 invoiceId) { return u"R2403-0%1"_qs.arg(invoiceId % 10000, 4, 10, QChar(u'0')); }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
    static inline qint64 therapist = 0;
    std::shared_ptr<RecordingOutput> output;
};

TEST_F(InvoicePdfStandInTest, LoaderReadsRowsDecipheredInOrderWithImagesFromStorage) {
    updateOffice({{"invoice_logo_url", uploadPracticeLogo(**admin, officeId(), png(Qt::darkGreen)).toStdString()}});
    StorageClient storage(**admin);

    const qint64 p = patient();
    const qint64 insurer = insert("accident_insurer", {{"name", "BG Holz"}, {"ik", "120390011"}})["id"].get<qint64>();
    const QString scanPath = u"patients/%1/%2/scan.pdf"_qs.arg(officeId()).arg(p);
    await(storage.upload(u"images"_qs, scanPath, onePagePdf(), {.contentType = u"application/pdf"_qs}));
    // The row holds a full storage URL and not the bare path used for the upload, so the loader
    // has to get from the one to the other.
    const qint64 rx = prescription(p, {{"accident_insurer_id", insurer},
                                       {"case_number", "AZ-7"},
                                       {"scan_image_url", (StandIn::instance().url() + u"/storage/v1/object/authenticated/images/"_qs +
                                                           scanPath).toStdString()}});
    // Inserted out of order on purpose: day 8 comes before day 3, yet the loader must answer by
    // start time. Days 4 and 5 drop out by their status. Day 7 is "completed" like day 8, so only
    // its deleted flag can remove it. That leaves planned (3), requested (6) and completed (8).
    appointment(p, rx, 8, "completed");
    appointment(p, rx, 3, "planned");
    appointment(p, rx, 4, "canceledLate");
    appointment(p, rx, 5, "didNotShowUp");
    appointment(p, rx, 6, "requested");
    appointment(p, rx, 7, "completed", true);
    const qint64 inv = invoice(p, rx, "issued", 12000);
    // "MT" goes in before "KG", so sorting by description would swap the two items and fail the
    // checks below. The deleted item between them must not appear at all.
    const qint64 second = item(inv, "MT – Manuelle Therapie", 2, 3000);
    item(inv, "gelöscht", 1, 999, true);
    const qint64 first = item(inv, "KG – Krankengymnastik", 2, 3000);
    // Guards the premise of the order check: ids rise with insertion, so the expected order is the
    // order of the ids.
    ASSERT_LT(second, first);

    const std::optional<InvoicePdfData> data = await(InvoicePdfDataLoader(**admin).loadForInvoiceId(inv));
    ASSERT_TRUE(data);
    EXPECT_EQ(data->office.invoiceIban, u"DE89 3704 0044 0532 0130 00"_qs);
    ASSERT_TRUE(data->patient);
    EXPECT_EQ(data->patient->street, u"Hauptstraße"_qs);
    ASSERT_TRUE(data->prescription);
    EXPECT_EQ(data->prescription->doctor, u"Dr. Hausarzt"_qs);
    ASSERT_EQ(data->items.size(), 2u);
    EXPECT_EQ(data->items[0].description, u"MT – Manuelle Therapie"_qs);
    EXPECT_EQ(data->items[1].description, u"KG – Krankengymnastik"_qs);
    std::vector<QString> statuses;
    for (const Appointment& a : data->appointments) statuses.push_back(a.status);
    EXPECT_EQ(statuses, (std::vector<QString>{u"planned"_qs, u"requested"_qs, u"completed"_qs}));
    ASSERT_TRUE(data->accidentInsurer);
    EXPECT_EQ(data->accidentInsurer->ik, u"120390011"_qs);
    ASSERT_TRUE(data->logoBytes);
    EXPECT_EQ(QImage::fromData(*data->logoBytes).size(), QSize(80, 40));
    ASSERT_TRUE(data->prescriptionImageBytes);  // the scan's first page as PNG
    EXPECT_TRUE(data->prescriptionImageBytes->startsWith("\x89PNG"));
    EXPECT_EQ(data->documentType, InvoiceDocumentType::invoice);
    EXPECT_EQ(data->paidCents, 0);

    // Rendered: the insurer is the recipient, the scan has its own page.
    const QByteArray pdf = InvoicePdfRenderer().buildPdf(*data);
    const int pages = pdfPageCount(pdf);
    // The number of pages is left open, as only the scan's own page behind the invoice matters
    // here. It is asserted because the checks on the last page mean nothing for a single page.
    ASSERT_GE(pages, 2);
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(u"Versicherte(r): Erika Mustermann"_qs));
    EXPECT_TRUE(text.contains(u"Aktenzeichen: AZ-7"_qs));
    EXPECT_EQ(footerLines(text), pages);
    // The extracted text parts its pages with form feeds, and the empty piece after the last one
    // is skipped. A page without any text would be skipped as well, which the size check below
    // would catch.
    const QStringList pageTexts = text.split(u'\f', Qt::SkipEmptyParts);
    ASSERT_EQ(pageTexts.size(), pages);
    EXPECT_TRUE(pageTexts.back().contains(u"REZEPT"_qs));
    EXPECT_FALSE(pageTexts.back().contains(u"LEISTUNG"_qs));
}

TEST_F(InvoicePdfStandInTest, LoaderFallsBackAndAnswersNoneForMissingRows) {
    const qint64 p = patient();
    const qint64 rx = prescription(p);
    // Without item rows the loader makes up one item from the invoice total and the appointments:
    // 9000 cents over 4 completed ones is 2250 each. Counting the cancelled one on day 7 would
    // give 5 and 1800.
    for (int day : {3, 4, 5, 6}) appointment(p, rx, day, "completed");
    appointment(p, rx, 7, "canceledByPatient");
    InvoicePdfDataLoader loader(**admin);

    const auto even = await(loader.loadForInvoiceId(invoice(p, rx, "issued", 9000)));
    ASSERT_TRUE(even);
    ASSERT_EQ(even->items.size(), 1u);
    EXPECT_EQ(even->items[0].description, u"Physiotherapeutische Behandlung"_qs);
    EXPECT_EQ(even->items[0].quantity, 4);
    EXPECT_EQ(even->items[0].unitPriceCents, 2250);
    // The made-up item stands for no row, so it carries no id.
    EXPECT_FALSE(even->items[0].id);

    // With neither items nor a prescription there is nothing to count, and the item falls back to
    // a neutral description.
    const auto none = await(loader.loadForInvoiceId(invoice(p, std::nullopt, "issued", 5000)));
    ASSERT_TRUE(none);
    EXPECT_EQ(none->items[0].description, u"Rechnungsposten"_qs);
    EXPECT_TRUE(none->appointments.empty());

    // A deleted patient leaves the patient out; a logo that is no image leaves the logo out.
    StorageClient storage(**admin);
    const QString logoPath = u"%1/kaputt.png"_qs.arg(officeId());
    // The content type claims PNG while the bytes are plain text, so the loader has to judge the
    // content itself. A broken logo must not stop the invoice from loading.
    await(storage.upload(u"branding"_qs, logoPath, "kein Bild", {.contentType = u"image/png"_qs, .upsert = true}));
    updateOffice({{"invoice_logo_url", storage.publicUrl(u"branding"_qs, logoPath).toStdString()}});
    const qint64 gone = patient();
    update("patient", gone, {{"deleted", true}});
    const auto orphan = await(loader.loadForInvoiceId(invoice(gone, std::nullopt, "issued", 5000)));
    ASSERT_TRUE(orphan);
    EXPECT_FALSE(orphan->patient);
    EXPECT_FALSE(orphan->logoBytes);
    // The invoice still renders and names the patient by id in place of the missing name.
    EXPECT_TRUE(pdfText(InvoicePdfRenderer().buildPdf(*orphan)).contains(u"Patient %1"_qs.arg(gone)));

    // A deleted invoice is treated like an id that never existed. The service passes this on as
    // none or false and does not throw.
    const qint64 deleted = invoice(p, rx, "issued", 5000, {{"deleted", true}});
    EXPECT_FALSE(await(loader.loadForInvoiceId(deleted)));
    EXPECT_FALSE(await(loader.loadForInvoiceId(999999999)));
    InvoicePdfServiceImpl service(**admin);
    EXPECT_FALSE(await(service.createAndStoreDocumentForInvoiceId(deleted)));
    EXPECT_FALSE(await(service.printPdfForInvoiceId(deleted)));
    EXPECT_FALSE(await(service.hasStoredDocument(deleted)));
}

TEST_F(InvoicePdfStandInTest, CreatedCopiesAreEncipheredAndReadOnlyWhileTheStatusKeepsThem) {
    InvoicePdfServiceImpl service(**admin);
    const qint64 p = patient();
    const qint64 inv = invoice(p, std::nullopt, "draft", 12000);
    item(inv, "KG – Krankengymnastik", 4, 3000);

    // Creating stores the copy even for a draft. The status is asked only when reading, which is
    // why the object exists here while the reads below answer none.
    const auto created = await(service.createAndStoreDocumentForInvoiceId(inv));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->pdfFilename, number(inv) + u".pdf"_qs);
    const std::optional<QByteArray> object = stored(path(inv));
    ASSERT_TRUE(object);
    EXPECT_TRUE(object->startsWith(QByteArray(FileCrypto::kMagic, 4)));
    EXPECT_FALSE(stored(path(inv, true)));  // plain paper: one copy

    // A draft keeps no readable copy.
    EXPECT_FALSE(await(service.buildDocumentForInvoiceId(inv)));
    EXPECT_FALSE(await(service.hasStoredDocument(inv)));
    EXPECT_FALSE(await(service.savePdfForInvoiceId(inv)));
    EXPECT_TRUE(output->saved.empty());

    // Blanks and a capital letter are put in on purpose: the status must still count as "paid".
    // Nothing is created again, so the copy stored during the draft becomes readable.
    update("invoice", inv, {{"status", " Paid "}});
    const auto read = await(service.buildDocumentForInvoiceId(inv));
    ASSERT_TRUE(read);
    EXPECT_EQ(read->bytes, created->bytes);
    EXPECT_TRUE(await(service.hasStoredDocument(inv)));
    EXPECT_EQ(await(service.buildDocumentForInvoiceId(inv, true))->bytes, created->bytes);  // letters on plain paper
    EXPECT_TRUE(await(service.savePdfForInvoiceId(inv)));
    ASSERT_EQ(output->saved.size(), 1u);
    EXPECT_EQ(output->saved[0].first, u"Rechnung speichern|"_qs + number(inv) + u".pdf|pdf"_qs);
    EXPECT_EQ(output->saved[0].second, created->bytes);
    EXPECT_TRUE(await(service.printPdfForInvoiceId(inv)));
    ASSERT_EQ(output->printed.size(), 1u);
    EXPECT_EQ(output->printed[0].first, created->bytes);

    // Once stored, a copy is kept: a new brand colour does not render it anew, nor does the storno.
    updateOffice({{"brand_color", "#FFCC00"}});
    // Cancelled is among the statuses that keep their copy, so the service may still read it and
    // must not replace it.
    update("invoice", inv, {{"status", "cancelled"}});
    EXPECT_EQ(await(service.createAndStoreDocumentForInvoiceId(inv))->bytes, created->bytes);
    // Compares the enciphered object too: handing back the old bytes while overwriting the bucket
    // with a new rendering would fail here.
    EXPECT_EQ(stored(path(inv)), object);
    EXPECT_EQ(await(service.buildDocumentForInvoiceId(inv))->bytes, created->bytes);

    // An issued invoice without a copy: nothing to save.
    const qint64 missing = invoice(p, std::nullopt, "issued", 5000);
    output->saved.clear();
    EXPECT_FALSE(await(service.savePdfForInvoiceId(missing)));
    EXPECT_TRUE(output->saved.empty());
    // Printing does not render on plain paper when no copy is stored, even though the status would
    // allow one.
    EXPECT_FALSE(await(service.printPdfForInvoiceId(missing)));
}

TEST_F(InvoicePdfStandInTest, OwnStationeryKeepsASecondCopyAndPrintsAndPostsWithoutLetterhead) {
    updateOffice({{"uses_own_letter_stationery", true}});
    InvoicePdfServiceImpl service(**admin);
    const qint64 p = patient();
    // The public number takes the place of the one built from the id. Its slash cannot stand in a
    // file name and becomes a hyphen: "R2403/17" gives "R2403-17.pdf".
    const qint64 inv = invoice(p, std::nullopt, "issued", 8000, {{"public_invoice_number", "R2403/17"}});
    item(inv, "Massage", 2, 4000);

    const auto created = await(service.createAndStoreDocumentForInvoiceId(inv));
    ASSERT_TRUE(created);
    EXPECT_EQ(created->pdfFilename, u"R2403-17.pdf"_qs);  // cleaned for a file name
    const auto withStationery = stored(path(inv));
    const auto without = stored(path(inv, true));
    ASSERT_TRUE(withStationery && without);
    EXPECT_TRUE(withStationery->startsWith(QByteArray(FileCrypto::kMagic, 4)));
    EXPECT_TRUE(without->startsWith(QByteArray(FileCrypto::kMagic, 4)));
    // Of the two copies stored, the caller gets the one with stationery.
    EXPECT_EQ(footerLines(pdfText(created->bytes)), 1);

    // Printing takes the copy without stationery.
    ASSERT_TRUE(await(service.printPdfForInvoiceId(inv)));
    ASSERT_EQ(output->printed.size(), 1u);
    const QByteArray printed = output->printed[0].first;
    EXPECT_EQ(output->printed[0].second, u"R2403-17.pdf"_qs);
    EXPECT_EQ(footerLines(pdfText(printed)), 0);
    // Only letterhead and footer are left out; the amount, 2 * 4000 = 8000 cents, is still on the
    // page.
    EXPECT_TRUE(pdfText(printed).contains(u"80,00 EUR"_qs));
    // The letter is rendered anew for the window envelope, without stationery, and not stored.
    const auto letter = await(service.buildDocumentForInvoiceId(inv, true));
    ASSERT_TRUE(letter);
    EXPECT_NE(letter->bytes, created->bytes);
    EXPECT_EQ(footerLines(pdfText(letter->bytes)), 0);
    EXPECT_EQ(stored(path(inv)), withStationery);
    EXPECT_EQ(stored(path(inv, true)), without);
    // The download is the copy with stationery.
    EXPECT_EQ(await(service.buildDocumentForInvoiceId(inv))->bytes, created->bytes);

    // With only the copy with stationery stored, printing renders without it and stores nothing.
    updateOffice({{"uses_own_letter_stationery", false}});
    // Switching the setting off for a moment leaves this invoice with one copy only. The
    // practice's setting counts at the time of printing, not at the time the invoice was stored.
    const qint64 older = invoice(p, std::nullopt, "issued", 3000);
    ASSERT_TRUE(await(service.createAndStoreDocumentForInvoiceId(older)));
    updateOffice({{"uses_own_letter_stationery", true}});
    output->printed.clear();
    ASSERT_TRUE(await(service.printPdfForInvoiceId(older)));
    ASSERT_EQ(output->printed.size(), 1u);
    EXPECT_EQ(footerLines(pdfText(output->printed[0].first)), 0);
    EXPECT_FALSE(stored(path(older, true)));
}

TEST_F(InvoicePdfStandInTest, VariantsAreRenderedAnewUnderTheirNamesAndNeverStored) {
    InvoicePdfServiceImpl service(**admin);
    const qint64 p = patient();
    const qint64 inv = invoice(p, std::nullopt, "issued", 12000);
    item(inv, "KG – Krankengymnastik", 4, 3000);

    // 12000 - 2500 = 9500 cents: the payment appears as a deduction of 25,00 EUR and the rest as
    // 95,00 EUR.
    const auto partial = await(service.buildPartialPaymentForInvoiceId(inv, 2500));
    ASSERT_TRUE(partial);
    EXPECT_EQ(partial->pdfFilename, number(inv) + u"_restzahlung.pdf"_qs);
    // Collapses line breaks and runs of blanks, so that phrases and amounts are found however the
    // layout breaks them.
    const QString partialText = pdfText(partial->bytes).simplified();
    EXPECT_TRUE(partialText.contains(u"Rechnung - Restzahlung"_qs));
    EXPECT_TRUE(partialText.contains(u"- 25,00 EUR"_qs));
    EXPECT_TRUE(partialText.contains(u"95,00 EUR"_qs));

    const auto reminder = await(service.buildPaymentReminderForInvoiceId(inv));
    ASSERT_TRUE(reminder);
    EXPECT_EQ(reminder->pdfFilename, number(inv) + u"_zahlungserinnerung.pdf"_qs);
    // With nothing paid, the line for earlier payments is left out and not shown as zero.
    EXPECT_FALSE(pdfText(reminder->bytes).contains(u"Bereits gezahlt"_qs));
    // After a part payment the reminder asks for the rest.
    EXPECT_TRUE(pdfText(await(service.buildPaymentReminderForInvoiceId(inv, 2000))->bytes).contains(u"100,00 EUR"_qs));

    const auto dunning = await(service.buildDunningNoticeForInvoiceId(inv));
    ASSERT_TRUE(dunning);
    EXPECT_EQ(dunning->pdfFilename, number(inv) + u"_mahnung.pdf"_qs);
    const QString dunningText = pdfText(dunning->bytes).simplified();
    // The open 12000 cents plus the practice's dunning fee of 500 from SetUp make 12500.
    EXPECT_TRUE(dunningText.contains(u"125,00 EUR"_qs));
    EXPECT_TRUE(dunningText.contains(u"innerhalb der nächsten 30 Tage"_qs));
    // Reads the payment code on the last page; sections count from zero, so 7 is the eighth line,
    // the amount. It must include the fee and uses a decimal point, unlike the printed "125,00
    // EUR".
    EXPECT_EQ(zbarRead(pdfPage(dunning->bytes, pdfPageCount(dunning->bytes), 200)).section(u'\n', 7, 7), u"EUR125.00"_qs);

    EXPECT_FALSE(stored(path(inv)));
    // An issued invoice without a copy gives none: this call does not render one for the caller,
    // and the variants above left none behind.
    EXPECT_FALSE(await(service.buildDocumentForInvoiceId(inv)));
}

TEST_F(InvoicePdfStandInTest, BirthdayLetterTakesThePracticesTemplateOrTheDefaultOfItsPolicy) {
    InvoicePdfServiceImpl service(**admin);
    const qint64 p = patient("formal");  // the patient's own preference is not asked

    // The practice has no template yet, so this covers the default text. It has to run before the
    // inserts below, after which the default is no longer used.
    const auto informal = await(service.buildBirthdayLetterForPatientId(p));
    ASSERT_TRUE(informal);
    EXPECT_EQ(informal->pdfFilename, u"geburtstagsgruss_%1.pdf"_qs.arg(p));
    const QString informalText = pdfText(informal->bytes);
    EXPECT_TRUE(informalText.contains(u"Liebe Erika,"_qs));
    EXPECT_TRUE(informalText.contains(u"Dein Team von Physio am Markt"_qs));
    EXPECT_EQ(footerLines(informalText), 1);

    // Two settings change at once but show in different places: the salutation in the wording, the
    // stationery in the missing footer.
    updateOffice({{"patient_salutation", "formal"}, {"uses_own_letter_stationery", true}});
    const QString formalText = pdfText(await(service.buildBirthdayLetterForPatientId(p))->bytes);
    EXPECT_TRUE(formalText.contains(u"Sehr geehrte Frau Mustermann,"_qs));
    EXPECT_EQ(footerLines(formalText), 0);

    insert("email_templates", {{"identifier", "birthday"}, {"title", "Alt"}, {"body", "Gelöscht"}, {"deleted", true}});
    insert("email_templates", {{"identifier", "birthday"},
                               {"title", "Geburtstagsgruß"},
                               {"body", "  {{anrede_lieb}} {{patient_vorname}},\n\nfeier schön!\n\n"}});
    // The practice's own wording wins over the policy: {{anrede_lieb}} gives "Liebe" under
    // "formal" too, where the default text said "Sehr geehrte".
    for (const char* policy : {"formal", "informal"}) {
        updateOffice({{"patient_salutation", policy}});
        const QString own = pdfText(await(service.buildBirthdayLetterForPatientId(p))->bytes);
        EXPECT_TRUE(own.contains(u"Liebe Erika,"_qs)) << policy;
        EXPECT_TRUE(own.contains(u"feier schön!"_qs)) << policy;
        EXPECT_FALSE(own.contains(u"Gelöscht"_qs)) << policy;
    }
    const auto context = await(InvoicePdfDataLoader(**admin).loadLetterContext(p));
    ASSERT_TRUE(context);
    // The loader trims the blanks and empty lines around the body but keeps the empty line inside
    // it. The placeholders are still unfilled at this point; they are replaced only when the
    // letter is built.
    EXPECT_EQ(context->templateBody, u"{{anrede_lieb}} {{patient_vorname}},\n\nfeier schön!"_qs);

    EXPECT_FALSE(await(service.buildBirthdayLetterForPatientId(999999999)));
}

}  // namespace
}  // namespace halvex
