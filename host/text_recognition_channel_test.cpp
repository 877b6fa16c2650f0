/*
 * Runs the recognition channel end to end with the real Tesseract engine: pages are drawn, packed
 * as JPEG, sent through the channel and compared with the text that was drawn. Most tests go
 * through Host, either by the raw channel call, which shows codes and messages, or by the
 * application's client, which shows what the program gets. The thread test instead builds its own
 * channel around a watched engine. Answers come back through the event loop of the thread that
 * created the channel, so a test has to wait for them there.
 */
#include "channel_frame.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "recognition_test_pages.h"
#include "text_recognition_channel.h"

#include "data/services/text_recognition/text_recognition_service.h"
#include "test_support/test_util.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace halvex::host {
namespace {

using halvex::test::await;

// The real channel over the real Tesseract, called the way the application calls it.
struct Host {
    // Declared before client, which is given its address: members are built in this order and
    // destroyed in reverse.
    ChannelRegistry registry;
    TextRecognitionServiceImpl client{&registry};
    Host() { registerNativeChannels(registry); }

    MethodAnswer call(const QString& method, const QVariant& arguments) {
        return await(registry.invokeMethod(kTextRecognitionChannel, method, arguments));
    }
    // Gives the texts alone. A missing result marks the test as failed and yields an empty list,
    // so the caller's comparison still runs.
    std::vector<QString> read(const QByteArray& image) {
        const std::optional<OcrResult> result = await(client.recognize(image));
        EXPECT_TRUE(result.has_value());
        std::vector<QString> out;
        if (result)
            for (const OcrLine& l : result->lines) out.push_back(l.text);
        return out;
    }
};

// Below kMaxRecognitionEdge on both edges, so this page reaches the engine unscaled.
const QSize kPrescriptionPage(2000, 1414);

TEST(TextRecognitionChannel, ReadsAGermanPageInTwoColumnsInReadingOrder) {
    Host host;
    const QByteArray page = test::jpeg(test::drawPage(kPrescriptionPage, test::twoColumnPage()));
    const std::optional<OcrResult> result = await(host.client.recognize(page));
    ASSERT_TRUE(result);
    std::vector<QString> read;
    for (const OcrLine& l : result->lines) read.push_back(l.text);
    EXPECT_EQ(read, test::twoColumnReadingOrder());
    // Boxes are fractions of the page: the first line stands at the left, the second in the right column.
    ASSERT_GE(result->lines.size(), 2u);
    // The expected values are the corners given to the first two entries of twoColumnPage. The
    // tolerance is needed because the engine's boxes fit the ink, while the drawn position is the
    // corner of the text's box.
    EXPECT_NEAR(result->lines[0].left, 0.06, 0.01);
    EXPECT_NEAR(result->lines[0].top, 0.1, 0.02);
    EXPECT_NEAR(result->lines[1].left, 0.56, 0.01);
    for (const OcrLine& l : result->lines) {
        // Width and height are fractions of different edges, so the height is converted first:
        // 0.03 of 1414 pixels is about 0.021 of 2000. Each line must then be wider than it is
        // tall, which a box with swapped axes would fail.
        EXPECT_GT(l.width, l.height * kPrescriptionPage.height() / kPrescriptionPage.width());
        EXPECT_LE(l.left + l.width, 1.0);
        EXPECT_LE(l.top + l.height, 1.0);
        // The null confidence of the result map arrives at the client as no value.
        EXPECT_FALSE(l.confidence.has_value());
    }
}

TEST(TextRecognitionChannel, ReadsATaggedTurnedPhotoUprightWithBoxesOfTheUprightPage) {
    Host host;
    const std::vector<test::PageLine> lines = {{u"Verordnung für Physiotherapie"_qs, 0.08, 0.1},
                                               {u"Größe und Gewicht prüfen"_qs, 0.08, 0.5}};
    // An upright page of 1414 × 2000 is stored as 2000 × 1414. There the lines would start near
    // the bottom edge and run upwards, so the positions checked below fit only boxes measured
    // after turning.
    const QImage upright = test::drawPage(QSize(1414, 2000), lines, 0.025);
    // Stored turned anticlockwise; its tag says to turn it clockwise for viewing.
    const QByteArray photo = test::withOrientationTag(test::jpeg(upright.transformed(QTransform().rotate(-90))), 6);
    const std::optional<OcrResult> result = await(host.client.recognize(photo));
    ASSERT_TRUE(result);
    ASSERT_EQ(result->lines.size(), 2u);
    EXPECT_EQ(result->lines[0].text, lines[0].text);
    EXPECT_EQ(result->lines[1].text, lines[1].text);
    EXPECT_NEAR(result->lines[0].left, 0.08, 0.01);
    EXPECT_NEAR(result->lines[1].top, 0.5, 0.02);
}

TEST(TextRecognitionChannel, ReadsAPageAboveTheLargestEdgeScaledDown) {
    Host host;
    const std::vector<test::PageLine> lines = {{u"Überweisung an die Praxis"_qs, 0.1, 0.2}, {u"Rückenschmerzen seit März"_qs, 0.1, 0.6}};
    // Gives 5596 × 3956 pixels, which decoding shrinks by a factor of about 0.73 to a width of
    // 4096. The texts must survive that; the scaled size itself is not checked here.
    const QSize large(kMaxRecognitionEdge + 1500, (kMaxRecognitionEdge + 1500) * 707 / 1000);
    EXPECT_EQ(host.read(test::jpeg(test::drawPage(large, lines, 0.04))),
              (std::vector<QString>{lines[0].text, lines[1].text}));
}

TEST(TextRecognitionChannel, RecognisesOnAWorkerAndAnswersOnTheGuiThread) {
    // The real engine, watched for the thread it runs on.
    struct Watched : TextRecognizer {
        TesseractTextRecognizer real;
        // Atomic because the worker writes it and the test's thread reads it.
        std::atomic<QThread*> thread = nullptr;
        bool useLanguages(const QStringList& tags) override {
            // Noted here since recognizeText calls useLanguages first, in the same run on the same
            // thread as recognize.
            thread = QThread::currentThread();
            return real.useLanguages(tags);
        }
        std::vector<EngineLine> recognize(const QImage& image) override { return real.recognize(image); }
    };
    auto engine = std::make_shared<Watched>();
    const std::unique_ptr<MethodChannel> channel = textRecognitionChannel(engine);
    QThread* answeredOn = nullptr;
    // Stays empty if the time limit ends the loop, which tells a missing answer from an error
    // answer.
    std::optional<MethodAnswer> answer;
    QEventLoop loop;
    // Runs when the result is answered. It records the thread and ends the loop that the test
    // waits in.
    auto result = std::make_shared<MethodResult>([&](MethodAnswer a) {
        answeredOn = QThread::currentThread();
        answer = std::move(a);
        loop.quit();
    });
    const QByteArray page = test::jpeg(test::drawPage(QSize(800, 400), {{u"Hallo Welt"_qs, 0.1, 0.4}}, 0.08));
    // Goes straight to the channel, without a registry. Even a worker that finishes at once cannot
    // have answered by the next line: its answer is a queued call, delivered when loop.exec()
    // runs.
    channel->dispatch({u"recognize"_qs, QVariantMap{{u"image"_qs, page}}}, result);
    EXPECT_FALSE(result->answered());  // the handler returned before any work was done
    // Drops the test's own reference, so the result lives on just through the handler's task and
    // the queued answer.
    result.reset();
    // Ends the wait after 60 seconds, so a lost answer fails the ASSERT below and does not hang
    // the test run.
    QTimer::singleShot(60000, &loop, &QEventLoop::quit);
    loop.exec();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answeredOn, QCoreApplication::instance()->thread());
    EXPECT_NE(engine->thread.load(), QCoreApplication::instance()->thread());
    ASSERT_EQ(answer->kind, MethodAnswer::Kind::Success);
    const QVariantList lines = answer->value.toMap().value(u"lines"_qs).toList();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_EQ(lines[0].toMap().value(u"text"_qs).toString(), u"Hallo Welt"_qs);
}

