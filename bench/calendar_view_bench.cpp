// The calendar's week view with ten therapists and 600 appointments, against the same view with an
// empty store, both rendered offscreen by the helper program calendar_frames (a GUI application of its
// own): the frame time while scrolling and paging, and the time from a page request to the complete page.
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// The value of the helper's line that starts with `key`, or -1.
double measure(const char* mode, int appointments, int count, const QByteArray& key) {
    QProcess p;
    p.start(QStringLiteral(HALVEX_CALENDAR_FRAMES_PATH),
            {QString::fromLatin1(mode), QString::number(appointments), QString::number(count)});
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return -1;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n'))
        if (line.startsWith(key + ' ')) return line.mid(key.size() + 1).toDouble();
    return -1;
}

void BM_WeekViewFrame(benchmark::State& state) {
    double empty = 0, full = 0;
    for (auto _ : state) {
        empty = measure("frame", 0, 240, "frame_ms");
        full = measure("frame", 600, 240, "frame_ms");
    }
    if (empty <= 0 || full <= 0) {
        state.SkipWithError("the calendar frame helper failed");
        return;
    }
    state.counters["empty_ms"] = empty;
    state.counters["appointments_600_ms"] = full;
    state.counters["ratio"] = full / empty;
}
BENCHMARK(BM_WeekViewFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_CalendarPaging(benchmark::State& state) {
    double empty = 0, full = 0;
    for (auto _ : state) {
        empty = measure("paging", 0, 15, "paging_ms");
        full = measure("paging", 600, 15, "paging_ms");
    }
    if (empty <= 0 || full <= 0) {
        state.SkipWithError("the calendar paging helper failed");
        return;
    }
    state.counters["empty_ms"] = empty;
    state.counters["appointments_600_ms"] = full;
    state.counters["ratio"] = full / empty;
}
BENCHMARK(BM_CalendarPaging)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
