// A keystroke in the search of the invoice screen's closed tab over 20,000 invoices (nearly all closed,
// with their lines, receipts, reminder and dunning mails, prescriptions, appointments and patients)
// against the same over 200, in the real encrypted cache: from the changed search text to the first
// complete frame with the filtered rows, rendered by the helper program invoice_list_frames (a GUI
// application of its own). Frame, header and visible rows are the same at both sizes, so the ratio
// shows only what grows with the list. Measured on the shared build machine: 58 ms at 200, 108 ms at
// 20,000 (ratio 1.86); the first search after the invoices arrived reads the searched texts of every
// row once: 25 and 200 ms.
#include <QProcess>
#include <QStringList>

#include <algorithm>

#include <benchmark/benchmark.h>

namespace {

struct Keystrokes {
    double ms = -1;       // the median
    double firstMs = -1;  // the first search, which also reads the searched texts of every row
};

Keystrokes keystrokes(int invoices, int rounds) {
    QProcess p;
    p.start(QStringLiteral(HALVEX_INVOICE_LIST_FRAMES_PATH), {QString::number(invoices), QString::number(rounds)});
    Keystrokes k;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return k;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("keystroke_ms ")) k.ms = line.mid(13).toDouble();
        if (line.startsWith("first_keystroke_ms ")) k.firstMs = line.mid(19).toDouble();
    }
    return k;
}

void BM_InvoiceList20000Vs200(benchmark::State& state) {
    Keystrokes small, large;
    for (auto _ : state) {
        // Each side three times, alternately, and its fastest run: a slow spell of the machine then
        // falls on neither side alone.
        for (int run = 0; run < 3; ++run) {
            const Keystrokes s = keystrokes(200, 20), l = keystrokes(20000, 20);
            if (s.ms <= 0 || l.ms <= 0) {
                small.ms = large.ms = -1;
                break;
            }
            const auto fastest = [run](Keystrokes& best, const Keystrokes& k) {
                best.ms = run == 0 ? k.ms : std::min(best.ms, k.ms);
                best.firstMs = run == 0 ? k.firstMs : std::min(best.firstMs, k.firstMs);
            };
            fastest(small, s);
            fastest(large, l);
        }
    }
    if (small.ms <= 0 || large.ms <= 0) {
        state.SkipWithError("the invoice list helper failed");
        return;
    }
    state.counters["invoices_200_ms"] = small.ms;
    state.counters["invoices_20000_ms"] = large.ms;
    state.counters["ratio"] = large.ms / small.ms;
    state.counters["first_200_ms"] = small.firstMs;
    state.counters["first_20000_ms"] = large.firstMs;
}
BENCHMARK(BM_InvoiceList20000Vs200)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
