/*
 * Checks the crash-report code without a server: the filters, the parsing of the DSN, the envelope
 * layout and the contents of events. The clients here are never started, so they build events
 * locally and send nothing. The last test does raise a real signal, but in a child process, and
 * then reads the report file that process left behind.
 */
#include "data/services/backend/backend_exception.h"
#include "data/services/crash_report/crash_filters.h"
#include "data/services/crash_report/crash_report_client.h"
#include "data/services/crash_report/native_crash_handler.h"
#include "test_support/test_util.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

namespace halvex {
namespace {

using K = BackendException::Kind;

TEST(CrashFilters, ExpectedAuthNoiseIsNeverReported) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool noise;
    };
    // The cases come in contrasting pairs: the code "otp_expired" is noise in an auth error, even
    // in capitals, but not in a Rest error, and an auth error with another code and text is
    // reported. The null pointer must give false without being rethrown.
    const std::vector<Case> cases = {
        {"offline refresh", std::make_exception_ptr(BackendException::network(u"Connection refused"_qs)), true},
        {"otp_expired in capitals", std::make_exception_ptr(BackendException(K::Auth, 403, u"OTP_EXPIRED"_qs, u"x"_qs)), true},
        {"verifier", std::make_exception_ptr(BackendException(K::Auth, 400, std::nullopt, u"Code verifier could not be found in local storage."_qs)), true},
        {"link", std::make_exception_ptr(BackendException(K::Auth, 403, u"x"_qs, u"Email link is invalid or has expired"_qs)), true},
        {"other auth", std::make_exception_ptr(BackendException(K::Auth, 400, u"invalid_credentials"_qs, u"Invalid login credentials"_qs)), false},
        {"rest otp code", std::make_exception_ptr(BackendException(K::Rest, 400, u"otp_expired"_qs, u"x"_qs)), false},
        {"logic", std::make_exception_ptr(std::logic_error("Entity must have an ID to be updated.")), false},
        {"none", nullptr, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isExpectedAuthNoise(c.error), c.noise);
    }
    EXPECT_TRUE(isDroppedBreadcrumb({.type = u"http"_qs}));
    EXPECT_FALSE(isDroppedBreadcrumb({.type = u"navigation"_qs}));
}

TEST(CrashReportClient, DsnAndEnvelope) {
    const auto d = CrashDsn::parse(u"http://pk123@127.0.0.1:9000/42"_qs);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->envelopeUrl().toString(), u"http://127.0.0.1:9000/api/42/envelope/"_qs);
    EXPECT_EQ(d->authHeader(u"c/1"_qs), u"Sentry sentry_version=7, sentry_client=c/1, sentry_key=pk123"_qs);
    // A path before the project id is kept in front of "/api".
    EXPECT_EQ(CrashDsn::parse(u"https://k@o1.example.org/sub/7"_qs)->envelopeUrl().toString(), u"https://o1.example.org/sub/api/7/envelope/"_qs);
    // Rejected in turn: an empty address, a missing key, a foreign scheme, a missing project id
    // and an id that is not numeric.
    for (const QString& bad : {u""_qs, u"http://127.0.0.1/1"_qs, u"ftp://k@h/1"_qs, u"http://k@h/"_qs, u"http://k@h/abc"_qs})
        EXPECT_FALSE(CrashDsn::parse(bad)) << bad.toStdString();

    const Json event = {{"event_id", "0123456789abcdef0123456789abcdef"}, {"level", "error"}};
    // Header, item header and payload each end with a line break, so splitting yields a fourth,
    // empty part; the size check therefore asks for at least three.
    const QList<QByteArray> lines = CrashReportClient::envelope(event, u"http://k@h/1"_qs).split('\n');
    ASSERT_GE(lines.size(), 3);
    EXPECT_EQ(Json::parse(lines[0].toStdString())["event_id"], "0123456789abcdef0123456789abcdef");
    // Both sides are byte counts, as the receiver needs the length to cut out the payload.
    EXPECT_EQ(Json::parse(lines[1].toStdString())["length"], lines[2].size());
    EXPECT_EQ(Json::parse(lines[2].toStdString()), event);
}

