// A day at the reception desk, each part in a fresh installation of the program's own start (the helper
// program shell_day, a GUI application) signed in to one demo practice at the backend stand-in:
// PageCycleMemory opens and closes the six detail pages 200 times through the router (resident memory
// after cycles 21–200 beyond that after cycle 20, growth_mb, goal ≤ 5); DayWalk opens every tab of the
// shell and the tabs inside them once and comes back to the calendar (resident memory ÷ that right after
// the sign-in, ratio, goal ≤ 1.5); IdleCalendar leaves this week's calendar alone for 60 s (frames drawn,
// goal ≤ 2, and CPU time ÷ wall time, cpu_share, goal ≤ 0.01). Measured offscreen on the shared build
// machine: growth −54 to −1 MB with as many objects alive after cycle 200 as after cycle 20 (about 20 min
// a run); ratio 1.17 to 1.19 (about 255 MB after the sign-in, 300 MB after the walk: the invoice,
// messages and statistics screens and the pages made ahead stay built); 1 to 2 frames a minute and a
// CPU share of 0.0003.
#include "bench_stand_in.h"

#include <QMap>
#include <QProcess>
#include <QDir>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <optional>

namespace {

using namespace halvex;
using namespace halvex::test;

// The demo practice, seeded once for the three benchmarks.
const Practice* demoPractice() {
    static std::optional<Practice> practice;
    static bool tried = false;
    if (!tried) {
        tried = true;
        StandIn& standIn = bench::sharedStandIn();
        Practice p = createPractice(u"Praxis Tageslauf"_qs);
        if (bench::fillWithDemoPractice(standIn, p)) practice = p;
    }
    return practice ? &*practice : nullptr;
}

// One run of the helper in a home of its own (no keyring: the program's file storage).
QMap<QByteArray, double> runDay(const QStringList& modeArgs, bool& ok) {
    QMap<QByteArray, double> values;
    ok = false;
    const Practice* practice = demoPractice();
    if (!practice) return values;
    StandIn& standIn = bench::sharedStandIn();
    QTemporaryDir home;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HOME"_qs, home.path());
    env.insert(u"XDG_DATA_HOME"_qs, home.path() + u"/data"_qs);
    env.insert(u"XDG_CONFIG_HOME"_qs, home.path() + u"/config"_qs);
    env.insert(u"XDG_CACHE_HOME"_qs, home.path() + u"/cache"_qs);
    // Its temporary files too: the helper ends without tearing the program down.
    QDir().mkpath(home.path() + u"/tmp"_qs);
    env.insert(u"TMPDIR"_qs, home.path() + u"/tmp"_qs);
    env.insert(u"XDG_RUNTIME_DIR"_qs, home.path());
    env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent"_qs);
    env.remove(u"HALVEX_CRASH_DSN"_qs);
    QProcess p;
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HALVEX_SHELL_DAY_PATH),
            modeArgs + QStringList{standIn.url(), standIn.publishableKey(), practice->adminEmail, kPassword});
    ok = p.waitForFinished(1800000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    const QByteArray log = p.readAllStandardError();
    // SHELL_DAY_LOG=1: the helper's own lines (steps, resident memory, census).
    if (!ok || qEnvironmentVariableIntValue("SHELL_DAY_LOG") == 1) {
        for (const QByteArray& line : log.split('\n'))
            if (!ok || line.startsWith("cycle") || line.startsWith("walk") || line.startsWith("census") ||
                line.startsWith("signed in") || line.startsWith("records"))
                std::fprintf(stderr, "%s\n", line.constData());
    }
    if (!ok) std::fprintf(stderr, "the day helper ended with %d\n", p.exitCode());
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2) values[parts[0]] = parts[1].toDouble();
    }
    return values;
}

void BM_PageCycleMemory(benchmark::State& state) {
    bool ok = false;
    QMap<QByteArray, double> v;
    for (auto _ : state) v = runDay({u"pages"_qs, u"200"_qs}, ok);
    if (!ok || v.value("rss_after_20_kb") <= 0) {
        state.SkipWithError("the day helper failed");
        return;
    }
    state.counters["rss_after_20_mb"] = v.value("rss_after_20_kb") / 1024;
    state.counters["growth_mb"] = (v.value("rss_end_kb") - v.value("rss_after_20_kb")) / 1024;
    state.counters["objects_growth"] = v.value("objects_end") - v.value("objects_after_20");
    std::fprintf(stderr, "page cycles: %.1f MB after cycle 20, %+.1f MB after cycle 200, %+.0f objects\n",
                 v.value("rss_after_20_kb") / 1024, (v.value("rss_end_kb") - v.value("rss_after_20_kb")) / 1024,
                 v.value("objects_end") - v.value("objects_after_20"));
}
BENCHMARK(BM_PageCycleMemory)->Name("PageCycleMemory")->Iterations(1)->Unit(benchmark::kSecond);

void BM_DayWalk(benchmark::State& state) {
    bool ok = false;
    QMap<QByteArray, double> v;
    for (auto _ : state) v = runDay({u"walk"_qs}, ok);
    if (!ok || v.value("rss_signed_in_kb") <= 0) {
        state.SkipWithError("the day helper failed");
        return;
    }
    state.counters["signed_in_mb"] = v.value("rss_signed_in_kb") / 1024;
    state.counters["end_mb"] = v.value("rss_end_kb") / 1024;
    state.counters["ratio"] = v.value("rss_end_kb") / v.value("rss_signed_in_kb");
    std::fprintf(stderr, "day walk: %.1f MB after the sign-in, %.1f MB back on the calendar (ratio %.2f)\n",
                 v.value("rss_signed_in_kb") / 1024, v.value("rss_end_kb") / 1024,
                 v.value("rss_end_kb") / v.value("rss_signed_in_kb"));
}
BENCHMARK(BM_DayWalk)->Name("DayWalk")->Iterations(1)->Unit(benchmark::kSecond);

void BM_IdleCalendar(benchmark::State& state) {
    bool ok = false;
    QMap<QByteArray, double> v;
    for (auto _ : state) v = runDay({u"idle"_qs, u"60"_qs}, ok);
    if (!ok || v.value("wall_s") <= 0) {
        state.SkipWithError("the day helper failed");
        return;
    }
    state.counters["frames"] = v.value("frames");
    state.counters["cpu_share"] = v.value("cpu_s") / v.value("wall_s");
    std::fprintf(stderr, "idle calendar: %.0f frames in %.1f s, CPU %.2f s (share %.4f)\n", v.value("frames"),
                 v.value("wall_s"), v.value("cpu_s"), v.value("cpu_s") / v.value("wall_s"));
}
BENCHMARK(BM_IdleCalendar)->Name("IdleCalendar")->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
