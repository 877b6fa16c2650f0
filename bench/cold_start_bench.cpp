// Cold start of the program to the first frame of its root view, against a bare Qt Quick window with one
// rectangle started the same way; both as processes under the offscreen platform, alternating, each timed
// from its start to the line it writes after its first frame. The same bare window linked against every
// library the program loads is timed as well (ratio_linked): the loader's share of a start.
#include "data/database/database_key.h"
#include "data/services/backend/auth_client.h"
#include "data/services/backend/backend_client.h"
#include "data/services/preferences/preferences.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/secure_storage/platform/linux/file_secure_storage.h"
#include "bench_stand_in.h"
#include "test_support/test_util.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <benchmark/benchmark.h>

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using namespace halvex;
using namespace halvex::test;

// Milliseconds from the start of the process to its line that the first frame is drawn; -1 on failure.
double runOnce(const QString& program, const QStringList& args, const QProcessEnvironment& env, const QByteArray& marker) {
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProcessChannelMode(QProcess::MergedChannels);
    QByteArray out;
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    double ms = -1;
    while (p.waitForReadyRead(30000) || p.bytesAvailable()) {
        out += p.readAll();
        if (out.contains(marker)) {
            ms = double(t.nsecsElapsed()) / 1e6;
            break;
        }
    }
    if (!p.waitForFinished(30000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) return -1;
    // Where a start spends its time: the lines of each start with their times (QT_MESSAGE_PATTERN).
    if (qEnvironmentVariableIsSet("HALVEX_COLD_START_LOG")) std::fprintf(stderr, "%s\n", (out + p.readAll()).constData());
    return ms;
}

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_ColdStartToRootView(benchmark::State& state) {
    StandIn& standIn = bench::sharedStandIn();
    {
        auto dir = tempDir();
        const QString support = dir->path() + u"/data/halvex/praxis"_qs;
        QDir().mkpath(dir->path() + u"/run"_qs);
        ::chmod(QFile::encodeName(dir->path() + u"/run"_qs).constData(), 0700);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        env.insert(u"HOME"_qs, dir->path());
        env.insert(u"XDG_DATA_HOME"_qs, dir->path() + u"/data"_qs);
        env.insert(u"XDG_CONFIG_HOME"_qs, dir->path() + u"/config"_qs);
        env.insert(u"XDG_RUNTIME_DIR"_qs, dir->path() + u"/run"_qs);
        env.insert(u"DBUS_SESSION_BUS_ADDRESS"_qs, u"unix:path=/nonexistent"_qs);
        if (qEnvironmentVariableIsSet("HALVEX_COLD_START_LOG"))
            env.insert(u"QT_MESSAGE_PATTERN"_qs, u"%{time process} %{message}"_qs);
        env.insert(u"HALVEX_BACKEND_URL"_qs, standIn.url());
        env.insert(u"HALVEX_PUBLISHABLE_KEY"_qs, standIn.publishableKey());
        env.insert(u"HALVEX_CRASH_DSN"_qs, standIn.crashDsn());
        // An installation signed in to a practice, as staff start it every morning.
        const Practice practice = createPractice(u"Praxis Kaltstart"_qs);
        {
            FileSecureStorage storage(support + u"/secure_storage.bin"_qs, DatabaseKeyService::key());
            BackendClient client({standIn.url(), standIn.publishableKey()}, storage);
            await(client.auth().signInWithPassword(practice.adminEmail, kPassword));
        }
        const QString program = QStringLiteral(HALVEX_PROGRAM_PATH);
        const QString bare = QStringLiteral(HALVEX_BARE_WINDOW_PATH);
        const QString linked = QStringLiteral(HALVEX_BARE_WINDOW_LINKED_PATH);
        const QStringList args{u"--exit-after-start"_qs};
        // The first start creates the database; it is not a cold start of an installation.
        const QByteArray ours_marker = "✅ Start beendet: root", bare_marker = "first frame";
        runOnce(program, args, env, ours_marker);
        runOnce(bare, {}, env, bare_marker);
        runOnce(linked, {}, env, bare_marker);
        // A second build of the program (HALVEX_COLD_START_OTHER: its executable), started in turn with this
        // one, for a comparison within one run.
        const QString other = qEnvironmentVariable("HALVEX_COLD_START_OTHER");
        if (!other.isEmpty()) runOnce(other, args, env, ours_marker);
        // Staff accepted the privacy policy and terms on that first start; a daily start shows no first-run screen.
        {
            SettingsPreferences preferences(support + u"/preferences.ini"_qs);
            PrivacyConsentServiceImpl consent(preferences);
            halvex::test::await(consent.markAccepted());
        }
        // For profiling by hand: HALVEX_COLD_START_PAUSE=FILE writes the installation's environment to FILE
        // (shell lines) and waits for a line on standard input before the measured starts.
        if (const QString pause = qEnvironmentVariable("HALVEX_COLD_START_PAUSE"); !pause.isEmpty()) {
            QFile file(pause);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                for (const QString& key : {u"HOME"_qs, u"XDG_DATA_HOME"_qs, u"XDG_CONFIG_HOME"_qs, u"XDG_RUNTIME_DIR"_qs,
                                           u"DBUS_SESSION_BUS_ADDRESS"_qs, u"HALVEX_BACKEND_URL"_qs,
                                           u"HALVEX_PUBLISHABLE_KEY"_qs, u"HALVEX_CRASH_DSN"_qs})
                    file.write("export " + key.toUtf8() + "='" + env.value(key).toUtf8() + "'\n");
                file.close();
            }
            std::fprintf(stderr, "cold start paused; the installation's environment is in %s\n", qPrintable(pause));
            char line[16];
            (void)std::fgets(line, sizeof line, stdin);
        }
        std::vector<double> ours, reference, reference_linked, others;
        const int starts = qEnvironmentVariableIntValue("HALVEX_COLD_START_RUNS") > 0
                               ? qEnvironmentVariableIntValue("HALVEX_COLD_START_RUNS")
                               : 10;
        for (auto _ : state) {
            for (int i = 0; i < starts; ++i) {
                ours.push_back(runOnce(program, args, env, ours_marker));
                if (!other.isEmpty()) others.push_back(runOnce(other, args, env, ours_marker));
                reference.push_back(runOnce(bare, {}, env, bare_marker));
                reference_linked.push_back(runOnce(linked, {}, env, bare_marker));
            }
        }
        if (std::count(ours.begin(), ours.end(), -1.0) || std::count(reference.begin(), reference.end(), -1.0) ||
            std::count(reference_linked.begin(), reference_linked.end(), -1.0) ||
            std::count(others.begin(), others.end(), -1.0)) {
            state.SkipWithError("a start failed");
        } else {
            const double o = median(ours), r = median(reference), l = median(reference_linked);
            state.counters["halvex_ms"] = o;
            state.counters["bare_window_ms"] = r;
            state.counters["ratio"] = o / r;
            // Against the bare window loading the program's libraries.
            state.counters["bare_window_linked_ms"] = l;
            state.counters["ratio_linked"] = o / l;
            std::fprintf(stderr,
                         "cold start to the root view: median %.1f ms, bare window %.1f ms, ratio %.2f; bare window "
                         "with the program's libraries %.1f ms, ratio %.2f (%d starts each)\n",
                         o, r, o / r, l, o / l, starts);
            if (!others.empty()) {
                const double x = median(others);
                state.counters["other_ms"] = x;
                std::fprintf(stderr, "the other build: median %.1f ms, ratio %.2f; this build / the other %.3f\n", x,
                             x / r, o / x);
            }
        }
    }
}
BENCHMARK(BM_ColdStartToRootView)->Name("ColdStart")->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
