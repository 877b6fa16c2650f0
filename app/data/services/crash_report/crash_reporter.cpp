#include "data/services/crash_report/crash_reporter.h"

namespace halvex {

namespace {

// Parameters are copied into the frame, so the task may outlive the caller's values.
QCoro::Task<void> sendMessage(CrashReporter* reporter, QString message, CrashLevel level, CrashScope scope) {
    try {
        co_await reporter->captureMessage(std::move(message), level, std::move(scope));
    } catch (...) {
    }
}

QCoro::Task<void> sendException(CrashReporter* reporter, std::exception_ptr error, QString stack, CrashScope scope) {
    try {
        co_await reporter->captureException(std::move(error), std::move(stack), std::move(scope));
    } catch (...) {
    }
}

}  // namespace

void reportMessageDetached(CrashReporter& reporter, QString message, CrashLevel level, CrashScope scope) {
    // A task destroyed before it finished frees its frame itself once it completes.
    auto task = sendMessage(&reporter, std::move(message), level, std::move(scope));
}

void reportExceptionDetached(CrashReporter& reporter, std::exception_ptr error, QString stack, CrashScope scope) {
    auto task = sendException(&reporter, std::move(error), std::move(stack), std::move(scope));
}

}  // namespace halvex
