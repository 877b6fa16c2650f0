#pragma once

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTimer>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace halvex::test {

// Runs the task to its end on a nested event loop; returns its result or rethrows its exception.
template <typename T>
T await(QCoro::Task<T>&& task) {
    QEventLoop loop;
    std::optional<T> result;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            result.emplace(co_await std::move(task));
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto t = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
    return std::move(*result);
}

inline void await(QCoro::Task<void>&& task) {
    QEventLoop loop;
    std::exception_ptr error;
    bool done = false;
    auto runner = [&]() -> QCoro::Task<void> {
        try {
            co_await std::move(task);
        } catch (...) {
            error = std::current_exception();
        }
        done = true;
        loop.quit();
    };
    auto t = runner();
    if (!done) loop.exec();
    if (error) std::rethrow_exception(error);
}

// Processes events as they arrive, sleeping in between, until `done` returns true; a timer wakes the loop at
// least every 5 ms, so that conditions that no event announces are seen too.
inline void processEventsUntil(const std::function<bool()>& done) {
    QTimer wake;
    wake.start(5);
    while (!done()) QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

// Processes events until the condition holds or the time runs out; returns the condition. The default leaves
// real work (a request to the stand-in, a realtime echo, a frame) time enough on a machine at several times its
// cores busy; a wait that shows nothing arrives is spinFor.
inline bool spinUntil(const std::function<bool()>& cond, int timeoutMs = 30000) {
    QElapsedTimer t;
    t.start();
    bool met = false;
    processEventsUntil([&] { return (met = cond()) || t.elapsed() > timeoutMs; });
    return met;
}

// Processes events for a while (to show that nothing more arrives).
inline void spinFor(int ms) {
    QElapsedTimer t;
    t.start();
    processEventsUntil([&] { return t.elapsed() >= ms; });
}

// A scratch folder removed at the end of the test.
inline std::unique_ptr<QTemporaryDir> tempDir() {
    const QString base = qEnvironmentVariable("HALVEX_TEST_TMP", QDir::tempPath());
    QDir().mkpath(base);
    auto d = std::make_unique<QTemporaryDir>(base + QStringLiteral("/t-XXXXXX"));
    return d;
}

// A fixed 64-digit key for tests.
inline QString testKey(char digit = 'a') { return QString(64, QChar(digit)); }

}  // namespace halvex::test
