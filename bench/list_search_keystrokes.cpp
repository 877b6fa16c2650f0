#include "list_search_keystrokes.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>

namespace halvex::bench {

namespace {

struct Keystrokes {
    double ms = -1;       // the median
    double firstMs = -1;  // the first search, which also reads the searched texts of every row
};

Keystrokes keystrokes(const QString& helperPath, int rows, int rounds) {
    QProcess p;
    p.start(helperPath, {QString::number(rows), QString::number(rounds)});
    Keystrokes k;
    if (!p.waitForFinished(600000) || p.exitCode() != 0) return k;
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        if (line.startsWith("keystroke_ms ")) k.ms = line.mid(13).toDouble();
        if (line.startsWith("first_keystroke_ms ")) k.firstMs = line.mid(19).toDouble();
    }
    return k;
}

}  // namespace

void measureListSearch(benchmark::State& state, const QString& helperPath, const std::string& rows,
                       const char* failure) {
    Keystrokes small, large;
    for (auto _ : state) {
        // Each side three times, alternately, and its fastest run: a slow spell of the machine then
        // falls on neither side alone.
        for (int run = 0; run < 3; ++run) {
            const Keystrokes s = keystrokes(helperPath, 200, 20), l = keystrokes(helperPath, 20000, 20);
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
        state.SkipWithError(failure);
        return;
    }
    state.counters[rows + "_200_ms"] = small.ms;
    state.counters[rows + "_20000_ms"] = large.ms;
    state.counters["ratio"] = large.ms / small.ms;
    state.counters["first_200_ms"] = small.firstMs;
    state.counters["first_20000_ms"] = large.firstMs;
}

}  // namespace halvex::bench
