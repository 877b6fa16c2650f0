// Frame time of the catchment map after a 50-pixel pan at zoom 7 (all of Germany in view) with the heat
// of 8,000 patients in 2,500 places and the labels of every place of 5,000 inhabitants or more, against
// the same frame with the state outlines and the practice marker only; both rendered by the helper
// program catchment_map_frames (a GUI application of its own).
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

// The median frame time of 20 frames the helper prints, or -1.
double frameMs(const char* mode) {
    QProcess p;
    p.start(QStringLiteral(HALVEX_CATCHMENT_MAP_FRAMES_PATH), {QString::fromLatin1(mode), QStringLiteral("20")});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("frame_ms ")) return line.mid(9).toDouble();
    return -1;
}

void BM_CatchmentMapPanFrame(benchmark::State& state) {
    double outlines = 0, full = 0;
    for (auto _ : state) {
        // Each side three times, alternately, and its fastest run: a slow spell of the machine then
        // falls on neither side alone.
        for (int run = 0; run < 3; ++run) {
            const double o = frameMs("outlines"), f = frameMs("full");
            if (o <= 0 || f <= 0) {
                outlines = full = -1;
                break;
            }
            outlines = run == 0 ? o : std::min(outlines, o);
            full = run == 0 ? f : std::min(full, f);
        }
    }
    if (outlines <= 0 || full <= 0) {
        state.SkipWithError("the frame helper failed");
        return;
    }
    state.counters["outlines_ms"] = outlines;
    state.counters["full_ms"] = full;
    state.counters["ratio"] = full / outlines;
}
BENCHMARK(BM_CatchmentMapPanFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
