// The calendar after a sign-in: from the sign-in to the first frame of the week view with this week's
// tiles, against a cache-wiped installation of the demo practice at the backend stand-in, over loading
// this week's appointments alone through the same client into an empty cache (the floor, after a
// sign-in of its own; ratio_with_sign_in counts that sign-in into the floor). Every run and every floor
// is an installation of its own in the helper program calendar_sign_in_frames (a GUI application). The
// week view is made before the sign-in, hidden, as the program makes its shell behind the login page.
#include "bench_stand_in.h"

#include <QMap>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::test;

QMap<QByteArray, double> runHelper(const QStringList& args, bool& ok) {
    QMap<QByteArray, double> values;
    QProcess p;
    // HALVEX_CALENDAR_SIGN_IN_HELPER: another build's helper, for its trace against the same stand-in.
    const QString helper = qEnvironmentVariable("HALVEX_CALENDAR_SIGN_IN_HELPER", QStringLiteral(HALVEX_CALENDAR_SIGN_IN_FRAMES_PATH));
    p.start(helper, args);
    ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok)
        std::fprintf(stderr, "the calendar helper ended with %d (%s): %s\n", p.exitCode(),
                     p.exitStatus() == QProcess::NormalExit ? "exit" : "crash", p.readAllStandardError().constData());
    // CALENDAR_SIGN_IN_TRACE=1: the helper's trace lines (and its debug log) follow on stderr.
    if (ok && qEnvironmentVariableIntValue("CALENDAR_SIGN_IN_TRACE") == 1)
        std::fprintf(stderr, "%s", p.readAllStandardError().constData());
    for (const QByteArray& line : p.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> parts = line.split(' ');
        if (parts.size() == 2) values[parts[0]] = parts[1].toDouble();
    }
    return values;
}

void BM_CalendarAfterSignIn(benchmark::State& state) {
    StandIn& standIn = bench::sharedStandIn();
    const Practice practice = createPractice(u"Praxis Wochenstart"_qs);
    const QStringList login{standIn.url(), standIn.publishableKey(), practice.adminEmail, kPassword};
    bool ok = false;
    if (!bench::fillWithDemoPractice(standIn, practice)) {
        state.SkipWithError("the demo practice was not seeded");
        return;
    }
    std::vector<double> shown, floors, floorSignIns, ratios, ratiosWithSignIn;
    double tiles = 0;
    QStringList floorArgs = login;
    floorArgs.prepend(u"--floor"_qs);
    // HALVEX_CALENDAR_SIGN_IN_GRAB=1: the runs grab the window after every pass of the event loop
    // instead of taking the frames the render loop draws (the measure of earlier figures).
    QStringList runArgs = login;
    if (qEnvironmentVariableIntValue("HALVEX_CALENDAR_SIGN_IN_GRAB") == 1) runArgs.prepend(u"--grab"_qs);
    for (auto _ : state) {
        for (int i = 0; i < 3; ++i) {
            const auto values = runHelper(runArgs, ok);
            const auto floor = ok ? runHelper(floorArgs, ok) : QMap<QByteArray, double>();
            if (!ok || values.value("sign_in_ms") <= 0 || floor.value("floor_ms") <= 0) {
                state.SkipWithError("the calendar helper failed");
                return;
            }
            const double signInFloor = floor.value("floor_sign_in_ms") + floor.value("floor_ms");
            shown.push_back(values.value("sign_in_ms"));
            floors.push_back(floor.value("floor_ms"));
            floorSignIns.push_back(floor.value("floor_sign_in_ms"));
            ratios.push_back(values.value("sign_in_ms") / floor.value("floor_ms"));
            ratiosWithSignIn.push_back(values.value("sign_in_ms") / signInFloor);
            tiles = values.value("tiles");
        }
    }
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v[v.size() / 2];
    };
    state.counters["sign_in_to_tiles_ms"] = median(shown);
    state.counters["floor_ms"] = median(floors);
    state.counters["floor_sign_in_ms"] = median(floorSignIns);
    state.counters["ratio"] = median(ratios);
    state.counters["ratio_with_sign_in"] = median(ratiosWithSignIn);
    state.counters["tiles"] = tiles;
    std::fprintf(stderr,
                 "calendar after sign-in: %.0f tiles after %.1f ms; floor %.1f ms after a sign-in of %.1f ms; ratio %.2f, "
                 "with the sign-in in both %.2f (median of 3)\n",
                 tiles, median(shown), median(floors), median(floorSignIns), median(ratios), median(ratiosWithSignIn));
}
BENCHMARK(BM_CalendarAfterSignIn)->Name("CalendarAfterSignIn")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
