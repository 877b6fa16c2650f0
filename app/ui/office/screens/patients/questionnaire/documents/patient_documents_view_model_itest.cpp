// Signing the practice's documents in the questionnaire against the stand-in over a real encrypted
// cache: one enciphered signature image in "signatures" (never overwritten, a new name on a retry), one
// signed PDF per document among the patient's documents, one row per document with the same image path
// and signing time, which the consent rule of the patient page then reads as signed; a failed upload
// writes no row.
#include "ui/office/screens/patients/questionnaire/documents/patient_documents_view_model.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/storage_client.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/documents/consent_status.h"
#include "data/services/fee_agreement_pdf/fee_agreement.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/png_images.h"
#include "test_support/recording_crash_reporter.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <QPainter>
#include <QSet>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Draws two joined strokes on a transparent layer in slightly translucent black (alpha 222 of
// 255). end() releases the image before it is encoded.
QByteArray strokeLayer() {
    QImage image(QSize(640, 280), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setPen(QPen(QColor(0, 0, 0, 222), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(40, 200, 300, 80);
    p.drawLine(300, 80, 600, 190);
    p.end();
    return encodePng(image);
}

// A practice with a signed-in client, a local cache and the services on top of them. Members are
// built in the order of declaration and destroyed in reverse, and later ones are constructed from
// earlier ones, so the order must be kept.
struct Device {
    Practice practice = createPractice(u"Physio am Markt"_qs);
    TestClient client = signedIn(practice.adminEmail);
    DatabaseFixture local;
    SyncStack sync{*client, *local.db, TimerSource::system()};
    DisabledCrashReporter quiet;
    UniversalDetailsService details{quiet};
    PrescriptionServiceImpl prescriptions{sync.entities, sync.links, details};
    // The office service is passed as a lambda, which looks it up when it is called and not during
    // construction.
    PatientServiceImpl patients{sync.entities, details, *client, [this]() -> OfficeService& { return sync.office; }};
    PdfFlattenService flattener{*client};
    PatientImageServiceImpl images{PatientImageServiceImpl::Dependencies{
        .client = *client,
        .dao = local.db->patientImageDao(),
        .office = [this]() -> OfficeService& { return sync.office; },
        .flatten = [this]() -> PdfFlattenService& { return flattener; },
        .failedRemovals = FailedStorageRemovals(local.db->core()),
        .entities = &sync.entities}};
    PracticeDocumentPdfServiceImpl practicePdf{[this]() -> PatientImageService& { return images; }};
    FeeAgreementPdfServiceImpl feePdf{[this]() -> QCoro::Task<std::optional<Office>> { co_return co_await sync.office.getOffice(); },
                                      [this]() -> PatientImageService& { return images; }};
    RecordingToasts toasts;
    std::vector<QString> uploads;
    bool failUpload = false;
    // Serves as the context object that the view model uses for toasts.
    QObject screen;

    Patient patient;
    qint64 prescriptionId = 0;

    // Creates the data in the backend first and then loads it into the local cache, because the
    // view model's streams read from there.
    Device() {
        Patient p;
        p.officeId = practice.officeId;
        p.firstName = u"Ida"_qs;
        p.lastName = u"Brandt"_qs;
        // Insurance outside the statutory scheme together with a prescription brings in the fee
        // agreement, which makes three documents instead of two.
        p.insuranceType = u"private"_qs;
        patient = await(sync.entities.add(p)).value_or(Patient{});
        // One treatment at 3200 cents, prescribed six times below, provides the content of the fee
        // agreement.
        const qint64 kg = insert(u"treatment"_qs, {{"name", "Krankengymnastik"}, {"duration", 30}, {"price_cents", 3200}});
        prescriptionId = insert(u"prescription"_qs, {{"patient_id", *patient.id}, {"number_of_appointments", 6}});
        insert(u"prescription_treatment"_qs, {{"prescription_id", prescriptionId}, {"treatment_id", kg}, {"count", 6}});
        await(sync.office.initialLoadFromRemote());
        for (const QString& table : {u"patient"_qs, u"prescription"_qs, u"treatment"_qs, u"patient_signature"_qs,
                                     u"office_document"_qs, u"patient_images"_qs})
            EXPECT_TRUE(await(sync.entities.loadTable(table))) << table.toStdString();
        await(sync.links.loadTable(u"prescription_treatment"_qs));
    }
    // Adds the practice's id to every row and returns the id the backend assigned, which later
    // rows need as a reference.
    qint64 insert(const QString& table, Json row) {
        row["office_id"] = practice.officeId;
        return await(client->from(table).insert(row).select().single().rows())["id"].get<qint64>();
    }
    // Wires the view model to this device's services, with switches for failure and a fixed
    // verdict. Its lambdas capture the device, so the view model must be destroyed first; the
    // tests ensure this by declaring the device before it.
    std::unique_ptr<PatientDocumentsViewModel> open() {
        PatientDocumentsViewModel::Dependencies d;
        d.documents = sync.entities.observe<OfficeDocument>();
        d.signatures = [this](qint64 id) { return local.db->patientSignatureDao().observeByPatient(id); };
        d.treatments = sync.entities.observe<Treatment>();
        d.prescriptions = prescriptions.observePrescriptionsWithDetails();
        d.patient = [this](qint64 id) { return patients.observePatientWithDetailsById(id); };
        d.office = sync.office.observeOffice();
        d.getOfficeId = [this] { return sync.office.getOfficeId(); };
        d.upload = [this](QString bucket, QString path, QByteArray bytes, StorageUploadOptions options) -> QCoro::Task<QString> {
            // Recorded before the possible failure, so failed attempts count in uploads as well.
            uploads.push_back(path);
            if (failUpload) throw BackendException::network(u"keine Verbindung"_qs);
            co_return co_await StorageClient(*client).upload(bucket, path, bytes, options);
        };
        d.addAll = [this](std::vector<PatientSignature> rows) { return sync.entities.addAll(std::move(rows)); };
        d.archivePracticeDocument = [this](SignedPracticeDocument doc) { return practicePdf.archiveSignedPdf(std::move(doc)); };
        d.archiveFeeAgreement = [this](SignedFeeAgreement doc) { return feePdf.archiveSignedPdf(std::move(doc)); };
        // Accepts any image, so canContinue() does not depend on how the drawing is judged.
        d.verify = [](QByteArray) -> QCoro::Task<SignatureVerdict> { co_return SignatureVerdict::signature; };
        d.setQuestionnaireMode = [](bool) {};
        d.toast = &toasts;
        // With no pages after this one the main button reads "Fertig" and would close the page, so
        // no test needs a push function.
        PatientDocumentsRouteArgs args{.patientId = *patient.id,
                                       .patientWithDetails = PatientWithDetails{.patient = patient},
                                       .pageOffset = 1,
                                       .pagesAfter = 0,
                                       .prescriptionId = prescriptionId};
        auto vm = std::make_unique<PatientDocumentsViewModel>(args, std::move(d));
        vm->attachContext(&screen);
        return vm;
    }
    // Takes the first delivery of the stream as a snapshot; if none comes, the result is an empty
    // list.
    std::vector<PatientSignature> localSignatures() {
        return await(local.db->patientSignatureDao().observeByPatient(*patient.id).first()).value_or(std::vector<PatientSignature>{});
    }
    Json remoteSignatures() {
        // Sorted by id, so the rows can be compared by index with the pages they were written
        // from.
        return await(client->from(u"patient_signature"_qs).select().eq(u"patient_id"_qs, *patient.id).order(u"id"_qs).rows());
    }
};

// Brings the page to the point where it can be saved. A failed ASSERT leaves only this helper and
// not the calling test, so the test carries on after it.
void readyToSign(PatientDocumentsViewModel& vm, const QByteArray& png) {
    // The streams deliver asynchronously, so the fee agreement may join the other two pages only
    // after a while.
    ASSERT_TRUE(spinUntil([&] { return vm.pagesToSign().size() == 3 && !vm.allDocsAlreadySigned() && vm.mainLabel() == u"Fertig"; }, 10000));
    vm.setDocumentsRead(true);
    vm.setPlace(u"Freiburg"_qs);
    vm.sign(png);
    ASSERT_TRUE(spinUntil([&] { return vm.canContinue(); }, 5000));
}

TEST(PatientDocumentsItest, OneSignatureOnePdfPerDocumentAndOneRowEachWithTheSamePathAndTime) {
    Device device;
    auto vm = device.open();
    const QByteArray png = strokeLayer();
    readyToSign(*vm, png);
    // Copied before saving, because pagesToSign() becomes empty once the new rows reach the cache.
    const std::vector<DocumentPage> pages = vm->pagesToSign();
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2].version, feeAgreementVersion(device.prescriptionId, vm->feeAgreementRows()));
    EXPECT_EQ(vm->title(), u"2/2  Dokumente (3)"_qs);

    EXPECT_TRUE(await(vm->saveAll()));
    EXPECT_FALSE(vm->state().isSaving);

    // One image, enciphered at rest, exactly as captured.
    ASSERT_EQ(device.uploads.size(), 1u);
    const QString path = device.uploads[0];
    // The name must consist of office, patient and a number of digits; the number itself is
    // compared with the signing time further down.
    EXPECT_TRUE(QRegularExpression(u"^%1/%2/signature_\\d+\\.png$"_qs.arg(device.practice.officeId).arg(*device.patient.id))
                    .match(path)
                    .hasMatch())
        << path.toStdString();
    const auto stored = storedObject(u"signatures"_qs, path);
    ASSERT_TRUE(stored);
    // The raw object must not begin with the PNG signature, while the download through the client
    // below returns the very bytes that were drawn.
    EXPECT_FALSE(stored->startsWith("\x89PNG")) << "the image is stored enciphered";
    EXPECT_EQ(await(StorageClient(*device.client).download(u"signatures"_qs, path)), png);

    // One row per document, same image and time, each with its own version and PDF.
    const Json rows = device.remoteSignatures();
    ASSERT_EQ(rows.size(), 3u);
    QSet<QString> pdfPaths;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const PatientSignature row = PatientSignature::fromJson(rows[i]);
        SCOPED_TRACE(row.documentType.toStdString());
        EXPECT_EQ(row.documentType, pages[i].type);
        EXPECT_EQ(row.documentVersion, pages[i].version);
        EXPECT_EQ(row.storagePath, path);
        // Every row is compared with the first one, which proves a single signing time for all
        // three.
        EXPECT_EQ(row.signedAt, PatientSignature::fromJson(rows[0]).signedAt);
        EXPECT_EQ(row.createdAt, row.signedAt);
        EXPECT_FALSE(row.reviewStatus);
        EXPECT_FALSE(row.proposedData);
        ASSERT_TRUE(row.documentPdfPath);
        pdfPaths.insert(*row.documentPdfPath);
        const auto pdf = storedImageObject(*row.documentPdfPath);
        ASSERT_TRUE(pdf) << row.documentPdfPath->toStdString();
        // Checks the first five bytes after the download, which every PDF file starts with.
        EXPECT_EQ(await(StorageClient(*device.client).download(u"images"_qs, *row.documentPdfPath)).left(5), QByteArray("%PDF-"));
    }
    // A set drops duplicates, so three entries mean that no two documents share a PDF.
    EXPECT_EQ(pdfPaths.size(), 3);
    // Millisecond of the file name = the signing time.
    const qint64 ms = path.section(u"signature_"_qs, 1).section(u'.', 0, 0).toLongLong();
    EXPECT_EQ(PatientSignature::fromJson(rows[0]).signedAt.millisFloor(), ms);
    // The T separates date and time in ISO 8601, so the column holds a time and not just a day.
    EXPECT_TRUE(QString::fromStdString(rows[0]["signed_at"].get<std::string>()).contains(u'T'));

    // The cache has the rows: the patient page's consents read them as signed, and the page has nothing left.
    ASSERT_TRUE(spinUntil([&] { return device.localSignatures().size() == 3; }, 5000));
    const auto office = await(device.sync.office.getOffice());
    const std::vector<OfficeDocument> docs;
    EXPECT_EQ(consentStatusFor(u"datenschutz"_qs, office, docs, device.localSignatures()), ConsentStatus::signed_);
    EXPECT_EQ(pendingConsentCount(office, docs, device.localSignatures()), 0);
    // The view model learns of the new rows through its signature stream, so this can become true
    // a little after saveAll() has returned.
    ASSERT_TRUE(spinUntil([&] { return vm->allDocsAlreadySigned(); }, 5000));

    // The three PDFs are among the patient's documents.
    ASSERT_TRUE(spinUntil([&] {
        // Reads a fresh snapshot on each round until all three files are listed.
        const auto media = await(device.local.db->patientImageDao().observeByPatientId(*device.patient.id).first());
        return media && media->size() == 3;
    }, 5000));
}

