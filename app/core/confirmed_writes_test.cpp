#include "core/confirmed_writes.h"

#include "core/debug_log.h"
#include "core/stream.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <stdexcept>

using namespace halvex;

namespace {

// A job of three steps, each waiting at the gate; what it did goes to the log it was given.
QCoro::Task<void> threeSteps(std::shared_ptr<QStringList> done, Stream<bool> gate, ConfirmedJob* job) {
    for (int i = 1; i <= 3; ++i) {
        co_await gate.first();
        *done << (job->followed() ? u"followed "_qs : u"alone "_qs) + QString::number(i);
        job->setProgress(i, 3);
    }
    job->setSucceeded(true);
}

QCoro::Task<void> failing(ConfirmedJob*) {
    throw std::runtime_error("kaputt");
    co_return;
}

}  // namespace

// The runner holds a job to its end when the page that follows it goes: each step still runs, the page's
// progress and end reach it only while it exists, and `idle` ends once nothing runs.
TEST(ConfirmedWrites, AJobRunsToItsEndWhenItsPageGoes) {
    ConfirmedWrites runner;
    auto done = std::make_shared<QStringList>();
    Stream<bool> gate;
    auto page = std::make_unique<QObject>();
    int progressed = 0;
    ConfirmedJob* job = runner.start(
        u"drei Schritte"_qs, [done, gate](ConfirmedJob* j) { return threeSteps(done, gate, j); }, OwnerGuard<QObject>(page.get()));
    QObject::connect(job, &ConfirmedJob::progressed, page.get(), [&progressed](int, int) { ++progressed; });
    // The job is deleted later once it has ended: what it says is read as it ends.
    std::optional<bool> succeeded;
    QObject::connect(job, &ConfirmedJob::ended, [job, &succeeded] { succeeded = job->succeeded(); });
    EXPECT_EQ(runner.runningCount(), 1);
    const auto step = [&](int n) {
        gate.add(true);
        ASSERT_TRUE(test::spinUntil([&] { return done->size() == n; }));
    };
    step(1);
    EXPECT_EQ(progressed, 1);
    page.reset();  // the page goes between two steps
    step(2);
    step(3);
    ASSERT_TRUE(test::spinUntil([&] { return succeeded.has_value(); }));
    EXPECT_EQ(*done, (QStringList{u"followed 1"_qs, u"alone 2"_qs, u"alone 3"_qs}));
    EXPECT_EQ(progressed, 1);
    EXPECT_EQ(succeeded, true);
    EXPECT_EQ(runner.runningCount(), 0);
    test::await(runner.idle());
}

TEST(ConfirmedWrites, ABodyThatThrowsEndsItsJobAndIsLogged) {
    DebugLogCapture log;
    ConfirmedWrites runner;
    ConfirmedJob* job = runner.start(u"Fehlerfall"_qs, [](ConfirmedJob* j) { return failing(j); });
    EXPECT_TRUE(job->hasEnded());
    EXPECT_FALSE(job->succeeded());
    EXPECT_FALSE(job->followed());
    EXPECT_EQ(runner.runningCount(), 0);
    EXPECT_TRUE(log.contains(u"❌ Fehlerfall: kaputt"_qs));
    test::await(job->untilEnded());  // ended already: at once
}

// A job that must not run twice at once is refused by its name while it runs, whichever page asks; other
// jobs run beside it, and once it has ended it starts again.
TEST(ConfirmedWrites, AJobThatRunsAloneIsRefusedByItsNameWhileItRuns) {
    ConfirmedWrites runner;
    auto done = std::make_shared<QStringList>();
    Stream<bool> gate;
    const auto body = [done, gate](ConfirmedJob* j) { return threeSteps(done, gate, j); };
    auto first = std::make_unique<QObject>();
    auto second = std::make_unique<QObject>();
    ASSERT_TRUE(runner.startAlone(u"DATEV-Export"_qs, body, OwnerGuard<QObject>(first.get())));
    first.reset();  // the page that started it went
    EXPECT_EQ(runner.startAlone(u"DATEV-Export"_qs, body, OwnerGuard<QObject>(second.get())), nullptr);
    EXPECT_TRUE(runner.start(u"Rechnung versenden"_qs, body));
    EXPECT_EQ(runner.runningNames(), (QStringList{u"DATEV-Export"_qs, u"Rechnung versenden"_qs}));
    EXPECT_TRUE(runner.isRunning(u"DATEV-Export"_qs));
    // Each step of the two jobs once its gate opens.
    const auto steps = [&](int jobs, int before) {
        for (int i = 1; i <= 3; ++i) {
            gate.add(true);
            ASSERT_TRUE(test::spinUntil([&] { return done->size() == before + jobs * i; }));
        }
    };
    steps(2, 0);
    ASSERT_TRUE(test::spinUntil([&] { return runner.runningCount() == 0; }));
    EXPECT_FALSE(runner.isRunning(u"DATEV-Export"_qs));
    EXPECT_TRUE(runner.startAlone(u"DATEV-Export"_qs, body));
    steps(1, 6);
    test::await(runner.idle());
}
