#pragma once

#include "bench_support.h"
#include "stand_in.h"

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdio>

namespace halvex::bench {

// The one backend stand-in of a run: started by the first benchmark that needs it and stopped after the
// last benchmark, so that a benchmark never stops it under the ones that follow.
inline test::StandIn& sharedStandIn() {
    static bool started = false;
    test::StandIn& standIn = test::StandIn::instance();
    if (!started) {
        standIn.start();
        started = true;
        atEnd([] { test::StandIn::instance().stop(); });
    }
    return standIn;
}

// The demo practice through the program that fills it for the run script.
inline bool fillWithDemoPractice(const test::StandIn& standIn, const test::Practice& practice) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(u"HALVEX_BACKEND_URL"_qs, standIn.url());
    env.insert(u"HALVEX_PUBLISHABLE_KEY"_qs, standIn.publishableKey());
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(HALVEX_DEMO_SEED_PATH), {u"--email"_qs, practice.adminEmail});
    p.write((test::kPassword + u'\n').toUtf8());
    p.closeWriteChannel();
    const bool ok = p.waitForFinished(600000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (!ok) std::fprintf(stderr, "%s\n", p.readAllStandardError().constData());
    return ok;
}

}  // namespace halvex::bench
