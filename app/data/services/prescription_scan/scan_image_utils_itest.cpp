#include "data/services/prescription_scan/scan_document_helper.h"
#include "data/services/prescription_scan/scan_image_utils.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/png_images.h"
#include "test_support/test_util.h"

#include <QBuffer>
#include <QImageReader>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Gives a null image when the bytes do not decode, so a wrong body shows up as a failed size
// comparison.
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
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w / 2; ++x) image.setPixelColor(x, y, Qt::red);
    return encodePng(image);
}

// The practice's own office id filters the call log, which keeps calls made for other offices out
// of the counts.
class ScanImageITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Bildprüfung"_qs));
        admin = new TestClient(signedIn(practice->adminEmail));
    }
    // Runs in reverse order of creation: the client, signed in as the practice's admin, goes
    // first.
    static void TearDownTestSuite() {
        delete admin;
        delete practice;
    }
    static int calls(const char* function) {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.function_call_log WHERE name = '%1' AND office_id = %2"_qs.arg(
                QString::fromLatin1(function)).arg(practice->officeId))
            .toInt();
    }
    // The image of the last call's body, decoded.
    static QImage sentImage(const char* function) {
        // The highest id is the newest call, so this has to be read before the same function is
        // called again.
        const QString base64 = StandIn::instance().psql(
            u"SELECT request->>'image_base64' FROM stand_in.function_call_log WHERE name = '%1' AND office_id = %2 "
            u"ORDER BY id DESC LIMIT 1"_qs.arg(QString::fromLatin1(function)).arg(practice->officeId));
        return decode(QByteArray::fromBase64(base64.trimmed().toLatin1()));
    }
    // Looks for a part of a line, so that a name is found wherever in a message it might appear.
    static bool logged(const DebugLogCapture& log, const QString& text) {
        for (const QString& l : log.lines())
            if (l.contains(text)) return true;
        return false;
    }

    static inline Practice* practice = nullptr;
    static inline TestClient* admin = nullptr;
};

TEST_F(ScanImageITest, TheMirrorCheckFlipsTheFullImageOnlyWhenTheBackendSaysItIsMirrored) {
    const QByteArray photo = halvesPng(2000, 1000);
    const auto check = [&](const QByteArray& image) { return await(ScanOrientationHelper::correctMirroring(admin->client.get(), image)); };

    scriptFunction("gemini_detect_mirror", Json::object(), 200, Json{{"mirrored", true}});
    MirrorCorrection c = check(photo);
    EXPECT_TRUE(c.changed);
    const QImage flipped = decode(c.image);
    EXPECT_EQ(flipped.size(), QSize(2000, 1000));  // the full image, not the test copy
    // This point lies in the left half, which is red in the input; blue proves the flip.
    EXPECT_GT(flipped.pixelColor(100, 500).blue(), 200);
    // The backend saw a copy of at most 800 pixels.
    EXPECT_EQ(sentImage("gemini_detect_mirror").size(), QSize(800, 400));

    struct Case {
        const char* name;
        int status;
        Json body;
    };
    // Only a JSON true inside an object may cause a flip. The refusal carries a person's name in
    // its detail, to show that status and code are logged but the body is not.
    const std::vector<Case> unchanged = {
        {"not mirrored", 200, Json{{"mirrored", false}}},
        {"a text instead of a boolean", 200, Json{{"mirrored", "true"}}},
        {"no object", 200, Json::array({true})},
        {"a refusal", 500, Json{{"error", "provider_failed"}, {"detail", "Lea Brandt"}}},
    };
    for (const Case& u : unchanged) {
        DebugLogCapture log;
        scriptFunction("gemini_detect_mirror", Json::object(), u.status, u.body);
        c = check(photo);
        EXPECT_FALSE(c.changed) << u.name;
        // Equal bytes mean that the input came back as the PNG it was and was not encoded again.
        EXPECT_EQ(c.image, photo) << u.name;
        EXPECT_FALSE(logged(log, u"Lea"_qs)) << u.name;
        if (u.status != 200) EXPECT_TRUE(log.contains(u"gemini_detect_mirror failed: 500 provider_failed"_qs)) << u.name;
    }

    // Bytes that are no image: unchanged, no call.
    const int before = calls("gemini_detect_mirror");
    DebugLogCapture log;
    c = check(QByteArray("kein Bild"));
    EXPECT_FALSE(c.changed);
    EXPECT_EQ(c.image, QByteArray("kein Bild"));
    EXPECT_TRUE(logged(log, u"correctMirroring failed; using original bytes"_qs));
    // The small copy cannot be made from these bytes, so the check ends before the backend is
    // asked.
    EXPECT_EQ(calls("gemini_detect_mirror"), before);
    // A missing client is allowed and leaves the image unchanged.
    EXPECT_FALSE(await(ScanOrientationHelper::correctMirroring(nullptr, photo)).changed);
}

