/*
 * Takes the AI scanner from a captured image to the page it opens, with the mirror check and the
 * document scan calling backend functions whose answers are scripted. A test fills a Harness with
 * patients, prescriptions and invoices, scripts the two answers, calls capture() and then reads
 * the toasts, the opened routes and the close count. The scripts have to be in place before the
 * capture, because it runs both functions. One practice and one signed-in client serve the whole
 * suite, while each scenario gets a Harness of its own.
 */
#include "ui/office/screens/aiscanner/ai_scanner_view_model.h"

#include "core/debug_log.h"
#include "data/services/prescription_scan/scan_document_helper.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "stand_in.h"
#include "test_support/ai_scanner_harness.h"
#include "test_support/png_images.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The reader detects the format from the content, so it makes no difference whether the correction
// returned PNG or another format. Bytes it cannot read give a null image.
QImage decode(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).read();
}

// Left half red, right half blue.
QByteArray halvesPng(int w, int h) {
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::blue);
    // Only x below w / 2 is repainted: for a width of 1200 the columns 0 to 599 turn red and 600
    // to 1199 stay blue.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, Qt::red);
    return encodePng(image);
}

// The scan's answer is scripted, so the picture's content does not matter, but it must be
// decodable: bytes that are no image fail before a function is called.
QByteArray photo() { return solidPng({1200, 800}, Qt::white); }

// The AI scanner with the real mirror check and document scan against the stand-in's scripted
// "gemini_detect_mirror" and "gemini_scan".
class AiScannerITest : public ::testing::Test {
protected:
    // Creating a practice and signing in happens once for the suite. The tests therefore must not
    // change the practice in a way another test would notice.
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis KI-Scanner"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    // Connects the harness to the real helpers, in the same form as the model's
    // registryDependencies(). The lambdas keep a raw client pointer, which stays valid because
    // admin lives until the suite is torn down, longer than any Harness.
    static void onBackend(Harness& h) {
        BackendClient* client = admin->client.get();
        h.mirror = [client](QByteArray image) -> QCoro::Task<QByteArray> {
            co_return (co_await ScanOrientationHelper::correctMirroring(client, std::move(image))).image;
        };
        h.scan = [client](QByteArray image) -> QCoro::Task<std::optional<ScanDocumentResult>> {
            co_return co_await ScanDocumentHelper(client).scan(std::move(image));
        };
    }
    // The next capture: the backend reads a document of the kind with the fields.
    static void answer(Harness& h, const char* type, Json data, bool mirrored = false) {
        onBackend(h);
        // The type comes first and the given fields follow in their order, so a scan returns one
        // field more than the test passed in.
        Json fields = Json{{"type", type}};
        for (const auto& [k, v] : data.items()) fields[k] = v;
        scriptFunction("gemini_detect_mirror", Json::object(), 200, Json{{"mirrored", mirrored}});
        scriptFunction("gemini_scan", Json{{"type", "document"}}, 200, Json{{"data", fields}});
    }
    // Looks for the text anywhere in a captured line; used to check that personal data stays out
    // of the log.
    static bool logged(const DebugLogCapture& log, const QString& text) {
        for (const QString& l : log.lines())
            if (l.contains(text)) return true;
        return false;
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(AiScannerITest, FailuresOfTheScanCloseTheScreenWithTheirToast) {
    // A status of 0 marks the case in which no function is scripted, since the image already fails
    // to decode.
    const struct {
        const char* label;
        QByteArray image;
        int status;
        Json body;
        QString toast;
    } cases[] = {
        {"a refused scan", photo(), 500, Json{{"error", "provider_failed"}}, u"Scan fehlgeschlagen."_qs},
        {"an answer without data", photo(), 200, Json{{"result", "none"}}, u"Scan fehlgeschlagen."_qs},
        {"bytes that hold no image", QByteArray("kein Bild"), 0, Json(), u"Scan fehlgeschlagen."_qs},
        {"an unknown kind", photo(), 200, Json{{"data", {{"type", "receipt"}, {"first_name", "Anna"}}}},
         u"Dokument konnte nicht erkannt werden."_qs},
    };
    for (const auto& c : cases) {
        Harness h;
        onBackend(h);
        // Bytes that hold no image reach neither function.
        if (c.status != 0) {
            // The mirror check succeeds in each scripted case, so the failure can only come from
            // the scan's answer.
            scriptFunction("gemini_detect_mirror", Json::object(), 200, Json{{"mirrored", false}});
            scriptFunction("gemini_scan", Json{{"type", "document"}}, c.status, c.body);
        }
        // Started before the capture so that the lines written during the scan are recorded.
        DebugLogCapture log;
        h.capture(c.image);
        // Comparing the whole list also rules out a second toast, which could appear if a failure
        // were reported at two places.
        EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, c.toast}})) << c.label;
        EXPECT_EQ(h.closed, 1) << c.label;
        EXPECT_TRUE(h.opened.empty()) << c.label;
        // Matters for the unknown kind, whose answer carries a first name: the log may tell the
        // type and the number of fields but no values.
        EXPECT_FALSE(logged(log, u"Anna"_qs)) << c.label;
    }
}

