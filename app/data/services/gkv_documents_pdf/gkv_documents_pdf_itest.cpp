// The co-payment documents, the back-side sheet and the appointments overview printed and filed at
// the stand-in: the logo from the practice's storage, the flattened and enciphered files under the
// patient's folder, the patient_images rows with their titles and notes.
#include "core/clock.h"
#include "core/timer_source.h"
#include "data/crypto/field_crypto.h"
#include "data/crypto/file_crypto.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/backend/storage_client.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service_impl.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service_impl.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service_impl.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/fixed_office_service.h"
#include "test_support/pdf_tools.h"
#include "test_support/png_images.h"
#include "test_support/recording_documents.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The practice and the signed-in device exist once for the whole suite, while the local database,
// the services and the patient are built anew for each test. Member initialisers already
// dereference the device, which works because the suite set-up runs before any fixture is
// constructed.
class GkvDocumentsPdfITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Zuzahlung"_qs));
        device = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete device;
        delete practice;
    }
    GkvDocumentsPdfITest() {
        // Registration has to come before the first import or print that goes through these
        // services, as it ties their table configurations to the local database.
        registerSyncTables(entities, links, children, *local.db);
        // A single attempt makes a failing request surface directly in the test instead of being
        // repeated in the background.
        entities.setRetryPolicy({.attempts = 1, .timeoutMs = 20000, .firstDelayMs = 10});
        entities.setRealtimeTiming({}, timers);
    }
    // Runs after the constructor, so the services exist but have not been asked for anything yet.
    // The logo goes up first because its address is written into the office row.
    void SetUp() override {
        office.id = practice->officeId;
        // One flat, strong red makes the logo recognisable by a single pixel in the printed page
        // at the end of the test.
        const QString logoUrl = uploadPracticeLogo(**device, officeId(), solidPng(QSize(300, 120), QColor(200, 30, 30)));
        update("office", officeId(), {{"name", "Physio am Markt"},
                                      {"street", "Marktplatz"},
                                      {"house_number", "3"},
                                      {"zip", "79098"},
                                      {"city", "Freiburg"},
                                      {"ik", "123456789"},
                                      {"brand_color", "#088177"},
                                      {"invoice_logo_url", logoUrl.toStdString()}});
        // The insurer here differs on purpose from the one on the prescription in the test, so the
        // printed form shows which of the two was used.
        patientId = insert("patient", {{"first_name", "Erika"},
                                       {"last_name", "Mustermann"},
                                       {"street", "Hauptstraße"},
                                       {"house_number", "5"},
                                       {"zip", "79100"},
                                       {"city", "Freiburg"},
                                       {"insurance_company", "AOK Baden-Württemberg"}})["id"]
                        .get<qint64>();
    }

    static qint64 officeId() { return practice->officeId; }
    static Json insert(const char* table, Json row) { return insertEnciphered(officeId(), table, std::move(row)); }
    static void update(const char* table, qint64 id, Json fields) { updateEnciphered(table, id, fields); }
    // Reads the backend row through the entity's own fromJson, so the test works with the same
    // field mapping as the application.
    template <typename T>
    static T read(const char* table, qint64 id) {
        return T::fromJson(readRow(table, id));
    }
    // Bucket and path are taken by value, since the lambda is a coroutine and its parameters must
    // stay valid while the download is suspended.
    StorageDownload storageDownload() {
        return [this](QString bucket, QString path) -> QCoro::Task<QByteArray> {
            co_return co_await StorageClient(**device).download(bucket, path);
        };
    }
    // The row is read again on every call, so a document sees the name, the IK and the logo
    // address that SetUp has written.
    std::function<QCoro::Task<std::optional<Office>>()> officeLoader() {
        return []() -> QCoro::Task<std::optional<Office>> { co_return read<Office>("office", officeId()); };
    }
    // Builds the image service at the first call and hands out the same instance afterwards, so
    // all three document services file through one object. The fixture owns it, and the returned
    // reference must not be used beyond the fixture's life.
    std::function<PatientImageService&()> imagesLookup() {
        return [this]() -> PatientImageService& {
            if (!images)
                images = std::make_unique<PatientImageServiceImpl>(PatientImageServiceImpl::Dependencies{
                    .client = **device,
                    .dao = local.db->patientImageDao(),
                    .office = [this]() -> OfficeService& { return office; },
                    .flatten = [this]() -> PdfFlattenService& { return flattener; },
                    .failedRemovals = FailedStorageRemovals(local.db->core()),
                    .entities = &entities});
            return *images;
        };
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* device = nullptr;
    // Declaration order matters from here on: the sync state takes its DAO from this database, and
    // the later services take the lookup and the office. Members are constructed top down and
    // destroyed bottom up.
    DatabaseFixture local;
    FixedOffice office;
    SyncStateServiceImpl syncState{local.db->syncStateDao()};
    std::function<SyncStateService&()> lookup = [this]() -> SyncStateService& { return syncState; };
    UniversalEntityService entities{**device, lookup};
    UniversalAssociationService links{**device, lookup, [this]() -> OfficeService& { return office; }};
    UniversalOneToManyService children{**device, lookup};
    ManualTimerSource timers;
    PdfFlattenService flattener{**device};
    // Declared after the database, the office and the flattener it refers to, so it is destroyed
    // before them.
    std::unique_ptr<PatientImageServiceImpl> images;
    qint64 patientId = 0;
};