TEST_F(ScanImageITest, TheDocumentScanNamesTheKindAndGivesTheFields) {
    ScanDocumentHelper helper(admin->client.get());
    // Twice the limit of 1600 on the longer side, so the backend must receive 1600 × 1200.
    const QByteArray photo = solidPng({3200, 2400}, Qt::white);
    // Scripts the next answer and then scans the same photo, so that the cases differ by the
    // answer alone.
    const auto scan = [&](int status, const Json& body) {
        scriptFunction("gemini_scan", Json{{"type", "document"}}, status, body);
        return await(helper.scan(photo));
    };

    std::optional<ScanDocumentResult> r = scan(200, Json{{"data", {{"type", "prescription"}, {"diagnosis", "Lumbalgie"}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, u"prescription"_qs);
    EXPECT_TRUE(r->isPrescription());
    EXPECT_FALSE(r->isIdOrDocument());
    // The type is read out but also stays among the fields.
    EXPECT_EQ(r->data, (Json{{"type", "prescription"}, {"diagnosis", "Lumbalgie"}}));
    EXPECT_EQ(sentImage("gemini_scan").size(), QSize(1600, 1200));

    r = scan(200, Json{{"data", {{"type", "id_or_document"}, {"first_name", "Lea"}}}});
    ASSERT_TRUE(r);
    EXPECT_TRUE(r->isIdOrDocument());
    EXPECT_FALSE(r->isPrescription());

    // An answer without a type keeps its fields and is of neither known kind; an explicit null
    // below is treated alike.
    r = scan(200, Json{{"data", {{"first_name", "Lea"}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, u"unknown"_qs);
    EXPECT_FALSE(r->isIdOrDocument());
    r = scan(200, Json{{"data", {{"type", nullptr}}}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->type, u"unknown"_qs);

    // Data has to be an object: an array is refused, and so is an answer whose fields sit under
    // another member.
    EXPECT_FALSE(scan(200, Json{{"data", Json::array({1, 2})}}));
    EXPECT_FALSE(scan(200, Json{{"result", {{"type", "prescription"}}}}));
    {
        DebugLogCapture log;
        // A number as type throws while the answer is being read, which ends as none with a log
        // line and not as an exception.
        EXPECT_FALSE(scan(200, Json{{"data", {{"type", 5}}}}));
        EXPECT_TRUE(logged(log, u"Error invoking gemini_scan"_qs));
    }
    {
        DebugLogCapture log;
        // The message stands for personal data in a refusal; only the status and the error code
        // may reach the log.
        EXPECT_FALSE(scan(400, Json{{"error", "bad_image"}, {"message", "Lea Brandt, geb. 1980"}}));
        EXPECT_TRUE(log.contains(u"gemini_scan failed: 400 bad_image"_qs));
        EXPECT_FALSE(logged(log, u"Lea"_qs));
    }

    // Bytes that are no image end the call with the codec's error, before any call.
    const int before = calls("gemini_scan");
    // Unlike the mirror check, which swallows this error, the document scan passes it on to its
    // caller.
    EXPECT_THROW((void)await(helper.scan(QByteArray("kein Bild"))), ImageDecodeError);
    EXPECT_EQ(calls("gemini_scan"), before);
}

}  // namespace
}  // namespace halvex
