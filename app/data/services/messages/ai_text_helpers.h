#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>
#include <stdexcept>

namespace halvex {

class BackendClient;

// The AI text function answered with a status other than success.
class AiTextError : public std::runtime_error {
public:
    AiTextError(const QString& message, int status) : std::runtime_error(message.toStdString()), status(status) {}
    int status;
};

// Turns a short description into footer HTML through the backend's AI text function.
class EmailFooterAiHelper {
public:
    explicit EmailFooterAiHelper(BackendClient& client) : m_client(client) {}

    // The cleaned footer HTML, or none (blank description: no call; an answer without text). Throws
    // AiTextError on another status and passes a network failure on.
    QCoro::Task<std::optional<QString>> generateFooter(QString description);

    // Code fences, script and style elements and page, frame, form, table and image tags removed,
    // then the allowlist sanitiser; at most 1,500 characters, never cutting a tag; trimmed.
    static QString clientSanitize(const QString& answer);

private:
    BackendClient& m_client;
};

// Rewrites a therapy report through the backend's AI text function.
class ReportImproverHelper {
public:
    explicit ReportImproverHelper(BackendClient& client) : m_client(client) {}

    // The cleaned report text, or none when the answer has no text. Throws AiTextError on another
    // status and passes a network failure on.
    QCoro::Task<std::optional<QString>> improveReport(QString input, QString finding);

    // Code fences and report headings or placeholder lines removed; trimmed.
    static QString sanitizeOutput(const QString& answer);

private:
    BackendClient& m_client;
};

}  // namespace halvex
