// Signed practice documents and fee agreements filed at the stand-in, and the lawyer file of an
// invoice seeded there: the enciphered files, the patient_images rows, the pages in their order.
#include "core/timer_source.h"
#include "data/crypto/field_crypto.h"
#include "data/crypto/file_crypto.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/storage_client.h"
#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/lawyer_export/lawyer_export_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf/pdf_layout.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/practice_document_pdf/practice_document_pdf.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/pdf_tools.h"
#include "test_support/png_images.h"

#include <QBuffer>
#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

QByteArray png(QSize size, const QColor& color) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QPainter p(&image);
    p.setPen(QPen(Qt::black, 6));
    p.drawLine(10, size.height() - 10, size.width() - 10, 10);
    p.end();
    return encodePng(image);
}

// Passes every request on and keeps what the variants were asked for.
class RecordingInvoicePdf final : public InvoicePdfService {
public:
    explicit RecordingInvoicePdf(BackendClient& client) : real(client) {}
    QCoro::Task<std::optional<InvoicePdfDocument>> buildDocumentForInvoiceId(qint64 id, bool letter) override {
        return real.buildDocumentForInvoiceId(id, letter);
    }
    QCoro::Task<std::optional<InvoicePdfDocument>> createAndStoreDocumentForInvoiceId(qint64 id) override {
        return real.createAndStoreDocumentForInvoiceId(id);
    }
    QCoro::Task<bool> savePdfForInvoiceId(qint64 id) override { return real.savePdfForInvoiceId(id); }
    QCoro::Task<bool> printPdfForInvoiceId(qint64 id) override { return real.printPdfForInvoiceId(id); }
    QCoro::Task<bool> hasStoredDocument(qint64 id) override { return real.hasStoredDocument(id); }
    QCoro::Task<std::optional<InvoicePdfDocument>> buildPaymentReminderForInvoiceId(qint64 id, qint64 paid) override {
        reminderPaid.push_back(paid);
        return real.buildPaymentReminderForInvoiceId(id, paid);
    }
    QCoro::Task<std::optional<InvoicePdfDocument>> buildDunningNoticeForInvoiceId(qint64 id, qint64 paid) override {
        dunningPaid.push_back(paid);
        return real.buildDunningNoticeForInvoiceId(id, paid);
    }
    QCoro::Task<std::optional<InvoicePdfDocument>> buildPartialPaymentForInvoiceId(qint64 id, qint64 paid) override {
        return real.buildPartialPaymentForInvoiceId(id, paid);
    }
    QCoro::Task<std::optional<InvoicePdfDocument>> buildBirthdayLetterForPatientId(qint64 id) override {
        return real.buildBirthdayLetterForPatientId(id);
    }
    InvoicePdfServiceImpl real;
    std::vector<qint64> reminderPaid;
    std::vector<qint64> dunningPaid;
};

class SignedDocumentsITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Anwaltsakte"_qs));
        device = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete device;
        delete practice;
    }
    SignedDocumentsITest() {
        registerSyncTables(entities, links, children, *local.db);
        entities.setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
        entities.setRealtimeTiming({}, timers);
    }
    void SetUp() override {
        office.id = practice->officeId;
        const QString logoUrl = uploadPracticeLogo(**device, officeId(), png(QSize(300, 120), QColor(0x08, 0x81, 0x77)));
        update("office", officeId(), {{"name", "Physio am Markt"},
                                      {"street", "Marktplatz"},
                                      {"house_number", "3"},
                                      {"zip", "79098"},
                                      {"city", "Freiburg"},
                                      {"email", "info@physio-markt.de"},
                                      {"brand_color", "#088177"},
                                      {"invoice_logo_url", logoUrl.toStdString()}});
        patientId = insert("patient", {{"first_name", "Erika"},
                                       {"last_name", "Mustermann"},
                                       {"street", "Hauptstraße"},
                                       {"house_number", "5"},
                                       {"zip", "79100"},
                                       {"city", "Freiburg"},
                                       {"birth_date", "1980-04-02T00:00:00"},
                                       {"email", "erika@example.org"}})["id"]
                        .get<qint64>();
    }

    static qint64 officeId() { return practice->officeId; }
    static Json insert(const char* table, Json row) { return insertEnciphered(officeId(), table, std::move(row)); }
    static void update(const char* table, qint64 id, Json fields) { updateEnciphered(table, id, fields); }
    template <typename T>
    static T read(const char* table, qint64 id) {
        return T::fromJson(readRow(table, id));
    }
    QByteArray download(const QString& bucket, const QString& path) {
        return await(StorageClient(**device).download(bucket, path));
    }
    StorageDownload storageDownload() {
        return [this](QString bucket, QString path) -> QCoro::Task<QByteArray> {
            co_return co_await StorageClient(**device).download(bucket, path);
        };
    }

    PatientImageServiceImpl& images() {
        if (!imageService)
            imageService = std::make_unique<PatientImageServiceImpl>(PatientImageServiceImpl::Dependencies{
                .client = **device,
                .dao = local.db->patientImageDao(),
                .office = [this]() -> OfficeService& { return office; },
                .flatten = [this]() -> PdfFlattenService& { return flattener; },
                .failedRemovals = FailedStorageRemovals(local.db->core()),
                .entities = &entities});
        return *imageService;
    }
    PracticeDocumentPdfServiceImpl practiceDocuments() {
        return PracticeDocumentPdfServiceImpl([this]() -> PatientImageService& { return images(); }, storageDownload());
    }
    FeeAgreementPdfServiceImpl feeAgreements() {
        return FeeAgreementPdfServiceImpl([]() -> QCoro::Task<std::optional<Office>> { co_return read<Office>("office", officeId()); },
                                          [this]() -> PatientImageService& { return images(); }, storageDownload());
    }
    // An appendix of a few sections, long enough to need pages of its own.
    static std::vector<DocumentBlock> appendix() {
        QString text;
        for (int i = 1; i <= 12; ++i)
            text += u"# %1. Abschnitt\n- Zweck der Verarbeitung und Rechtsgrundlage\n"_qs.arg(i) +
                    QString(u"Die Daten werden nur zur Behandlung und Abrechnung verarbeitet und nach Ablauf der "
                            "gesetzlichen Fristen gelöscht. "_qs).repeated(3) + u"\n"_qs;
        return parseDocumentBlocks(text);
    }
    SignedPracticeDocument privacy(const QDateTime& at, const QString& extra = {}) {
        return {.appendixBlocks = appendix(),
                .docType = u"datenschutz"_qs,
                .office = read<Office>("office", officeId()),
                .patient = read<Patient>("patient", patientId),
                .place = u"Freiburg"_qs,
                .text = renderPracticeDocumentText(defaultPracticeDocumentTemplate(u"datenschutz"_qs) + extra,
                                                   read<Office>("office", officeId())),
                .signaturePng = png(QSize(300, 100), Qt::white),
                .signedAt = at};
    }
    SignedFeeAgreement agreement(const QDateTime& at) {
        PrescriptionWithDetails rx;
        rx.prescription.id = 42;
        rx.prescription.insuredType = u"selfPayer"_qs;
        rx.prescription.diagnosis = u"Lumbalgie"_qs;
        return {.patient = read<Patient>("patient", patientId),
                .place = u"Freiburg"_qs,
                .prescription = rx,
                .rows = {{u"Erstbefund"_qs, 1, 4000}, {u"KG – Krankengymnastik"_qs, 10, 2550}},
                .signaturePng = png(QSize(300, 100), Qt::white),
                .signedAt = at};
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* device = nullptr;
    DatabaseFixture local;
    FixedOffice office;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{**device, lookup};
    UniversalAssociationService links{**device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{**device, lookup};
    ManualTimerSource timers;
    PdfFlattenService flattener{**device};
    std::unique_ptr<PatientImageServiceImpl> imageService;
    qint64 patientId = 0;
};

TEST_F(SignedDocumentsITest, SignedDocumentsAreFiledEncipheredAmongThePatientsDocuments) {
    const QDateTime signedAt(QDate(2025, 3, 5), QTime(10, 30));
    const QString folder = u"patients/%1/%2/"_qs.arg(officeId()).arg(patientId);
    struct Filed {
        const char* kind;
        std::optional<QString> path;
        QString title;
        QStringList texts;
    };
    auto documents = practiceDocuments();
    auto fees = feeAgreements();
    const std::vector<Filed> filed = {
        {"datenschutz", await(documents.archiveSignedPdf(privacy(signedAt))), u"Datenschutzerklärung vom 05.03.2025"_qs,
         {u"Datenschutzerklärung"_qs, u"Anhang: Datenschutzerklärung der halvex-App"_qs, u"Unterschrift Patient"_qs}},
        {"honorarvereinbarung", await(fees.archiveSignedPdf(agreement(signedAt))), u"Honorarvereinbarung vom 05.03.2025"_qs,
         {u"Honorarvereinbarung"_qs, u"Selbstzahler"_qs, u"KG - Krankengymnastik"_qs, u"255,00 EUR"_qs, u"295,00 EUR"_qs}},
    };
    const std::vector<PatientImage> rows = await(local.db->patientImageDao().getByPatientId(patientId));
    for (const Filed& f : filed) {
        SCOPED_TRACE(f.kind);
        ASSERT_TRUE(f.path);
        EXPECT_TRUE(f.path->startsWith(folder));
        EXPECT_TRUE(f.path->endsWith(u".pdf"_qs));
        const std::optional<QByteArray> object = storedObject(u"images"_qs, *f.path);
        ASSERT_TRUE(object);
        EXPECT_TRUE(object->startsWith(QByteArray(FileCrypto::kMagic, 4)));
        const QByteArray pdf = download(u"images"_qs, *f.path);
        ASSERT_TRUE(pdf.startsWith("%PDF"));
        const QString text = pdfText(pdf);
        for (const QString& t : f.texts) EXPECT_TRUE(text.contains(t)) << t.toStdString();
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const PatientImage& i) { return i.imagePath == *f.path; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->title, f.title);
        EXPECT_EQ(row->note, kSignedDocumentNote.toString());
        EXPECT_EQ(row->mediaType, u"document"_qs);
        // The backend's row names the same file.
        const Json backendRow =
            await(serviceClient()->from(u"patient_images"_qs).select().eq(u"id"_qs, *row->id).single().rows());
        EXPECT_EQ(QString::fromStdString(backendRow["image_path"].get<std::string>()), *f.path);
    }

    // The default privacy text with its appendix runs over pages: the page line from two pages on.
    const QByteArray privacyPdf = download(u"images"_qs, *filed[0].path);
    const int pages = pdfPageCount(privacyPdf);
    ASSERT_GE(pages, 2);
    EXPECT_TRUE(pdfText(privacyPdf).contains(u"Seite %1 von %1"_qs.arg(pages)));

    // Nothing is filed without a patient id, nor an agreement without rows.
    SignedPracticeDocument anonymous = privacy(signedAt);
    anonymous.patient.id.reset();
    EXPECT_FALSE(await(documents.archiveSignedPdf(anonymous)));
    SignedFeeAgreement empty = agreement(signedAt);
    empty.rows.clear();
    EXPECT_FALSE(await(fees.archiveSignedPdf(empty)));
    EXPECT_EQ(await(local.db->patientImageDao().getByPatientId(patientId)).size(), rows.size());
}

