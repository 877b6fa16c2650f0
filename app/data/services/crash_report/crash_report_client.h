#pragma once

#include "data/services/crash_report/crash_reporter.h"

#include <QNetworkAccessManager>
#include <QObject>
#include <QUrl>

#include <deque>
#include <functional>
#include <optional>

namespace halvex {

// The address of a crash-report project: "<scheme>://<public key>@<host>[:port]/[path/]<project id>".
struct CrashDsn {
    QString scheme;
    QString publicKey;
    QString host;
    int port = -1;
    QString pathPrefix;  // "" or "/sub/path"
    QString projectId;

    // None for an empty or malformed address.
    static std::optional<CrashDsn> parse(const QString& dsn);
    QUrl envelopeUrl() const;
    QString authHeader(const QString& clientName) const;
};

struct CrashReportOptions {
    QString dsn;  // empty: reporting is off
    QString environment = QStringLiteral("praxis");
    QString release;
    double tracesSampleRate = 0.0;  // tracing on, no transaction sampled (no transactions are sent)
    // False drops the report of this error (before-send).
    std::function<bool(const std::exception_ptr&)> beforeSend;
    // False drops the breadcrumb (before-breadcrumb).
    std::function<bool(const CrashBreadcrumb&)> beforeBreadcrumb;
    // Folder of the native crash handler's report files; empty: no native handler.
    QString nativeReportDir;
    int maxBreadcrumbs = 100;
    int sendTimeoutMs = 10000;
};

// A small client of the crash-report service's public event protocol: events as envelopes posted to the
// project's envelope address with the public key in the auth header. A native crash (signal) writes a
// report file that the next start sends.
class CrashReportClient : public QObject, public CrashReporter {
    Q_OBJECT
public:
    explicit CrashReportClient(CrashReportOptions options, QObject* parent = nullptr);
    ~CrashReportClient() override;

    // Checks the address, installs the native crash handler and sends the reports of earlier crashes (in the
    // background). Throws std::invalid_argument for a malformed address.
    QCoro::Task<void> start();

    bool isEnabled() const override { return m_dsn.has_value(); }
    QCoro::Task<void> captureException(std::exception_ptr error, QString stack = {}, CrashScope scope = {}) override;
    QCoro::Task<void> captureMessage(QString message, CrashLevel level, CrashScope scope = {}) override;
    void addBreadcrumb(CrashBreadcrumb breadcrumb) override;

    // The event of an exception as it is sent (tests); exceptions' texts are scrubbed as the interface says.
    Json exceptionEvent(const std::exception_ptr& error, const QString& stack, const CrashScope& scope) const;
    Json messageEvent(const QString& message, CrashLevel level, const CrashScope& scope) const;
    // The event of a native crash report file, none when the file is not one.
    std::optional<Json> nativeCrashEvent(const QByteArray& reportFile) const;
    static QByteArray envelope(const Json& event, const QString& dsn);

    // Sends the report files found in the native report folder; a sent file is deleted.
    QCoro::Task<int> sendPendingNativeReports();

private:
    Json baseEvent(CrashLevel level) const;
    QCoro::Task<bool> send(Json event);

    CrashReportOptions m_options;
    std::optional<CrashDsn> m_dsn;
    QNetworkAccessManager m_network;
    std::deque<Json> m_breadcrumbs;
};

}  // namespace halvex
