#include "stand_in.h"

#include "core/confirmed_writes.h"
#include "test_support/test_util.h"

#include <QGuiApplication>
#include <QLoggingCategory>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

namespace {

#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define HALVEX_ITEST_ASAN 1
#endif
#endif

// On a crash, every thread's stack from gdb (where installed) before the process ends as it would have.
char gdbPath[512];
char ownPid[24];

// vfork, not fork: fork takes malloc's and stdio's locks for the child, and a crash inside malloc (a
// damaged heap) still holds them, so the process would wait for itself until the test's time limit.
// The alarm ends a gdb that does not come back.
void printStacksAndDie(int sig) {
    alarm(120);
    const pid_t child = vfork();
    if (child == 0) {
        execl(gdbPath, gdbPath, "-p", ownPid, "-batch", "-nx", "-ex", "thread apply all bt 40", static_cast<char*>(nullptr));
        _exit(127);
    }
    if (child > 0) waitpid(child, nullptr, 0);
    signal(sig, SIG_DFL);
    raise(sig);
}

void installCrashStacks() {
#ifndef HALVEX_ITEST_ASAN
    const QByteArray gdb = QStandardPaths::findExecutable(QStringLiteral("gdb")).toLocal8Bit();
    if (gdb.isEmpty() || gdb.size() >= int(sizeof gdbPath)) return;
    std::memcpy(gdbPath, gdb.constData(), gdb.size() + 1);
    std::snprintf(ownPid, sizeof ownPid, "%d", int(getpid()));
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL}) signal(sig, printStacksAndDie);
#endif
}

class StandInEnvironment : public ::testing::Environment {
public:
    void SetUp() override { halvex::test::StandIn::instance().start(); }
    void TearDown() override { halvex::test::StandIn::instance().stop(); }
};

// A test's scripted server-function answers end with it.
class FunctionScriptReset : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo&) override {
        try {
            halvex::test::clearFunctionScripts();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "clearing the scripted answers failed: %s\n", e.what());
        }
    }
};

// A confirmed write still running when its test has ended runs on into the next tests (its device gone,
// it may never end, and a later test waiting for the runner to be idle waits for it): the test that left
// it fails, named with it. Jobs left by an earlier test are not blamed on the later ones.
class ConfirmedWritesLeftRunning : public ::testing::EmptyTestEventListener {
public:
    void OnTestEnd(const ::testing::TestInfo& test) override {
        halvex::ConfirmedWrites& runner = halvex::ConfirmedWrites::shared();
        if (halvex::test::spinUntil([&] { return runner.runningCount() <= m_leftEarlier; })) {
            m_leftEarlier = runner.runningCount();
            return;
        }
        m_leftEarlier = runner.runningCount();
        const QString names = runner.runningNames().join(QStringLiteral(", "));
        std::fprintf(stderr, "%s.%s left confirmed writes running: %s\n", test.test_suite_name(), test.name(), qPrintable(names));
        ADD_FAILURE() << "confirmed writes left running at the end of the test: " << names.toStdString();
    }

private:
    int m_leftEarlier = 0;
};

}  // namespace

int main(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    installCrashStacks();
    // A GUI application (offscreen unless told otherwise): the sign-in flow drives real views.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("halvex-tests"));
    QCoreApplication::setApplicationName(QStringLiteral("backend_itests"));
    if (!qEnvironmentVariableIsSet("HALVEX_TEST_VERBOSE")) QLoggingCategory::setFilterRules(QStringLiteral("default.debug=false"));
    ::testing::AddGlobalTestEnvironment(new StandInEnvironment);
    ::testing::UnitTest::GetInstance()->listeners().Append(new FunctionScriptReset);
    ::testing::UnitTest::GetInstance()->listeners().Append(new ConfirmedWritesLeftRunning);
    return RUN_ALL_TESTS();
}