TEST(TextRecognitionChannel, AnswersRefusalsAndOtherMethodsAsTheProtocolSays) {
    Host host;
    const auto noImage = u"Es wurde kein Bild uebergeben."_qs;
    struct Case {
        const char* name;
        QString method;
        QVariant arguments;
        MethodAnswer::Kind kind;
        QString code, message;
    };
    // The first three refusals come from reading the arguments, before a worker is involved. Bytes
    // that are no image pass that check and fail in decoding: the same code, another message.
    // Method names are compared with their letter case, so "Recognize" is unknown.
    const std::vector<Case> cases = {
        {"null", u"recognize"_qs, QVariant(), MethodAnswer::Kind::Error, u"invalid_image"_qs, noImage},
        {"image as text", u"recognize"_qs, QVariantMap{{u"image"_qs, u"Bild"_qs}}, MethodAnswer::Kind::Error, u"invalid_image"_qs, noImage},
        {"empty image", u"recognize"_qs, QVariantMap{{u"image"_qs, QByteArray()}}, MethodAnswer::Kind::Error, u"invalid_image"_qs, noImage},
        {"no image in the bytes", u"recognize"_qs, QVariantMap{{u"image"_qs, QByteArray("kein Bild")}}, MethodAnswer::Kind::Error,
         u"invalid_image"_qs, u"Das Bild konnte nicht gelesen werden."_qs},
        {"letter case", u"Recognize"_qs, QVariantMap{}, MethodAnswer::Kind::NotImplemented, {}, {}},
        {"another method", u"scan"_qs, QVariantMap{}, MethodAnswer::Kind::NotImplemented, {}, {}},
    };
    for (const Case& c : cases) {
        const MethodAnswer a = host.call(c.method, c.arguments);
        // Compared as int so that a mismatch is printed as plain numbers.
        EXPECT_EQ(int(a.kind), int(c.kind)) << c.name;
        EXPECT_EQ(a.code, c.code) << c.name;
        EXPECT_EQ(a.message, c.message) << c.name;
    }
    // The client: the host's message, trimmed.
    try {
        (void)await(host.client.recognize(QByteArray("kein Bild")));
        // Reached when the client returns normally where it should throw.
        ADD_FAILURE() << "no exception";
    } catch (const TextRecognitionException& e) {
        EXPECT_EQ(e.message, u"Das Bild konnte nicht gelesen werden."_qs);
        EXPECT_EQ(e.code, u"invalid_image"_qs);
    }
    // A blank page: success without lines.
    QImage white(600, 400, QImage::Format_RGB32);
    // A new QImage has undefined pixels, so the page must be filled to be blank.
    white.fill(Qt::white);
    const MethodAnswer blank = host.call(u"recognize"_qs, QVariantMap{{u"image"_qs, test::jpeg(white)}});
    ASSERT_EQ(blank.kind, MethodAnswer::Kind::Success);
    EXPECT_EQ(blank.value.toMap().value(u"lines"_qs).toList().size(), 0);
    // A host without the channel: recognition is not available.
    ChannelRegistry bare;
    EXPECT_FALSE(await(TextRecognitionServiceImpl(&bare).recognize(test::jpeg(white))).has_value());
}

