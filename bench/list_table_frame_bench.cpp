// Frame time of a list table card with 2,000 rows scrolled through offscreen, against the same card
// empty; both rendered by the helper program list_table_frames (a GUI application of its own).
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

// The median frame time the helper prints, or -1.
double frameMs(int rows, int frames) {
    QProcess p;
    p.start(QStringLiteral(HALVEX_LIST_TABLE_FRAMES_PATH), {QString::number(rows), QString::number(frames)});
    if (!p.waitForFinished(300000) || p.exitCode() != 0) return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith("frame_ms ")) return line.mid(9).toDouble();
    return -1;
}

void BM_ListTableFrame(benchmark::State& state) {
    double empty = 0, full = 0;
    for (auto _ : state) {
        // Each side three times, alternately, and its fastest run: a slow spell of the machine then
        // falls on neither side alone.
        for (int run = 0; run < 3; ++run) {
            const double e = frameMs(0, 200), f = frameMs(2000, 200);
            if (e <= 0 || f <= 0) {
                empty = full = -1;
                break;
            }
            empty = run == 0 ? e : std::min(empty, e);
            full = run == 0 ? f : std::min(full, f);
        }
    }
    if (empty <= 0 || full <= 0) {
        state.SkipWithError("the frame helper failed");
        return;
    }
    state.counters["empty_ms"] = empty;
    state.counters["rows_2000_ms"] = full;
    state.counters["ratio"] = full / empty;
}
BENCHMARK(BM_ListTableFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
