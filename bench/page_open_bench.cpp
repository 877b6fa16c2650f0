// Opening the patient, prescription and appointment pages by a click on a list row, against an empty
// page pushed through the same router with the same transition (the router's floor): the click to the
// first frame with the page's header, and to the frame after which nothing changes for 300 ms; all in
// one run of the helper program page_open_frames (a GUI application of its own).
#include <QMap>
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdio>

namespace {

void BM_PageOpen(benchmark::State& state) {
    QMap<QByteArray, double> values;
    for (auto _ : state) {
        QProcess p;
        p.start(QStringLiteral(HALVEX_PAGE_OPEN_FRAMES_PATH), {QStringLiteral("9")});
        if (!p.waitForFinished(600000) || p.exitCode() != 0) {
            std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
            state.SkipWithError("the page-open helper failed");
            return;
        }
        for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
            const QList<QByteArray> parts = line.split(' ');
            if (parts.size() == 2) values[parts[0]] = parts[1].toDouble();
        }
    }
    const double emptyFirst = values.value("empty_first_ms"), emptySettled = values.value("empty_settled_ms");
    // PAGE_OPEN_WINDOW_FRAMES=1: the helper times the first frames alone (no settled times).
    const bool windowFrames = qEnvironmentVariableIsSet("PAGE_OPEN_WINDOW_FRAMES");
    if (emptyFirst <= 0 || (emptySettled <= 0 && !windowFrames)) {
        state.SkipWithError("the empty page was not measured");
        return;
    }
    state.counters["empty_first_ms"] = emptyFirst;
    state.counters["empty_settled_ms"] = emptySettled;
    double worstFirst = 0, worstSettled = 0;
    for (const char* page : {"patient", "prescription", "appointment"}) {
        const double first = values.value(QByteArray(page) + "_first_ms");
        const double settled = values.value(QByteArray(page) + "_settled_ms");
        state.counters[std::string(page) + "_first_ms"] = first;
        state.counters[std::string(page) + "_settled_ms"] = settled;
        state.counters[std::string(page) + "_ratio_first"] = first / emptyFirst;
        if (!windowFrames) state.counters[std::string(page) + "_ratio_settled"] = settled / emptySettled;
        worstFirst = std::max(worstFirst, first / emptyFirst);
        if (!windowFrames) worstSettled = std::max(worstSettled, settled / emptySettled);
        std::fprintf(stderr, "%s page: first frame %.1f ms (ratio %.2f), settled %.1f ms (ratio %.2f)\n", page, first,
                     first / emptyFirst, settled, settled / emptySettled);
    }
    // The slowest of the three pages.
    state.counters["ratio_first"] = worstFirst;
    if (!windowFrames) state.counters["ratio_settled"] = worstSettled;
}
BENCHMARK(BM_PageOpen)->Name("PageOpen")->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