TEST_F(SignedDocumentsITest, TheLawyerFileCollectsEverythingInItsOrder) {
    StorageClient storage(**device);
    // The prescription's scan, enciphered under the patient's folder.
    const QString scanPath = u"patients/%1/%2/rezept.png"_qs.arg(officeId()).arg(patientId);
    await(storage.upload(u"images"_qs, scanPath, png(QSize(400, 560), QColor(250, 240, 200)), {.contentType = u"image/png"_qs}));
    ASSERT_TRUE(storedObject(u"images"_qs, scanPath)->startsWith(QByteArray(FileCrypto::kMagic, 4)));
    const Json rxRow = insert("prescription", {{"patient_id", patientId},
                                               {"doctor", "Dr. Hausarzt"},
                                               {"diagnosis", "Lumbalgie"},
                                               {"date", "2025-02-20T00:00:00"},
                                               {"number_of_appointments", 10},
                                               {"scan_image_url", (StandIn::instance().url() +
                                                                   u"/storage/v1/object/authenticated/images/"_qs + scanPath)
                                                                      .toStdString()}});
    const qint64 rx = rxRow["id"].get<qint64>();
    const qint64 inv = insert("invoice", {{"patient_id", patientId},
                                          {"prescription_id", rx},
                                          {"created_at", "2025-03-12T09:00:00Z"},
                                          {"payer_type", "self_pay"},
                                          {"type", "prescription"},
                                          {"status", "issued"},
                                          {"public_invoice_number", "R2503-0017"},
                                          {"currency", "EUR"},
                                          {"total_cents", 12345}})["id"]
                           .get<qint64>();
    insert("invoice_item", {{"invoice_id", inv}, {"description", "KG"}, {"quantity", 1}, {"unit_price_cents", 12345}, {"total_cents", 12345}});
    RecordingInvoicePdf invoicePdf(**device);
    const auto invoiceDocument = await(invoicePdf.createAndStoreDocumentForInvoiceId(inv));
    ASSERT_TRUE(invoiceDocument);

    // Signed documents: two privacy signatures (the later counts), one with a blank path, a consent
    // whose file is no PDF, a fee agreement.
    auto documents = practiceDocuments();
    const auto olderPrivacy = await(documents.archiveSignedPdf(privacy(QDateTime(QDate(2024, 1, 2), QTime(9, 0)))));
    const auto laterPrivacy = await(documents.archiveSignedPdf(privacy(QDateTime(QDate(2025, 3, 1), QTime(9, 0)))));
    const auto fee = await(feeAgreements().archiveSignedPdf(agreement(QDateTime(QDate(2025, 3, 2), QTime(9, 0)))));
    ASSERT_TRUE(olderPrivacy && laterPrivacy && fee);
    const QString brokenPath = u"patients/%1/%2/kaputt.pdf"_qs.arg(officeId()).arg(patientId);
    await(storage.upload(u"images"_qs, brokenPath, QByteArray("%PDF-1.4 kaputt"), {.contentType = u"application/pdf"_qs}));
    auto signature = [&](qint64 id, const char* kind, std::optional<QString> path, QDate day) {
        return PatientSignature{.id = id,
                                .officeId = officeId(),
                                .patientId = patientId,
                                .documentType = QString::fromLatin1(kind),
                                .documentPdfPath = std::move(path),
                                .signedAt = Timestamp::localFromParts(day, QTime(9, 0))};
    };
    await(local.db->patientSignatureDao().insertAll({
        signature(1, "datenschutz", laterPrivacy, QDate(2025, 3, 1)),
        signature(2, "datenschutz", olderPrivacy, QDate(2024, 1, 2)),
        signature(3, "datenschutz", u"  "_qs, QDate(2025, 4, 1)),
        signature(4, "einwilligung", brokenPath, QDate(2025, 3, 1)),
        signature(5, "honorarvereinbarung", fee, QDate(2025, 3, 2)),
    }));

    // E-mails: the invoice, its reminder (template spelled loosely), one of another patient.
    auto email = [&](qint64 id, std::optional<qint64> patient, const char* identifier, Json metadata, const char* body, int day) {
        SentEmail e;
        e.id = id, e.officeId = officeId(), e.patientId = patient, e.templateIdentifier = QString::fromLatin1(identifier);
        e.recipientEmail = u"erika@example.org"_qs, e.subject = u"Ihre Rechnung"_qs, e.body = QString::fromUtf8(body);
        e.status = u"sent"_qs, e.metadata = std::move(metadata);
        e.createdAt = Timestamp::localFromParts(QDate(2025, 3, day), QTime(8, 0));
        return e;
    };
    await(local.db->sentEmailDao().insertAll({
        email(11, patientId, " Invoice_Reminder ", {{"invoice_id", inv}}, "<p>Erinnerung &amp; Bitte</p><p>Zweite Zeile</p>", 20),
        email(10, patientId, "invoice", {{"invoice_id", inv}}, "<div>Anbei die Rechnung</div>", 12),
        email(12, patientId + 1000, "invoice", {{"invoice_id", inv}}, "Fremd", 13),
    }));
    // 20 € already received.
    BankTransaction receipt;
    receipt.id = 1, receipt.officeId = officeId(), receipt.matchedInvoiceId = inv, receipt.amount = 20.0;
    receipt.matchingStatus = u"amount_mismatch"_qs, receipt.purpose = u"R2503-0017"_qs;
    await(local.db->bankTransactionDao().insertOrUpdate(receipt));

    LawyerExportService service({
        .office = []() -> QCoro::Task<std::optional<Office>> { co_return read<Office>("office", officeId()); },
        .patients = [this]() -> QCoro::Task<std::vector<Patient>> { co_return std::vector{read<Patient>("patient", patientId)}; },
        .prescriptions = [rx]() -> QCoro::Task<std::vector<PrescriptionWithDetails>> {
            co_return std::vector{PrescriptionWithDetails{.prescription = read<Prescription>("prescription", rx)}};
        },
        .sentEmails = [this]() { return local.db->sentEmailDao().getAll(); },
        .signatures = [this](qint64 id) -> QCoro::Task<std::vector<PatientSignature>> {
            co_return (co_await local.db->patientSignatureDao().observeByPatient(id).first()).value_or(std::vector<PatientSignature>{});
        },
        .bankTransactions = [this]() { return local.db->bankTransactionDao().getAll(); },
        .invoicePdf = [&invoicePdf]() -> InvoicePdfService& { return invoicePdf; },
        .download = storageDownload(),
    });
    const QByteArray file = await(service.buildExport(read<Invoice>("invoice", inv)));

    const int invoicePages = pdfPageCount(invoiceDocument->bytes);
    const int reminderPages = pdfPageCount(await(invoicePdf.real.buildPaymentReminderForInvoiceId(inv, 2000))->bytes);
    const int privacyPages = pdfPageCount(download(u"images"_qs, *laterPrivacy));
    const int feePages = pdfPageCount(download(u"images"_qs, *fee));
    // Cover, two e-mails, invoice, reminder, privacy, consent's failure page, fee agreement, scan.
    const int expected = 1 + 2 + invoicePages + reminderPages + privacyPages + 1 + feePages + 1;
    ASSERT_EQ(pdfPageCount(file), expected);
    EXPECT_EQ(invoicePdf.reminderPaid, (std::vector<qint64>{2000}));
    EXPECT_TRUE(invoicePdf.dunningPaid.empty()) << "no dunning mail, no dunning notice";

    const QStringList pages = pdfText(file).split(u'\f');
    ASSERT_GE(pages.size(), expected);
    const QString cover = pages[0].simplified();
    for (const QString& t : {u"Anwalts-Akte zur Rechnung"_qs, u"Praxis Physio am Markt"_qs, u"Patient Erika Mustermann"_qs,
                             u"Geburtsdatum 1980-04-02"_qs, u"Adresse Hauptstraße 5, 79100 Freiburg"_qs,
                             u"E-Mail erika@example.org"_qs, u"Rechnungsnummer R2503-0017"_qs, u"Status issued"_qs,
                             u"Erstellt 2025-03-12"_qs, u"Betrag 123.45 EUR"_qs, u"Datum 2025-02-20"_qs,
                             u"Arzt Dr. Hausarzt"_qs, u"Diagnose Lumbalgie"_qs, u"Anzahl Termine 10"_qs,
                             u"Diese Akte enthält die Korrespondenz"_qs})
        EXPECT_TRUE(cover.contains(t)) << t.toStdString() << "\n" << cover.toStdString();
    EXPECT_TRUE(pages[1].simplified().contains(u"Datum 2025-03-12 08:00:00.000"_qs)) << pages[1].toStdString();
    EXPECT_TRUE(pages[1].contains(u"Anbei die Rechnung"_qs));
    EXPECT_TRUE(pages[2].contains(u"Erinnerung & Bitte"_qs));
    EXPECT_TRUE(pages[2].contains(u"Zweite Zeile"_qs));
    EXPECT_FALSE(pdfText(file).contains(u"Fremd"_qs));

    int at = 3;
    auto titled = [&](const QString& title, int count) {
        EXPECT_TRUE(pages[at].simplified().startsWith(title)) << at << ": " << pages[at].toStdString();
        for (int i = 1; i < count; ++i) EXPECT_TRUE(pages[at + i].trimmed().isEmpty()) << at + i;
        at += count;
    };
    titled(u"Rechnung"_qs, invoicePages);
    titled(u"Zahlungserinnerung"_qs, reminderPages);
    titled(u"Datenschutzerklärung (unterschrieben am 01.03.2025)"_qs, privacyPages);
    EXPECT_TRUE(pages[at].simplified().contains(
        u"Einwilligungserklärung (unterschrieben am 01.03.2025)-PDF konnte nicht eingebettet werden."_qs))
        << pages[at].toStdString();
    ++at;
    titled(u"Honorarvereinbarung (unterschrieben am 02.03.2025)"_qs, feePages);
    titled(u"Rezept-Scan"_qs, 1);

    // The scan page shows the deciphered picture.
    const QImage scanPage = pdfPage(file, expected, 36);
    const QColor shown = scanPage.pixelColor(scanPage.width() / 2, scanPage.height() * 3 / 4);
    EXPECT_NEAR(shown.red(), 250, 3);
    EXPECT_NEAR(shown.green(), 240, 3);
    EXPECT_NEAR(shown.blue(), 200, 3);
}