TEST_F(AiScannerITest, AnIdentityDocumentOpensItsPatientOrANewOneWithTheWholeMap) {
    Harness h({patient(7, u"Anna"_qs, u"Keller"_qs, QDate(1985, 4, 5))});
    // The date is in the German form and the stored one is a QDate; both mean 5 April 1985, so
    // this also covers the parsing.
    answer(h, "id_or_document", Json{{"first_name", "Anna"}, {"last_name", "Keller"}, {"birth_date", "05.04.1985"}});
    h.capture(photo());
    ASSERT_EQ(h.opened.size(), 1u);
    EXPECT_EQ(h.opened[0].name, u"PatientDetailRoute"_qs);
    ASSERT_TRUE(h.args<PatientDetailRouteArgs>());
    EXPECT_EQ(h.args<PatientDetailRouteArgs>()->patientWithDetails->patient.id, 7);
    EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Patient gefunden: Anna Keller"_qs}}));
    EXPECT_EQ(h.closed, 1);

    // The same stored patient, but the scan below says 6 April instead of 5 April. A stored birth
    // date that differs rules the patient out even though both names fit, so a new one is opened.
    Harness n({patient(7, u"Anna"_qs, u"Keller"_qs, QDate(1985, 4, 5))});
    const Json data{{"last_name", "Keller"}, {"first_name", "Anna"}, {"birth_date", "1985-04-06"},
                    {"company", "Praxis Nord"}, {"phones", Json::array({"0761 1234"})}};
    answer(n, "id_or_document", data);
    n.capture(photo());
    ASSERT_TRUE(n.args<PatientDetailRouteArgs>());
    EXPECT_FALSE(n.args<PatientDetailRouteArgs>()->patientWithDetails);
    // The map goes on exactly as the scan returned it, its key order and nested values kept.
    ASSERT_TRUE(n.lastScan);
    // Five fields were passed in and answer() added the type, which makes six.
    EXPECT_EQ(n.lastScan->data.size(), data.size() + 1);
    // Comparing the dumped text instead of the values makes a changed key order fail as well.
    EXPECT_EQ(n.args<PatientDetailRouteArgs>()->prefilledScanData->dump(), n.lastScan->data.dump());
    EXPECT_EQ(n.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Neuer Patient erkannt — bitte Daten prüfen"_qs}}));
}

TEST_F(AiScannerITest, APrescriptionOfAnUnknownPersonPrefillsANewPatientAndKeepsTheScan) {
    // No patients at all, so the lookup cannot match and the scan has to lead to a new patient.
    Harness h;
    const Json data{{"first_name", "Jonas"}, {"last_name", "Brandt"}, {"birth_date", "02.01.1990"},
                    {"patient_street", "Lindenweg"}, {"patient_house_number", "4a"}, {"patient_zip_code", "79098"},
                    {"insurance_company", "AOK Baden-Württemberg"},
                    {"treatments", Json::array({Json{{"short_name", "KG"}, {"count", 6}}})}};
    // The last argument makes the mirror check report a mirrored image, so the model has to
    // continue with the flipped one.
    answer(h, "prescription", data, true);
    const QByteArray captured = halvesPng(1200, 800);
    h.capture(captured);
    // The image the mirror check flipped is shown, scanned and handed over.
    const QImage corrected = decode(h.vm->scanImage());
    EXPECT_EQ(corrected.size(), QSize(1200, 800));
    // The point (100, 400) lies in the left half, which is red in the captured image and blue
    // after the flip. The threshold of 200 tolerates small colour shifts from encoding the image
    // again.
    EXPECT_GT(corrected.pixelColor(100, 400).blue(), 200);
    // The bytes given to the scan are the ones on display, not the captured ones.
    EXPECT_EQ(h.scanned, h.vm->scanImage());
    const auto* a = h.args<PatientDetailRouteArgs>();
    ASSERT_TRUE(a && a->prefilledScanData);
    const Json& m = *a->prefilledScanData;
    std::vector<std::string> keys;
    for (const auto& [k, v] : m.items()) keys.push_back(k);
    // The nine patient fields come in a fixed order whether or not the scan had them, and the
    // prescription follows last. City and insurance type were not scanned and appear as empty
    // strings, not as null.
    EXPECT_EQ(keys, (std::vector<std::string>{"first_name", "last_name", "birth_date", "street", "house_number", "zip_code",
                                              "city", "insurance_type", "insurance_company", "_prescription_scan"}));
    EXPECT_EQ(m["street"], "Lindenweg");
    EXPECT_EQ(m["city"], "");
    EXPECT_EQ(m["insurance_type"], "");
    // The complete scan travels inside the patient's prefill, so the treatments are still there
    // once the patient has been created.
    const Json& scan = m["_prescription_scan"];
    ASSERT_TRUE(h.lastScan);
    EXPECT_EQ(scan["treatments"], h.lastScan->data["treatments"]);
    EXPECT_EQ(scan["treatments"][0]["count"], 6);
    // The image is carried as raw bytes inside the JSON value, so it can be compared directly with
    // the image on display.
    ASSERT_TRUE(scan["_scan_image_bytes"].is_binary());
    const auto& bin = scan["_scan_image_bytes"].get_binary();
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(bin.data()), qsizetype(bin.size())), h.vm->scanImage());
    EXPECT_EQ(h.toasts.shown,
              (std::vector<RecordedToast>{{u"info"_qs, u"Rezept gefunden für neuen Patienten — bitte Stammdaten prüfen"_qs}}));
    EXPECT_EQ(h.closed, 1);
}

