#pragma once

#include "data/entities/db/base_entity.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <exception>

namespace halvex {

enum class CrashLevel { Debug, Info, Warning, Error, Fatal };
QString crashLevelName(CrashLevel level);

// One breadcrumb: a step that led up to a report. Only numbers and flags of `data` are kept.
struct CrashBreadcrumb {
    QString type = QStringLiteral("default");
    QString category;
    QString message;
    CrashLevel level = CrashLevel::Info;
    Json data = Json::object();
};

// Tags and named context objects of one report.
struct CrashScope {
    QMap<QString, QString> tags;
    Json contexts = Json::object();
};

// The crash and error reporting client. Reports never throw; their tasks complete once the report was
// sent, dropped by a filter, or failed to send. Reports carry no patient data: exception texts are kept
// only for programming and database errors, backend errors travel as kind, status and code.
class CrashReporter {
public:
    virtual ~CrashReporter() = default;
    virtual bool isEnabled() const = 0;
    virtual QCoro::Task<void> captureException(std::exception_ptr error, QString stack = {}, CrashScope scope = {}) = 0;
    virtual QCoro::Task<void> captureMessage(QString message, CrashLevel level, CrashScope scope = {}) = 0;
    virtual void addBreadcrumb(CrashBreadcrumb breadcrumb) = 0;
};

// A reporter that sends nothing (crash reporting off, or not started).
class DisabledCrashReporter : public CrashReporter {
public:
    bool isEnabled() const override { return false; }
    QCoro::Task<void> captureException(std::exception_ptr, QString, CrashScope) override { co_return; }
    QCoro::Task<void> captureMessage(QString, CrashLevel, CrashScope) override { co_return; }
    void addBreadcrumb(CrashBreadcrumb) override {}
};

// Fire-and-forget reports: the report's task runs on by itself (the reporter must outlive it) and its
// failures, thrown or from the task, are ignored.
void reportMessageDetached(CrashReporter& reporter, QString message, CrashLevel level, CrashScope scope = {});
void reportExceptionDetached(CrashReporter& reporter, std::exception_ptr error, QString stack = {},
                             CrashScope scope = {});

}  // namespace halvex
