// Opening one patient's prescription page in a practice of 5,000 prescriptions against the same page
// in a practice of 50, the patient's own data identical: from the pushed route to the first frame with
// every section laid out, rendered by the helper program prescription_page_frames (a GUI application
// of its own). The page reads what it shows from the patient's rows, so the ratio stays near 1.
#include <QProcess>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

struct Opening {
    double ms = -1;
    double firstMs = -1;
};

Opening open(int prescriptions, int rounds) {
    QProcess p;
    p.start(QStringLiteral(HALVEX_PRESCRIPTION_PAGE_FRAMES_PATH), {QString::number(prescriptions), QString::number(rounds)});
    Opening o;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return o;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("open_ms ")) o.ms = line.mid(8).toDouble();
        if (line.startsWith("first_open_ms ")) o.firstMs = line.mid(14).toDouble();
    }
    return o;
}

void BM_PrescriptionListPageOpen5000Vs50(benchmark::State& state) {
    Opening small, large;
    for (auto _ : state) {
        small = open(50, 15);
        large = open(5000, 15);
    }
    if (small.ms <= 0 || large.ms <= 0) {
        state.SkipWithError("the prescription page helper failed");
        return;
    }
    state.counters["prescriptions_50_ms"] = small.ms;
    state.counters["prescriptions_5000_ms"] = large.ms;
    state.counters["ratio"] = large.ms / small.ms;
    state.counters["first_open_50_ms"] = small.firstMs;
    state.counters["first_open_5000_ms"] = large.firstMs;
}
BENCHMARK(BM_PrescriptionListPageOpen5000Vs50)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