TEST(PatientDocumentsItest, AFailedUploadWritesNoRowAndARetryTakesANewName) {
    Device device;
    auto vm = device.open();
    readyToSign(*vm, strokeLayer());
    // Switched on only after the page is ready, so the failure hits the save and nothing before
    // it.
    device.failUpload = true;
    // Starts capturing right before the first attempt; exactly one line is expected for it.
    DebugLogCapture log;
    EXPECT_FALSE(await(vm->saveAll()));
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_TRUE(vm->signatureBytes()) << "the signature stays for another try";
    EXPECT_EQ(log.lines().filter(u"❌ saveAll failed: "_qs).size(), 1);
    EXPECT_TRUE(device.remoteSignatures().empty());

    // The page's main button says so.
    vm->pressMain();
    // pressMain() does not wait for its coroutine, so the test has to wait for the toast.
    ASSERT_TRUE(spinUntil([&] { return !device.toasts.of(u"error"_qs).isEmpty(); }, 5000));
    EXPECT_EQ(device.toasts.of(u"error"_qs), QStringList{u"Unterschrift konnte nicht gespeichert werden. Bitte erneut versuchen."_qs});

    device.failUpload = false;
    // Index 1 is the attempt made by pressMain(); index 0 was the direct call of saveAll().
    const qint64 lastTry = device.uploads[1].section(u"signature_"_qs, 1).section(u'.', 0, 0).toLongLong();
    // The file name contains the millisecond, so the clock must have moved past the last attempt
    // for the retry to get a different name.
    ASSERT_TRUE(spinUntil([&] { return Clock::now().millisFloor() > lastTry; }));
    EXPECT_TRUE(await(vm->saveAll()));
    // Two failed attempts and the successful one.
    ASSERT_EQ(device.uploads.size(), 3u);
    EXPECT_NE(device.uploads[2], device.uploads[0]);
    // Only the last attempt wrote rows, one for each of the three documents; the earlier failures
    // added none.
    EXPECT_EQ(device.remoteSignatures().size(), 3u);
}

}  // namespace
}  // namespace halvex