// Follows each of five prints through four places: the printed output, the local image row, the
// stored object and the backend row.
TEST_F(GkvDocumentsPdfITest, EveryPrintIsFiledEncipheredWithItsTitleAndNote) {
    // The titles with 20.03.2027 take their date from this fixed clock; with the real time they
    // would change daily.
    ScopedFixedClock clock(Timestamp::localFromParts(QDate(2027, 3, 20), QTime(9, 0)));
    ScopedDocumentOutput output;
    // The lambda receives an informal and a second wording and returns the informal one, so the
    // texts do not depend on a practice setting.
    GkvCoPaymentPdfServiceImpl coPayment(officeLoader(), imagesLookup(),
                                         [](const QString& informal, const QString&) { return informal; }, storageDownload());
    GkvBackSidePdfServiceImpl backSide(officeLoader(), imagesLookup(), storageDownload());
    PrescriptionAppointmentsPdfServiceImpl overview(officeLoader(), imagesLookup(), storageDownload());

    const Patient patient = read<Patient>("patient", patientId);
    // Prescription and appointment live in memory only; the patient is the one record here that is
    // read back from the backend.
    Prescription rx;
    rx.id = 77;
    rx.date = Timestamp::localMidnight(QDate(2027, 1, 12));
    rx.insuranceCompany = u"Techniker Krankenkasse"_qs;
    rx.coPaymentAttempts = uR"([{"date":"2027-02-03T00:00:00.000","note":""}])"_qs;
    AppointmentWithDetails done;
    done.appointment.start = Timestamp::localFromParts(QDate(2027, 1, 14), QTime(10, 0));
    // 30 minutes are 1,800,000,000 microseconds. The qint64 keeps the product out of int, which
    // would overflow from 36 minutes on (2,160,000,000).
    done.appointment.end = done.appointment.start.addMicros(qint64(30) * 60 * 1000000);
    done.appointment.status = u"completed"_qs;
    done.therapist.firstName = u"Jana"_qs;
    done.therapist.lastName = u"Roth"_qs;
    PrescriptionWithDetails withDetails{.prescription = rx};

    // The order of these five calls is the order of the expected list, because the printed
    // documents are compared by index. The amount is in cents: 2350 appears as 23,50 EUR.
    ASSERT_TRUE(await(coPayment.printReceipt(2350, Clock::now(), patient, rx, u"Z77-1"_qs)));
    // The request date of 3 February gives the file name and the title; the page must also show
    // 17.02.2027, fourteen days later.
    ASSERT_TRUE(await(coPayment.printReminder(2350, patient, rx, Timestamp::localMidnight(QDate(2027, 2, 3)))));
    ASSERT_TRUE(await(coPayment.printFailedCollectionForm(2350, patient, rx)));
    ASSERT_TRUE(await(backSide.printBackSide(patient, rx,
                                             {{.treatmentDate = done.appointment.start, .treatmentNames = u"KG"_qs,
                                               .durationMinutes = 30}})));
    // One completed appointment against a total of 6 leads to the expected "1 von 6". The file
    // name carries the prescription date, 12 January, while the title carries the day of printing.
    ASSERT_TRUE(await(overview.printAppointments({}, 6, PatientWithDetails{.patient = patient}, {done}, withDetails)));

    // The last field is a phrase that must be readable in the PDF, both as printed and as filed.
    struct Expected {
        QString file, title, note, text;
    };
    const std::vector<Expected> expected{
        {u"Zuzahlung_Quittung_Z77-1.pdf"_qs, u"Zuzahlungs-Quittung Z77-1"_qs, u"Automatisch abgelegt beim Kassieren der Zuzahlung."_qs,
         u"23,50 EUR"_qs},
        {u"Zuzahlung_Aufforderung_03-02-2027.pdf"_qs, u"Zahlungsaufforderung Zuzahlung vom 03.02.2027"_qs,
         u"Automatisch abgelegt beim Erstellen der Zahlungsaufforderung."_qs, u"17.02.2027"_qs},
        {u"Zuzahlung_Erfolgloser_Einzug.pdf"_qs, u"Erfolgloser Einzug der Zuzahlung (20.03.2027)"_qs,
         u"Automatisch abgelegt beim Drucken des Vordrucks (§ 43c SGB V)."_qs, u"Techniker Krankenkasse"_qs},
        {u"Rueckseite_Verordnung.pdf"_qs, u"Rückseiten-Dokumentation vom 20.03.2027"_qs,
         u"Automatisch abgelegt beim Drucken der Rückseite."_qs, u"IK: 123456789"_qs},
        {u"Termine_12-01-2027.pdf"_qs, u"Terminübersicht vom 20.03.2027"_qs, u"Automatisch abgelegt beim Drucken der Termine."_qs,
         u"1 von 6"_qs},
    };
    // An assertion rather than an expectation, since the loop indexes the printed documents and
    // would read past the end if one were missing.
    ASSERT_EQ(output->printed.size(), expected.size());
    std::vector<PatientImage> rows = await(local.db->patientImageDao().getByPatientId(patientId));
    ASSERT_EQ(rows.size(), expected.size());
    const QString folder = u"patients/%1/%2/"_qs.arg(officeId()).arg(patientId);
    for (std::size_t i = 0; i < expected.size(); ++i) {
        const Expected& e = expected[i];
        SCOPED_TRACE(e.file.toStdString());
        EXPECT_EQ(output->printed[i].name, e.file);
        EXPECT_TRUE(pdfText(output->printed[i].pdf).contains(e.text));
        // Rows are looked up by title, so the test does not depend on the order in which the DAO
        // returns them.
        const auto row = std::find_if(rows.begin(), rows.end(), [&](const PatientImage& r) { return r.title == e.title; });
        ASSERT_NE(row, rows.end());
        EXPECT_EQ(row->note, e.note);
        EXPECT_EQ(row->mediaType, u"document"_qs);
        EXPECT_TRUE(row->imagePath.startsWith(folder));
        // These are the raw bytes as stored, which must begin with the cipher's magic. The
        // download further down goes through the storage client and must yield a readable PDF from
        // the same path.
        const std::optional<QByteArray> object = storedObject(u"images"_qs, row->imagePath);
        ASSERT_TRUE(object);
        EXPECT_TRUE(object->startsWith(QByteArray(FileCrypto::kMagic, 4))) << "enciphered";
        const QByteArray filed = await(StorageClient(**device).download(u"images"_qs, row->imagePath));
        ASSERT_TRUE(filed.startsWith("%PDF"));
        EXPECT_TRUE(pdfText(filed).contains(e.text));
        // The local row's id must also find the backend row, and both must name the same object.
        const Json backendRow = await(serviceClient()->from(u"patient_images"_qs).select().eq(u"id"_qs, *row->id).single().rows());
        EXPECT_EQ(QString::fromStdString(backendRow["image_path"].get<std::string>()), row->imagePath);
    }

    // The logo came from the practice's storage: red at the right of the receipt's logo row.
    const QImage page = pdfPage(output->printed[0].pdf, 1, 72);
    // Samples x = 595 - 32 - 20 = 543 and y = 26 + 42 = 68. The logo was painted with red 200 and
    // green 30, so the limits leave room for rendering differences. White paper would pass the red
    // check but fail the green one.
    EXPECT_GT(page.pixelColor(int(595 - 32 - 20), 26 + 42).red(), 150);
    EXPECT_LT(page.pixelColor(int(595 - 32 - 20), 26 + 42).green(), 80);
}

}  // namespace
}  // namespace halvex