TEST_F(AiScannerITest, APrescriptionOfAKnownPatientGoesToTheRightPage) {
    const auto anna = patient(1, u"Anna"_qs, u"Keller"_qs, QDate(1985, 4, 5));
    const Json data{{"first_name", "Anna"}, {"last_name", "Keller"}, {"birth_date", "1985-04-05"}, {"date", "03.03.2026"}};
    // The same person without a prescription date, and with the birth date in the other accepted
    // form.
    const Json undated{{"first_name", "Anna"}, {"last_name", "Keller"}, {"birth_date", "05.04.1985"}};
    // Builds a prescription of patient 1 that already has a scan image. That takes it out of the
    // ones waiting for a scan, so it can only be found through its date.
    auto scanned = [](qint64 id, std::optional<Timestamp> date) {
        auto p = prescription(id, 1, date);
        p.prescription.scanImagePath = u"scans/"_qs + QString::number(id) + u".jpg"_qs;
        return p;
    };
    auto billable = scanned(20, day(2026, 3, 3));
    // The flag makes the status billable without an invoice; number 22 below has the same date but
    // not the flag and opens itself instead.
    billable.prescription.manuallyBillable = true;
    // Each case brings its own lists and its own check of the route's arguments. In the billed
    // case invoice 90 is a draft and 91 belongs to prescription 99, so only 92 remains; its status
    // " Paid " counts after trimming and lowering the case.
    const struct {
        const char* label;
        Json scan;
        std::vector<PrescriptionWithDetails> prescriptions;
        std::vector<Invoice> invoices;
        QString toast;
        QString route;
        std::function<void(const Harness&)> check;
    } cases[] = {
        {"an undated waiting prescription takes a dated scan", data,
         {prescription(10, 1, std::nullopt), prescription(11, 2, std::nullopt)}, {},
         u"Bestehendes Rezept für Anna Keller gefunden"_qs, u"PrescriptionDetailRoute"_qs,
         [](const Harness& h) {
             const auto* a = h.args<PrescriptionDetailRouteArgs>();
             ASSERT_TRUE(a);
             // Number 11 is undated as well but belongs to patient 2, so it must not be chosen.
             EXPECT_EQ(a->prescriptionWithDetails->prescription.id, 10);
             // The scan is to be merged into a stored prescription; in the other cases that open a
             // prescription the flag stays false.
             EXPECT_TRUE(a->carryoverFromScan);
             EXPECT_EQ((*a->prefilledScanData)["date"], "03.03.2026");
             EXPECT_TRUE((*a->prefilledScanData)["_scan_image_bytes"].is_binary());
         }},
        {"nothing waiting and nothing of that day: a new prescription", data,
         {scanned(10, day(2026, 2, 2)), prescription(12, 1, day(2026, 3, 2))}, {},
         u"Neues Rezept für Anna Keller — bitte Daten prüfen"_qs, u"PrescriptionDetailRoute"_qs,
         [](const Harness& h) {
             const auto* a = h.args<PrescriptionDetailRouteArgs>();
             ASSERT_TRUE(a);
             // Number 10 already has a scan, and 12 is dated 2 March while the scan says 3 March.
             // Neither waits for this scan and neither is of its day.
             EXPECT_FALSE(a->prescriptionWithDetails);
             EXPECT_FALSE(a->carryoverFromScan);
             EXPECT_EQ(a->patient.patient.id, 1);
             EXPECT_EQ((*a->prefilledScanData)["first_name"], "Anna");
         }},
        {"a scan without date never goes to a dated prescription", undated, {prescription(12, 1, day(2026, 3, 3))}, {},
         u"Neues Rezept für Anna Keller — bitte Daten prüfen"_qs, u"PrescriptionDetailRoute"_qs,
         [](const Harness& h) { EXPECT_FALSE(h.args<PrescriptionDetailRouteArgs>()->prescriptionWithDetails); }},
        {"a billable prescription of that day opens the invoice editor", data, {billable}, {},
         u"Vorhandenes Rezept für Anna Keller gefunden"_qs, u"InvoiceEditorRoute"_qs,
         [](const Harness& h) { EXPECT_EQ(h.args<InvoiceEditorRouteArgs>()->prescriptionId, 20); }},
        {"a billed prescription of that day opens its issued or paid invoice", data, {scanned(21, day(2026, 3, 3))},
         {invoice(90, 21, u"draft"_qs), invoice(91, 99, u"paid"_qs), invoice(92, 21, u" Paid "_qs)},
         u"Vorhandenes Rezept für Anna Keller gefunden"_qs, u"InvoiceDetailRoute"_qs,
         [](const Harness& h) { EXPECT_EQ(h.args<InvoiceDetailRouteArgs>()->invoiceId, 92); }},
        {"an unbilled scanned prescription of that day opens itself without scan data", data,
         {scanned(22, day(2026, 3, 3))}, {},
         u"Vorhandenes Rezept für Anna Keller gefunden"_qs, u"PrescriptionDetailRoute"_qs,
         [](const Harness& h) {
             const auto* a = h.args<PrescriptionDetailRouteArgs>();
             EXPECT_EQ(a->prescriptionWithDetails->prescription.id, 22);
             // The prescription already has its scan, so the new data is not handed on to the
             // page.
             EXPECT_FALSE(a->prefilledScanData);
             EXPECT_FALSE(a->carryoverFromScan);
         }},
    };
    for (const auto& c : cases) {
        // A new harness per case keeps toasts, routes and the close count from adding up across
        // cases.
        Harness h({anna}, c.prescriptions, c.invoices);
        answer(h, "prescription", c.scan);
        h.capture(photo());
        EXPECT_EQ(h.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, c.toast}})) << c.label;
        EXPECT_EQ(h.closed, 1) << c.label;
        // Stops the test before opened[0] is read from an empty list.
        ASSERT_EQ(h.opened.size(), 1u) << c.label;
        EXPECT_EQ(h.opened[0].name, c.route) << c.label;
        c.check(h);
    }
}


}  // namespace
}  // namespace halvex
