#pragma once

#include "core/exception_text.h"
#include "data/services/crash_report/crash_reporter.h"

#include <stdexcept>
#include <vector>

namespace halvex::test {

// Keeps every report it is given; can be told to fail: `throwing` throws from the call itself,
// `failingTask` ends the report's task with an error.
class RecordingCrashReporter : public CrashReporter {
public:
    struct Exception {
        std::exception_ptr error;
        QString stack;
        CrashScope scope;
        // The exception's text, empty for one that is no std::exception.
        QString what() const { return exceptionText(error, QString()); }
    };
    struct Message {
        QString message;
        CrashLevel level;
        CrashScope scope;
    };

    bool isEnabled() const override { return true; }
    QCoro::Task<void> captureException(std::exception_ptr error, QString stack, CrashScope scope) override {
        exceptions.push_back({error, stack, scope});
        if (throwing) throw std::runtime_error("crash reporting is down");
        return finish();
    }
    QCoro::Task<void> captureMessage(QString message, CrashLevel level, CrashScope scope) override {
        messages.push_back({message, level, scope});
        if (throwing) throw std::runtime_error("crash reporting is down");
        return finish();
    }
    void addBreadcrumb(CrashBreadcrumb breadcrumb) override { breadcrumbs.push_back(std::move(breadcrumb)); }

    std::vector<Exception> exceptions;
    std::vector<Message> messages;
    std::vector<CrashBreadcrumb> breadcrumbs;
    bool throwing = false;
    bool failingTask = false;

private:
    QCoro::Task<void> finish() {
        if (failingTask) throw std::runtime_error("the report could not be sent");
        co_return;
    }
};

}  // namespace halvex::test
