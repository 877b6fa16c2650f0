#include "data/services/backend/backend_exception.h"
#include "data/services/crash_report/crash_filters.h"
#include "data/services/crash_report/crash_report_client.h"
#include "data/services/crash_report/native_crash_handler.h"
#include "stand_in.h"
#include "core/debug_log.h"
#include "test_support/test_util.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>

namespace halvex {
namespace {

using test::await;
using test::StandIn;

CrashReportOptions standInOptions(const QString& nativeDir = {}) {
    CrashReportOptions o;
    o.dsn = StandIn::instance().crashDsn();
    o.release = u"halvex@0.1.0"_qs;
    // The filters answer "drop this" while the hooks expect "keep this", hence the negations.
    o.beforeSend = [](const std::exception_ptr& e) { return !isExpectedAuthNoise(e); };
    o.beforeBreadcrumb = [](const CrashBreadcrumb& b) { return !isDroppedBreadcrumb(b); };
    o.nativeReportDir = nativeDir;
    return o;
}

std::vector<Json> eventsAfter(std::size_t before, std::size_t expected) {
    // Gives up after five seconds and returns what is there, so a missing event fails the caller's
    // size check instead of hanging the run.
    test::spinUntil([&] { return StandIn::instance().crashEvents().size() >= before + expected; }, 5000);
    auto all = StandIn::instance().crashEvents();
    // The minimum keeps the start iterator within the list even if it holds fewer events than
    // before.
    return std::vector<Json>(all.begin() + long(std::min(before, all.size())), all.end());
}

TEST(CrashReportItest, EventsArriveWithOptionsTagsAndFilters) {
    const std::size_t before = StandIn::instance().crashEvents().size();
    CrashReportClient client(standInOptions());
    await(client.start());
    ASSERT_TRUE(client.isEnabled());
    client.addBreadcrumb({.type = u"http"_qs, .message = u"GET /rest/v1/patient?name=eq.Erika"_qs});
    client.addBreadcrumb({.type = u"navigation"_qs, .message = u"CalendarRoute"_qs});

    CrashScope scope;
    scope.tags.insert(u"source"_qs, u"error_toast"_qs);
    await(client.captureMessage(u"Termine konnten nicht erstellt werden."_qs, CrashLevel::Error, scope));
    // Expected sign-in noise never leaves the program.
    await(client.captureException(std::make_exception_ptr(BackendException(BackendException::Kind::Auth, 403, u"otp_expired"_qs, u"x"_qs))));
    await(client.captureException(std::make_exception_ptr(
        BackendException(BackendException::Kind::Rest, 409, u"23505"_qs, u"Key (email)=(erika@example.org) already exists"_qs))));

    const auto events = eventsAfter(before, 2);
    // The calls are awaited one after another, so an auth error that slipped through would sit at
    // index 1 and fail the value check below.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["message"]["formatted"], "Termine konnten nicht erstellt werden.");
    EXPECT_EQ(events[0]["level"], "error");
    EXPECT_EQ(events[0]["environment"], "praxis");
    EXPECT_EQ(events[0]["release"], "halvex@0.1.0");
    EXPECT_EQ(events[0]["tags"]["source"], "error_toast");
    ASSERT_EQ(events[0]["breadcrumbs"]["values"].size(), 1u);
    EXPECT_EQ(events[0]["breadcrumbs"]["values"][0]["type"], "navigation");
    EXPECT_EQ(events[1]["exception"]["values"][0]["value"], "rest status 409 code 23505");
    // Searches the whole serialised event, so the address from the error text may not appear in
    // any field.
    EXPECT_EQ(events[1].dump().find("erika"), std::string::npos);
}

TEST(CrashReportItest, ANativeCrashIsSentAtTheNextStart) {
    auto dir = test::tempDir();
    const QString folder = dir->path() + u"/crash"_qs;
    QDir().mkpath(folder);
    // Listed as a stack trace gives them, innermost frame first.
    const char* frames[] = {"halvex(+0x1234) [0x55d0]", "libapp.so(_ZN6halvex3fooEv+0x10) [0x7f10]"};
    QFile report(folder + u"/native-crash-4242.txt"_qs);  // left by an earlier process
    ASSERT_TRUE(report.open(QIODevice::WriteOnly));
    report.write(nativeCrashReportText(SIGSEGV, frames, 2));
    report.close();

    const std::size_t before = StandIn::instance().crashEvents().size();
    CrashReportClient client(standInOptions(folder));
    // Returns before the upload, which a zero timer starts later; the waiting in eventsAfter lets
    // it run.
    await(client.start());
    const auto events = eventsAfter(before, 1);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0]["level"], "fatal");
    EXPECT_EQ(events[0]["exception"]["values"][0]["type"], "SIGSEGV");
    // Frames are reversed for sending, so of the two the first one written ends up at index 1.
    EXPECT_EQ(events[0]["exception"]["values"][0]["stacktrace"]["frames"][1]["function"], "halvex(+0x1234) [0x55d0]");
    // The file is deleted only after the response has reached the client, later than the server
    // records the event, so this needs a wait of its own.
    EXPECT_TRUE(test::spinUntil([&] { return !QFile::exists(report.fileName()); }, 20000));
}

TEST(CrashReportItest, TheSinkRefusesAnotherKey) {
    const std::size_t before = StandIn::instance().crashEvents().size();
    CrashReportOptions o = standInOptions();
    const QUrl dsn(o.dsn);
    // Only the user part changes, so the request still reaches the same server and project.
    QUrl wrong = dsn;
    wrong.setUserName(u"wrongkey"_qs);
    o.dsn = wrong.toString();
    CrashReportClient client(o);
    await(client.start());
    DebugLogCapture log;
    await(client.captureMessage(u"x"_qs, CrashLevel::Error));
    // captureMessage neither throws nor returns a result on refusal, so the log line is the
    // visible sign of the 401.
    EXPECT_TRUE(log.contains(u"⚠️ Absturzbericht nicht gesendet (Status 401)."_qs));
    EXPECT_EQ(StandIn::instance().crashEvents().size(), before);
}

}  // namespace
}  // namespace halvex
