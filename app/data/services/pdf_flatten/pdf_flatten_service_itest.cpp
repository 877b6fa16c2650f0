#include "data/services/pdf_flatten/pdf_flatten_service.h"

#include "core/debug_log.h"
#include "stand_in.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Must equal the service's log line letter for letter, as the whole line is compared.
const QString kNoAnswer = u"⚠️ flatten_pdf: keine Antwort, Original wird hochgeladen"_qs;

class PdfFlattenServiceITest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        practice = new Practice(createPractice(u"Praxis Flach"_qs));
        device = new TestClient(signedIn(practice->adminEmail));
    }
    static void TearDownTestSuite() {
        // The client was signed in with the practice's account, so it goes before the practice.
        delete device;
        delete practice;
    }
    // A document of its own per case, so that each scripted answer matches only its own request.
    static QByteArray document(const char* name) { return QByteArray("%PDF-1.7 Formular ") + name; }
    // The same JSON the service sends for these bytes, so a scripted answer is tied to one
    // document.
    static Json matcherFor(const QByteArray& pdf) { return Json{{"pdf_base64", pdf.toBase64().toStdString()}}; }

    static inline Practice* practice = nullptr;
    static inline TestClient* device = nullptr;
};

TEST_F(PdfFlattenServiceITest, TheFlattenedDocumentOfTheAnswerIsTheResult) {
    PdfFlattenService service(**device);
    const QByteArray pdf = document("mit Feldern");
    const QByteArray flat = "%PDF-1.7 flach";
    scriptFunction("flatten_pdf", matcherFor(pdf), 200, Json{{"pdf_base64", flat.toBase64().toStdString()}});
    EXPECT_EQ(await(service.flatten(pdf)), flat);
    // The stand-in's own answer gives the document back as it came.
    EXPECT_EQ(await(service.flatten(pdf)), pdf);
}

TEST_F(PdfFlattenServiceITest, UnusableAnswersAndFailuresKeepTheOriginal) {
    struct Case {
        const char* name;
        int status;
        Json body;
        bool failure;  // the "fehlgeschlagen" line instead of "keine Antwort"
    };
    // The bodies with status 200 each stop at a different test in the service: an empty string, a
    // failed decoding, a missing key, an answer that is no object, and a value that is no string.
    // The last case fails as a call and takes the exception path.
    const std::vector<Case> cases = {
        {"empty text", 200, Json{{"pdf_base64", ""}}, false},
        {"not base64", 200, Json{{"pdf_base64", "%%% kein base64 %%%"}}, false},
        {"no entry", 200, Json{{"ok", true}}, false},
        {"not a map", 200, Json::array({"JVBERi0="}), false},
        {"no text", 200, Json{{"pdf_base64", 42}}, false},
        {"error status", 500, Json{{"error", "flatten_failed"}}, true},
    };
    PdfFlattenService service(**device);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray pdf = document(c.name);
        scriptFunction("flatten_pdf", matcherFor(pdf), c.status, c.body);
        // Opened anew for each case, so the lines compared below belong to that case alone.
        DebugLogCapture log;
        EXPECT_EQ(await(service.flatten(pdf)), pdf);
        if (c.failure) {
            ASSERT_EQ(log.lines().size(), 1);
            // Only the start is compared, because the rest of the line is the text made from the
            // backend's error.
            EXPECT_TRUE(log.lines()[0].startsWith(u"⚠️ flatten_pdf fehlgeschlagen: "_qs)) << log.lines()[0].toStdString();
        } else {
            EXPECT_EQ(log.lines(), QStringList{kNoAnswer});
        }
    }
    // No connection at all.
    (*device)->setSendInterceptor([](const HttpRequest&) -> QCoro::Task<void> {
        // The throw comes first, but the co_return after it is what makes the lambda a coroutine,
        // so the exception arrives through the awaited task.
        throw BackendException::network(u"keine Verbindung"_qs);
        co_return;
    });
    // The interceptor sits on the client shared by the suite and is therefore removed right after
    // the call.
    DebugLogCapture log;
    EXPECT_EQ(await(service.flatten(document("offline"))), document("offline"));
    (*device)->setSendInterceptor({});
    // Here the message is the test's own, so the whole line can be compared.
    EXPECT_EQ(log.lines(), QStringList{u"⚠️ flatten_pdf fehlgeschlagen: keine Verbindung"_qs});
}

}  // namespace
}  // namespace halvex
