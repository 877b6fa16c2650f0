// One prescription page read over the text-recognition channel, from the call to the answer on the GUI
// thread, against Tesseract alone on the same decoded page: all above Tesseract's own work is our decoding,
// scaling, hand-over and packing.
#include "channel_frame.h"
#include "offscreen_frames.h"
#include "platform/linux/tesseract_text_recognizer.h"
#include "recognition_test_pages.h"
#include "text_recognition_channel.h"

#include "test_support/test_util.h"

#include <QElapsedTimer>

#include <benchmark/benchmark.h>
#include <tesseract/baseapi.h>

#include <memory>

namespace halvex::bench {
namespace {

constexpr int kRuns = 5;

void BM_TextRecognitionOfAPrescriptionPage(benchmark::State& state) {
    // The page as the scan service sends it: 2000 × 1414 pixels, JPEG of quality 90.
    const QByteArray page = host::test::jpeg(host::test::drawPage(QSize(2000, 1414), host::test::twoColumnPage()), 90);
    const QVariantMap arguments{{u"image"_qs, page}, {u"languages"_qs, QVariantList{u"de-DE"_qs, u"en-US"_qs}}};
    host::ChannelRegistry registry;
    host::registerNativeChannels(registry);
    const auto viaChannel = [&] {
        QElapsedTimer t;
        t.start();
        const MethodAnswer a = test::await(registry.invokeMethod(host::kTextRecognitionChannel, u"recognize"_qs, arguments));
        const double ms = double(t.nsecsElapsed()) / 1e6;
        if (a.kind != MethodAnswer::Kind::Success) state.SkipWithError("the channel did not read the page");
        return ms;
    };

    // Tesseract alone, readied once, with the same thread setting as the channel's workers.
    const QImage grey = *host::decodeForRecognition(page);
    host::adjustOpenMpThreadsToLoad();
    tesseract::TessBaseAPI api;
    if (api.Init(nullptr, "deu+eng") != 0) {
        state.SkipWithError("no German and English data for Tesseract");
        return;
    }
    int words = 0;
    const auto alone = [&] {
        QElapsedTimer t;
        t.start();
        api.SetImage(grey.constBits(), grey.width(), grey.height(), 1, int(grey.bytesPerLine()));
        api.Recognize(nullptr);
        std::unique_ptr<tesseract::ResultIterator> it(api.GetIterator());
        words = 0;
        if (it) do {
                int l, t, r, b;
                std::unique_ptr<char[]> text(it->GetUTF8Text(tesseract::RIL_WORD));
                if (text && it->BoundingBox(tesseract::RIL_WORD, &l, &t, &r, &b)) ++words;
            } while (it->Next(tesseract::RIL_WORD));
        api.Clear();
        return double(t.nsecsElapsed()) / 1e6;
    };

    // The first call readies the channel's worker (its engine and the library); measured are the calls after.
    viaChannel();
    alone();
    for (auto _ : state) {
        std::vector<double> channel, tesseract;
        for (int i = 0; i < kRuns; ++i) {
            channel.push_back(viaChannel());
            tesseract.push_back(alone());
        }
        state.counters["channel_ms"] = median(channel);
        state.counters["tesseract_ms"] = median(tesseract);
        state.counters["ratio"] = median(channel) / median(tesseract);
        state.counters["words"] = words;
    }
}
BENCHMARK(BM_TextRecognitionOfAPrescriptionPage)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace halvex::bench