TEST(CrashReportClient, EventsCarryNoPatientText) {
    CrashReportOptions o;
    // The address is only stored here; building events needs neither start nor a connection.
    o.dsn = u"http://k@127.0.0.1:1/1"_qs;
    o.release = u"halvex@1.2.3"_qs;
    o.beforeBreadcrumb = [](const CrashBreadcrumb& b) { return !isDroppedBreadcrumb(b); };
    // The limit is not reached: the filter refuses the http breadcrumb before it is stored, which
    // leaves one entry.
    o.maxBreadcrumbs = 2;
    CrashReportClient c(o);
    c.addBreadcrumb({.type = u"http"_qs, .message = u"GET /rest/v1/patient"_qs});
    // One string among a number and a boolean shows which values survive; the expected data below
    // lacks only the name.
    c.addBreadcrumb({.type = u"navigation"_qs, .message = u"PatientDetailRoute"_qs,
                     .data = {{"patient_id", 17}, {"name", "Erika Mustermann"}, {"ok", true}}});

    // The database's message quotes an e-mail address. The event value is built from kind, status
    // and code alone, so that message is not part of it.
    const Json backend = c.exceptionEvent(std::make_exception_ptr(BackendException(K::Rest, 409, u"23505"_qs, u"Key (email)=(erika@example.org) already exists"_qs)),
                                          u"frame b\nframe a"_qs, {});
    const Json& ex = backend["exception"]["values"][0];
    EXPECT_EQ(ex["type"], "BackendException");
    EXPECT_EQ(ex["value"], "rest status 409 code 23505");
    EXPECT_EQ(ex["stacktrace"]["frames"][0]["function"], "frame a");  // oldest first
    EXPECT_EQ(backend["environment"], "praxis");
    EXPECT_EQ(backend["release"], "halvex@1.2.3");
    ASSERT_EQ(backend["breadcrumbs"]["values"].size(), 1u);  // the http one was dropped
    EXPECT_EQ(backend["breadcrumbs"]["values"][0]["data"], (Json{{"patient_id", 17}, {"ok", true}}));

    const Json other = c.exceptionEvent(std::make_exception_ptr(std::runtime_error("Erika Mustermann, 01.02.1960")), {}, {});
    // The 28 is the length of the withheld text: 16 for the name, 2 for the comma and space, 10
    // for the date.
    EXPECT_EQ(other["exception"]["values"][0]["value"], "(Text nicht übertragen, 28 Zeichen)");
    const Json logic = c.exceptionEvent(std::make_exception_ptr(std::logic_error("Entity must have an ID to be updated.")), {}, {});
    // A logic_error keeps its text because such messages are fixed in the program.
    EXPECT_EQ(logic["exception"]["values"][0]["value"], "Entity must have an ID to be updated.");

    CrashScope scope;
    scope.tags.insert(u"source"_qs, u"error_toast"_qs);
    const Json message = c.messageEvent(u"Termine konnten nicht erstellt werden."_qs, CrashLevel::Error, scope);
    EXPECT_EQ(message["message"]["formatted"], "Termine konnten nicht erstellt werden.");
    EXPECT_EQ(message["tags"]["source"], "error_toast");
    EXPECT_EQ(message["level"], "error");
}

TEST(NativeCrashHandler, AFatalSignalLeavesAReportForTheNextStart) {
    auto dir = test::tempDir();
    const QString folder = dir->path() + u"/crash"_qs;
    // The statement runs in a child process, so the signal ends that process and not the test run.
    // The exit check demands death by SIGSEGV itself: a handler that wrote its report and then
    // exited normally would fail here.
    EXPECT_EXIT(
        {
            installNativeCrashHandler(folder);
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    // The folder was not created by the test, so finding the file also shows that installing the
    // handler made it.
    const QStringList files = QDir(folder).entryList({u"native-crash-*.txt"_qs}, QDir::Files);
    ASSERT_EQ(files.size(), 1);
    QFile f(folder + u'/' + files.front());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.startsWith("signal 11\nname SIGSEGV\nframes\n")) << text.toStdString();

    // Feeds the text written by the real handler to the parser, which ties the two formats
    // together: a change to only one of them fails here.
    CrashReportClient c({.dsn = u"http://k@127.0.0.1:1/1"_qs});
    const auto event = c.nativeCrashEvent(text);
    ASSERT_TRUE(event);
    EXPECT_EQ((*event)["level"], "fatal");
    EXPECT_EQ((*event)["exception"]["values"][0]["type"], "SIGSEGV");
    EXPECT_EQ((*event)["exception"]["values"][0]["mechanism"]["handled"], false);
    EXPECT_FALSE((*event)["exception"]["values"][0]["stacktrace"]["frames"].empty());
    // This text has a single line and fails the minimum of three.
    EXPECT_FALSE(c.nativeCrashEvent("not a report"));
}

}  // namespace
}  // namespace halvex