TEST_F(SignedDocumentsITest, TheLawyerFilesDunningNoticeCountsTheReceivedCentsAndTheFileIsSetInNotoSans) {
    const qint64 inv = insert("invoice", {{"patient_id", patientId},
                                          {"created_at", "2025-03-12T09:00:00Z"},
                                          {"payer_type", "self_pay"},
                                          {"type", "without_prescription"},
                                          {"status", "issued"},
                                          {"public_invoice_number", "R2503-0042"},
                                          {"currency", "EUR"},
                                          {"total_cents", 9000}})["id"]
                           .get<qint64>();
    insert("invoice_item", {{"invoice_id", inv}, {"description", "KG"}, {"quantity", 1}, {"unit_price_cents", 9000}, {"total_cents", 9000}});
    RecordingInvoicePdf invoicePdf(**device);
    const auto stored = await(invoicePdf.createAndStoreDocumentForInvoiceId(inv));
    ASSERT_TRUE(stored);

    SentEmail dunningMail;
    dunningMail.id = 30, dunningMail.officeId = officeId(), dunningMail.patientId = patientId;
    dunningMail.templateIdentifier = u"invoice_dunning"_qs, dunningMail.recipientEmail = u"erika@example.org"_qs;
    dunningMail.subject = u"Mahnung"_qs, dunningMail.body = u"<p>Bitte begleichen Sie den offenen Betrag.</p>"_qs;
    dunningMail.status = u"sent"_qs, dunningMail.metadata = {{"invoice_id", inv}};
    dunningMail.createdAt = Timestamp::localFromParts(QDate(2025, 4, 20), QTime(8, 0));
    await(local.db->sentEmailDao().insertAll({dunningMail}));
    // Two receipts assigned to the invoice bring 45,50 €; other income and another invoice's receipt do not count.
    auto receipt = [&](qint64 id, qint64 invoiceId, double amount, const char* status) {
        BankTransaction t;
        t.id = id, t.officeId = officeId(), t.matchedInvoiceId = invoiceId, t.amount = amount;
        t.matchingStatus = QString::fromLatin1(status), t.purpose = u"R2503-0042"_qs;
        return t;
    };
    for (const BankTransaction& t : {receipt(1, inv, 30.0, "amount_mismatch"), receipt(2, inv, 15.5, "amount_mismatch"),
                                     receipt(3, inv, 99.0, "other_output"), receipt(4, inv + 1000, 12.0, "matched")})
        await(local.db->bankTransactionDao().insertOrUpdate(t));

    LawyerExportService service({
        .office = []() -> QCoro::Task<std::optional<Office>> { co_return read<Office>("office", officeId()); },
        .patients = [this]() -> QCoro::Task<std::vector<Patient>> { co_return std::vector{read<Patient>("patient", patientId)}; },
        .prescriptions = []() -> QCoro::Task<std::vector<PrescriptionWithDetails>> { co_return {}; },
        .sentEmails = [this]() { return local.db->sentEmailDao().getAll(); },
        .signatures = [](qint64) -> QCoro::Task<std::vector<PatientSignature>> { co_return {}; },
        .bankTransactions = [this]() { return local.db->bankTransactionDao().getAll(); },
        .invoicePdf = [&invoicePdf]() -> InvoicePdfService& { return invoicePdf; },
        .download = storageDownload(),
    });
    const QByteArray file = await(service.buildExport(read<Invoice>("invoice", inv)));
    EXPECT_EQ(invoicePdf.dunningPaid, (std::vector<qint64>{4550}));
    EXPECT_TRUE(invoicePdf.reminderPaid.empty()) << "no reminder mail, no reminder";

    const int invoicePages = pdfPageCount(stored->bytes);
    const int dunningPages = pdfPageCount(await(invoicePdf.real.buildDunningNoticeForInvoiceId(inv, 4550))->bytes);
    ASSERT_EQ(pdfPageCount(file), 1 + 1 + invoicePages + dunningPages);
    const QStringList pages = pdfText(file).split(u'\f');
    EXPECT_TRUE(pages[1].simplified().contains(u"Bitte begleichen Sie den offenen Betrag."_qs)) << pages[1].toStdString();
    EXPECT_TRUE(pages[2].simplified().startsWith(u"Rechnung"_qs)) << pages[2].toStdString();
    EXPECT_TRUE(pages[2 + invoicePages].simplified().startsWith(u"Mahnung"_qs)) << pages[2 + invoicePages].toStdString();

    // Its own texts in Noto Sans; the embedded documents are pictures, so their fonts do not come along.
    const QString fonts = pdfFonts(file);
    for (const char* name : {"NotoSans-Regular", "NotoSans-Bold"})
        EXPECT_TRUE(fonts.contains(QString::fromLatin1(name))) << name << "\n" << fonts.toStdString();
    for (const char* name : {"Roboto", "Montserrat", "Helvetica"})
        EXPECT_FALSE(fonts.contains(QString::fromLatin1(name))) << name << "\n" << fonts.toStdString();
}

