/*
 * Checks how the on-device scan chooses between an image and its mirror, what it logs and how it
 * treats bytes that are no image. A scripted recogniser replaces the host's text recognition,
 * while the image code and the parser are the real ones. Each scan consumes the scripted answers
 * in order, and the recogniser keeps the images it received, so the tests can compare both the
 * number of attempts and the bytes of the returned image. The AI path is not exercised here.
 */
#include "data/services/prescription_scan/prescription_scan_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_client.h"
#include "data/services/prescription_scan/scan_image_utils.h"
#include "data/services/secure_storage/secure_storage.h"
#include "test_support/ocr_lines.h"
#include "test_support/png_images.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using test::await;

// One answer of the recognition: lines, "not available", a host error or another failure.
struct RecognitionAnswer {
    enum Kind { lines, unavailable, hostError, otherError } kind = unavailable;
    std::vector<QString> texts;
};

RecognitionAnswer linesOf(std::vector<QString> texts) { return {RecognitionAnswer::lines, std::move(texts)}; }

// A recognition that answers each call in turn and keeps the images it was given.
struct ScriptedRecognition : TextRecognitionService {
    // One entry per expected call. A surplus call makes at() throw, which the service treats as a
    // failed recognition; the test notices it by the count of images instead.
    std::vector<RecognitionAnswer> answers;
    QList<QByteArray> images;
    QCoro::Task<std::optional<OcrResult>> recognize(QByteArray image) override {
        // Stored before the answer is looked up, so that calls which throw or run past the script
        // are counted too.
        images << image;
        const RecognitionAnswer a = answers.at(size_t(images.size() - 1));
        if (a.kind == RecognitionAnswer::hostError)
            throw TextRecognitionException(u"ocr_failed"_qs, u"Die Texterkennung ist fehlgeschlagen."_qs);
        if (a.kind == RecognitionAnswer::otherError) throw std::runtime_error("codec");
        if (a.kind == RecognitionAnswer::unavailable) co_return std::nullopt;
        OcrResult result;
        // The last argument grows by 0.05 per line (0.1, 0.15, 0.2), which keeps the lines apart
        // and in order on the page.
        for (const QString& t : a.texts) result.lines.push_back(test::ocrLine(t, 0.1, 0.1 + 0.05 * double(result.lines.size())));
        co_return result;
    }
};

// Score 10: letters only, no keyword.
const std::vector<QString> kNoForm = {u"Guten Tag"_qs};
// Score 20: five keywords.
const std::vector<QString> kFewKeywords = {u"Heilmittel Rezept Diagnose Praxis Einheiten"_qs};
// Score 24, plausible: seven keywords and a diagnosis.
const std::vector<QString> kPrescription = {u"Heilmittel Rezept Krankenkasse Versicherten Praxis"_qs, u"Diagnose: Lumbalgie"_qs};

// The expected fields come from the real parser, fed with the same lines at the same positions as
// the scripted recogniser gives. The comparison therefore shows which attempt's fields were
// returned, not whether the parser's rules are right; the positions here and in recognize must
// stay equal.
Json fieldsOf(const std::vector<QString>& texts) {
    RecognitionAnswer a = linesOf(texts);
    OcrResult r;
    for (const QString& t : a.texts) r.lines.push_back(test::ocrLine(t, 0.1, 0.1 + 0.05 * double(r.lines.size())));
    return PrescriptionOcrParser().parse(r).fields;
}

// 3000 × 1000, left half red, right half blue.
QByteArray photo() {
    // Two plain colours make the orientation readable from one pixel: near the left edge red means
    // as taken, blue means mirrored. The width above 2000 forces the scan to shrink it.
    QImage image(3000, 1000, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width() / 2; ++x) image.setPixelColor(x, y, Qt::red);
    return test::encodePng(image);
}

// The member order matters: the client takes the storage, and the service keeps pointers to the
// client and the recogniser, so these are built before it and destroyed after it. The on-device
// scan sends nothing through the client.
struct ScanHarness {
    InMemorySecureStorage storage;
    BackendClient client{BackendConfig{u"http://127.0.0.1:9"_qs, u"key"_qs}, storage};
    ScriptedRecognition recognition;
    PrescriptionScanServiceImpl service{client, &recognition};
};

