#include "text_recognition_channel.h"

#include <QCoreApplication>
#include <QObject>
#include <QThreadPool>

namespace halvex::host {

namespace {

constexpr int kQuitWaitMs = 2000;

// The recognitions' worker threads, for the life of the process: a thread keeps its engine between calls
// (readying one costs more than a small page's recognition). When the application ends, idle threads end
// with it and release their engines while the library is still whole; a recognition still running after
// a short wait ends with the process.
QThreadPool& recognitionPool() {
    static QThreadPool* const pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(2);
        qAddPostRoutine([] { recognitionPool().waitForDone(kQuitWaitMs); });
        return p;
    }();
    return *pool;
}

}  // namespace

std::optional<RecognizeArguments> readRecognizeArguments(const QVariant& arguments) {
    const std::optional<QByteArray> image = args::bytes(arguments, u"image"_qs);
    if (!image || image->isEmpty()) return std::nullopt;
    RecognizeArguments out{*image, {}};
    if (const auto list = args::list(arguments, u"languages"_qs)) {
        for (const QVariant& e : *list)
            if (e.typeId() == QMetaType::QString) out.languages << e.toString();
    } else if (const auto texts = args::textList(arguments, u"languages"_qs)) {
        out.languages = *texts;
    }
    if (out.languages.isEmpty()) out.languages << u"de-DE"_qs;
    return out;
}

std::unique_ptr<MethodChannel> textRecognitionChannel(std::shared_ptr<TextRecognizer> recognizer) {
    auto channel = std::make_unique<MethodChannel>(kTextRecognitionChannel);
    // Lives on this thread: the answers are queued calls to it. It goes once the channel and its last
    // worker have let it go.
    std::shared_ptr<QObject> answers(new QObject, [](QObject* o) { o->deleteLater(); });
    channel->setMethod(u"recognize"_qs, [recognizer, answers](const MethodCall& call, std::shared_ptr<MethodResult> result) {
        std::optional<RecognizeArguments> arguments = readRecognizeArguments(call.arguments);
        if (!arguments) return result->error(u"invalid_image"_qs, u"Es wurde kein Bild uebergeben."_qs);
        recognitionPool().start([recognizer, answers, arguments = std::move(*arguments), result = std::move(result)]() mutable {
            RecognitionOutcome outcome = recognizeText(*recognizer, arguments.image, arguments.languages);
            // The worker keeps no reference to the result: only the GUI thread answers and releases it.
            QMetaObject::invokeMethod(
                answers.get(),
                [result = std::move(result), outcome = std::move(outcome)] {
                    if (!outcome.code.isEmpty())
                        result->error(outcome.code, outcome.message);
                    else
                        result->success(buildResultMap(outcome.lines));
                },
                Qt::QueuedConnection);
        });
    });
    return channel;
}

}  // namespace halvex::host