TEST_F(SignedDocumentsITest, TheLawyerFileOfABareInvoiceHasCoverAndInvoiceOnly) {
    const qint64 inv = insert("invoice", {{"patient_id", patientId},
                                          {"created_at", "2025-03-12T09:00:00Z"},
                                          {"payer_type", "self_pay"},
                                          {"type", "without_prescription"},
                                          {"status", "issued"},
                                          {"public_invoice_number", ""},
                                          {"currency", "EUR"},
                                          {"total_cents", 5000}})["id"]
                           .get<qint64>();
    RecordingInvoicePdf invoicePdf(**device);
    const auto stored = await(invoicePdf.createAndStoreDocumentForInvoiceId(inv));
    ASSERT_TRUE(stored);
    LawyerExportService service({
        .office = []() -> QCoro::Task<std::optional<Office>> { co_return std::nullopt; },
        .patients = []() -> QCoro::Task<std::vector<Patient>> { co_return {}; },
        .prescriptions = []() -> QCoro::Task<std::vector<PrescriptionWithDetails>> { co_return {}; },
        .sentEmails = [this]() { return local.db->sentEmailDao().getAll(); },
        .signatures = [](qint64) -> QCoro::Task<std::vector<PatientSignature>> { co_return {}; },
        .bankTransactions = [this]() { return local.db->bankTransactionDao().getAll(); },
        .invoicePdf = [&invoicePdf]() -> InvoicePdfService& { return invoicePdf; },
        .download = storageDownload(),
    });
    const QByteArray file = await(service.buildExport(read<Invoice>("invoice", inv)));
    ASSERT_EQ(pdfPageCount(file), 1 + pdfPageCount(stored->bytes));
    const QString cover = pdfText(file).split(u'\f').front().simplified();
    for (const QString& t : {u"Praxis -"_qs, u"Patient -"_qs, u"Adresse -"_qs, u"Rechnungsnummer -"_qs, u"Betrag 50.00 EUR"_qs})
        EXPECT_TRUE(cover.contains(t)) << t.toStdString() << "\n" << cover.toStdString();
    EXPECT_FALSE(cover.contains(u"Rezept"_qs));
    EXPECT_TRUE(invoicePdf.reminderPaid.empty());

    Invoice unsaved;
    EXPECT_THROW(await(service.buildExport(unsaved)), std::logic_error);
}

}  // namespace
}  // namespace halvex