// Each case scripts the answers for one or two attempts and names the expected status, the image
// that must come back and the lines its fields must stem from. A single answer also states that no
// second attempt may happen.
TEST(PrescriptionScanService, RecognisesOnTheDeviceAndTriesTheMirrorImageOnlyForAnImplausibleParse) {
    enum Image { none, shrunk, mirror };
    struct Case {
        const char* name;
        std::vector<RecognitionAnswer> answers;
        PrescriptionScanStatus status;
        Image image;
        // None means that the outcome must carry no data at all, as for every status but
        // recognized.
        std::optional<std::vector<QString>> fieldsFrom;
    };
    const RecognitionAnswer unavailable{RecognitionAnswer::unavailable, {}};
    const RecognitionAnswer hostError{RecognitionAnswer::hostError, {}};
    const RecognitionAnswer otherError{RecognitionAnswer::otherError, {}};
    const std::vector<Case> cases = {
        {"plausible at once: never mirrored", {linesOf(kPrescription)}, PrescriptionScanStatus::recognized, shrunk, kPrescription},
        {"the mirror scores higher and is plausible", {linesOf(kNoForm), linesOf(kPrescription)}, PrescriptionScanStatus::recognized,
         mirror, kPrescription},
        {"the mirror scores higher but is implausible", {linesOf(kNoForm), linesOf(kFewKeywords)},
         PrescriptionScanStatus::ocrImplausible, shrunk, std::nullopt},
        {"no lines either way", {linesOf({}), linesOf({})}, PrescriptionScanStatus::ocrImplausible, shrunk, std::nullopt},
        {"recognition unavailable for both", {unavailable, unavailable}, PrescriptionScanStatus::ocrUnsupported, shrunk, std::nullopt},
        {"a host error on the first attempt", {hostError}, PrescriptionScanStatus::failed, shrunk, std::nullopt},
        {"another error on the first attempt", {otherError}, PrescriptionScanStatus::failed, shrunk, std::nullopt},
        {"an error on the mirror after an implausible parse", {linesOf(kNoForm), hostError}, PrescriptionScanStatus::ocrImplausible,
         shrunk, std::nullopt},
        {"an error on the mirror after an unavailable attempt", {unavailable, otherError}, PrescriptionScanStatus::ocrUnsupported,
         shrunk, std::nullopt},
        {"unavailable, then a plausible mirror", {unavailable, linesOf(kPrescription)}, PrescriptionScanStatus::recognized, mirror,
         kPrescription},
        {"unavailable, then an implausible mirror", {unavailable, linesOf(kNoForm)}, PrescriptionScanStatus::ocrImplausible, shrunk,
         std::nullopt},
    };
    const QByteArray input = photo();
    for (const Case& c : cases) {
        // A new harness per case, because the recogniser picks its answer by the number of images
        // it has already seen.
        ScanHarness h;
        h.recognition.answers = c.answers;
        const PrescriptionScanOutcome outcome = await(h.service.scanWithOcr(input));
        EXPECT_EQ(int(outcome.status), int(c.status)) << c.name;
        // Fails both when a needed mirror attempt is left out and when a needless one is made. It
        // is an ASSERT because the images are indexed below.
        ASSERT_EQ(size_t(h.recognition.images.size()), c.answers.size()) << c.name;
        // The first attempt sees the shrunk JPEG, the second its mirror image.
        QByteArray format;
        const QImage first = test::decodeImage(h.recognition.images[0], &format);
        EXPECT_EQ(format, "jpeg") << c.name;
        // The longer side goes from 3000 to 2000, and 1000 × 2000 / 3000 = 666.7 is rounded to
        // 667.
        EXPECT_EQ(first.size(), QSize(2000, 667)) << c.name;
        // JPEG is lossy, so a threshold is used instead of the exact colour.
        EXPECT_EQ(first.pixelColor(10, 10).red() > 200, true) << c.name;
        if (c.answers.size() > 1) {
            const QImage second = test::decodeImage(h.recognition.images[1]);
            EXPECT_EQ(second.size(), QSize(2000, 667)) << c.name;
            EXPECT_GT(second.pixelColor(10, 10).blue(), 200) << c.name;
        }
        // Compares bytes, not pixels: the outcome has to hold the very JPEG that the chosen
        // attempt was given, not a newly encoded one.
        EXPECT_EQ(outcome.image, h.recognition.images[c.image == mirror ? 1 : 0]) << c.name;
        ASSERT_EQ(outcome.data.has_value(), c.fieldsFrom.has_value()) << c.name;
        if (outcome.data) EXPECT_EQ(*outcome.data, fieldsOf(*c.fieldsFrom)) << c.name;
    }
}

// The whole log is compared with an exact list, so any extra line on this path fails the test,
// including one that would show recognised text. A new log line in the scan has to be added here.
TEST(PrescriptionScanService, LogsScoresAndCountsButNoTextOfThePage) {
    ScanHarness h;
    h.recognition.answers = {linesOf(kNoForm), linesOf(kPrescription)};
    DebugLogCapture log;
    const PrescriptionScanOutcome outcome = await(h.service.scanWithOcr(photo()));
    ASSERT_EQ(outcome.status, PrescriptionScanStatus::recognized);
    EXPECT_EQ(log.lines(), (QStringList{u"OCR: score 10, plausible false, keywords 0"_qs, u"OCR: score 24, plausible true, keywords 7"_qs,
                                        u"OCR: mirrored image wins (24 > 10)"_qs}));
    ScanHarness failing;
    failing.recognition.answers = {{RecognitionAnswer::hostError, {}}};
    log.clear();
    (void)await(failing.service.scanWithOcr(photo()));
    // One line only: after an error on the first attempt there is no mirror attempt that could log
    // a second one.
    EXPECT_EQ(log.lines(), QStringList{u"OCR failed: Die Texterkennung ist fehlgeschlagen."_qs});
}

// The scan stops at the decoding step, before the recogniser is asked, and returns the input since
// no shrunk copy exists.
TEST(PrescriptionScanService, BytesThatAreNoImageFailWithTheSameBytesAndAreNotRecognised) {
    ScanHarness h;
    DebugLogCapture log;
    const QByteArray bytes("kein Bild");
    const PrescriptionScanOutcome outcome = await(h.service.scanWithOcr(bytes));
    EXPECT_EQ(outcome.status, PrescriptionScanStatus::failed);
    EXPECT_EQ(outcome.image, bytes);
    EXPECT_FALSE(outcome.data);
    EXPECT_TRUE(h.recognition.images.isEmpty());
    EXPECT_TRUE(log.contains(u"OCR: image not decodable"_qs));
    // Without any text recognition the on-device scan is unsupported.
    PrescriptionScanServiceImpl bare{h.client};
    // The photo has to be decodable here, because shrinking comes before the recogniser is looked
    // at and would otherwise end in failed. Both attempts then come back without a result.
    EXPECT_EQ(await(bare.scanWithOcr(photo())).status, PrescriptionScanStatus::ocrUnsupported);
}

}  // namespace
}  // namespace halvex