TEST(TextRecognitionChannel, WithoutGermanDataRecognitionIsUnavailable) {
    QTemporaryDir empty;
    // A null array stands for an unset variable. It is kept so that the end of the test can remove
    // the variable again instead of setting it to an empty text.
    const QByteArray before = qgetenv("TESSDATA_PREFIX");
    // Tesseract looks for its language data in this directory, and an empty one offers no
    // language. The setting holds for the whole process, so it stays until both calls are answered
    // and is then put back for the tests that follow.
    qputenv("TESSDATA_PREFIX", empty.path().toUtf8());
    Host host;
    const QByteArray page = test::jpeg(test::drawPage(QSize(800, 400), {{u"Hallo"_qs, 0.1, 0.4}}, 0.08));
    const MethodAnswer a = host.call(u"recognize"_qs, QVariantMap{{u"image"_qs, page}});
    // The same request through the client: this error code becomes an empty result, whereas
    // "invalid_image" in the test above is thrown as an exception.
    const std::optional<OcrResult> viaClient = await(host.client.recognize(page));
    if (before.isNull())
        qunsetenv("TESSDATA_PREFIX");
    else
        qputenv("TESSDATA_PREFIX", before);
    EXPECT_EQ(a.kind, MethodAnswer::Kind::Error);
    EXPECT_EQ(a.code, u"ocr_unavailable"_qs);
    EXPECT_EQ(a.message, u"Auf diesem System ist keine deutsche Texterkennung installiert."_qs);
    // The application hears "not available", not a failed read.
    EXPECT_FALSE(viaClient.has_value());
}

}  // namespace
}  // namespace halvex::host
