// The signature check against the stand-in: the verdict of "verify_signature" for the image laid on
// white, and `unknown` for every answer that is not one of the three verdicts.
#include "data/services/signature/signature_verification_service.h"

#include "core/debug_log.h"
#include "data/services/backend/backend_exception.h"
#include "stand_in.h"
#include "test_support/png_images.h"
#include "test_support/test_util.h"

#include <QPainter>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// A transparent stroke layer of its own per case, so that each scripted answer matches only its request.
QByteArray strokeLayer(int seed) {
    // The seed changes the width, so seed 1 gives 241 pixels and seed 8 gives 248. The encoded
    // images therefore differ, and with them the request bodies.
    QImage image(QSize(240 + seed, 80), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    // The pen is not fully opaque: black at alpha 222 over white comes out as a grey of about 33,
    // so the flattening really has to blend.
    p.setPen(QPen(QColor(0, 0, 0, 222), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawLine(10, 60, 100 + seed, 20);
    p.end();
    return encodePng(image);
}

// Builds the expected body with the same flattening that `verify` uses. The match relies on equal
// input giving equal PNG bytes, and it says nothing about whether the flattened pixels are right.
Json matcherFor(const QByteArray& layer) {
    return Json{{"image_base64", await(SignatureVerificationService::flattenOnWhite(layer)).toBase64().toStdString()}};
}

// Practice and signed-in client are created once and shared by the tests of the suite, so a test
// that changes the client has to undo it, as the interceptor test does.
class SignatureVerificationITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Unterschrift"_qs));
        device = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        delete device;
        delete practice;
    }
    static inline Practice* practice = nullptr;
    static inline TestClient* device = nullptr;
};

TEST_F(SignatureVerificationITest, TheVerdictOfTheAnswerForTheImageOnWhite) {
    struct Case {
        const char* name;
        int status;
        Json body;
        SignatureVerdict expected;
    };
    // The "empty" row also shows that extra fields are ignored. The last row fails on its status,
    // before its body is looked at.
    const std::vector<Case> cases = {
        {"signature", 200, Json{{"verdict", "signature"}}, SignatureVerdict::signature},
        {"scribble", 200, Json{{"verdict", "scribble"}}, SignatureVerdict::scribble},
        {"empty", 200, Json{{"verdict", "empty"}, {"confidence", 0.9}}, SignatureVerdict::empty},
        {"other letter case", 200, Json{{"verdict", "Signature"}}, SignatureVerdict::unknown},
        {"unknown text", 200, Json{{"verdict", "drawing"}}, SignatureVerdict::unknown},
        {"no text", 200, Json{{"verdict", 1}}, SignatureVerdict::unknown},
        {"not a map", 200, Json::array({"signature"}), SignatureVerdict::unknown},
        {"error status", 500, Json{{"error", "verify_failed"}}, SignatureVerdict::unknown},
    };
    SignatureVerificationService service(**device);
    int seed = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray layer = strokeLayer(++seed);
        // The answer has to be scripted before `verify` sends its request. The fresh layer keeps
        // an earlier row's answer from matching.
        scriptFunction("verify_signature", matcherFor(layer), c.status, c.body);
        EXPECT_EQ(await(service.verify(layer)), c.expected);
    }
}

// Covers two ways to get no answer: a request for which no reply was scripted, and one stopped
// before it is sent. Both must give `unknown` and exactly one log line.
TEST_F(SignatureVerificationITest, NotConfiguredOrUnreachableIsUnknown) {
    SignatureVerificationService service(**device);
    {
        DebugLogCapture log;
        EXPECT_EQ(await(service.verify(strokeLayer(50))), SignatureVerdict::unknown);
        ASSERT_EQ(log.lines().size(), 1);
        // Only the prefix is compared here, as the rest depends on how the request failed; the
        // second part knows its message and compares the whole line.
        EXPECT_TRUE(log.lines()[0].startsWith(u"⚠️ Unterschrift-Prüfung fehlgeschlagen: "_qs));
    }
    (*device)->setSendInterceptor([](const HttpRequest&) -> QCoro::Task<void> {
        // The `co_return` after the throw is never reached, but it makes the lambda a coroutine,
        // so the exception is kept in the task and surfaces where that is awaited.
        throw BackendException::network(u"keine Verbindung"_qs);
        co_return;
    });
    DebugLogCapture log;
    EXPECT_EQ(await(service.verify(strokeLayer(51))), SignatureVerdict::unknown);
    (*device)->setSendInterceptor({});
    EXPECT_EQ(log.lines(), QStringList{u"⚠️ Unterschrift-Prüfung fehlgeschlagen: keine Verbindung"_qs});
}

}  // namespace
}  // namespace halvex
