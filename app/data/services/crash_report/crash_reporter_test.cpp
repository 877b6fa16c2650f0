/*
 * Checks that detached reports finish by themselves after the caller's scope has closed, and that
 * what they throw goes no further. The reporter here waits on a timer, records what it received in
 * `sent` and then throws, so an entry in `sent` shows that the report ran on with its own copies
 * of the values.
 */
#include "data/services/crash_report/crash_reporter.h"

#include "test_support/test_util.h"

#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

// A reporter whose reports take a while and then fail, as a real send to an unreachable service does.
class SlowFailingReporter : public DisabledCrashReporter {
public:
    QCoro::Task<void> captureMessage(QString message, CrashLevel, CrashScope scope) override {
        QTimer timer;
        timer.start(20);
        co_await timer;
        sent << message + u" "_qs + scope.tags.value(u"source"_qs);
        throw std::runtime_error("not sent");
    }
    QCoro::Task<void> captureException(std::exception_ptr error, QString, CrashScope scope) override {
        QTimer timer;
        timer.start(20);
        co_await timer;
        // An exception_ptr gives no direct access to its text, so the exception is rethrown and
        // caught to read it.
        try {
            std::rethrow_exception(error);
        } catch (const std::exception& e) {
            sent << QString::fromUtf8(e.what()) + u" "_qs + scope.tags.value(u"detailType"_qs);
        }
        throw std::runtime_error("not sent");
    }
    QStringList sent;
};

TEST(CrashReporter, DetachedReportsRunOnAfterTheCallerAndSwallowTheirFailures) {
    SlowFailingReporter reporter;
    {
        CrashScope scope;
        scope.tags.insert(u"source"_qs, u"error_toast"_qs);
        reportMessageDetached(reporter, u"Fehler"_qs, CrashLevel::Error, scope);
        CrashScope details;
        details.tags.insert(u"detailType"_qs, u"RoomLabel"_qs);
        reportExceptionDetached(reporter, std::make_exception_ptr(std::runtime_error("Kein Raum")), {}, details);
    }  // the caller's values are gone before the reports complete
    // Each report has run only as far as its timer wait, so nothing is recorded before the event
    // loop turns.
    EXPECT_TRUE(reporter.sent.isEmpty());
    ASSERT_TRUE(test::spinUntil([&] { return reporter.sent.size() == 2; }, 20000));
    EXPECT_EQ(reporter.sent, (QStringList{u"Fehler error_toast"_qs, u"Kein Raum RoomLabel"_qs}));
}

}  // namespace
}  // namespace halvex
