/*
 * Sends text to the backend's gemini_text function and cleans the answer before the caller sees
 * it, once for an HTML email footer and once for a report. Both calls take the same path: build
 * the request, await the answer, pull out its text, then strip code fences and unwanted content.
 * An answer without usable text yields nullopt, whereas a failed call is logged and thrown on. The
 * log lines carry statuses and sizes, not the texts themselves.
 */
#include "data/services/messages/ai_text_helpers.h"

#include "core/debug_log.h"
#include "data/services/backend/functions_client.h"
#include "data/services/messages/email_html_sanitizer.h"

#include <QRegularExpression>

namespace halvex {

namespace {

// Both limits count UTF-16 units, not visible characters. This one caps what is sent; the footer
// limit caps the cleaned HTML, markup included.
constexpr qsizetype kDescriptionLimit = 600;
constexpr qsizetype kFooterLimit = 1500;

// Gives nullopt for a non-object answer or a missing or non-string "text". An empty string still
// counts as an answer.
std::optional<QString> answerText(const Json& answer) {
    if (!answer.is_object()) return std::nullopt;
    const auto it = answer.find("text");
    if (it == answer.end() || !it->is_string()) return std::nullopt;
    return QString::fromStdString(it->get<std::string>());
}

// What a failure's debug line may carry: its kind and status, never a text of the request or answer.
QString failureSummary(const std::exception& e) {
    if (const auto* b = dynamic_cast<const BackendException*>(&e))
        return b->isNetworkFailure() ? u"network"_qs : u"status "_qs + QString::number(b->status);
    return u"error"_qs;
}

}  // namespace

QCoro::Task<std::optional<QString>> EmailFooterAiHelper::generateFooter(QString description) {
    QString input = description.trimmed();
    if (input.isEmpty()) co_return std::nullopt;
    if (input.size() > kDescriptionLimit) {
        input.truncate(kDescriptionLimit);
        // The cut can split a surrogate pair. If unit 600 is a high surrogate it is dropped too,
        // leaving 599 valid units.
        if (input.back().isHighSurrogate()) input.chop(1);
    }
    try {
        Json answer;
        try {
            answer = co_await invokeFunction(m_client, u"gemini_text"_qs,
                                             Json{{"operation", "email_footer"}, {"input", input.toStdString()}});
        } catch (const BackendException& e) {
            // Only a failure of the function itself becomes AiTextError; other kinds keep their
            // type and go to the outer catch.
            if (e.kind != BackendException::Kind::Function) throw;
            const QString message = u"email_footer failed: "_qs + QString::number(e.status);
            debugLog(message);
            throw AiTextError(message, e.status);
        }
        const std::optional<QString> text = answerText(answer);
        if (!text) co_return std::nullopt;
        const QString cleaned = clientSanitize(*text);
        debugLog(u"email_footer answered: "_qs + QString::number(text->size()) + u" → "_qs +
                 QString::number(cleaned.size()) + u" characters"_qs);
        co_return cleaned;
    } catch (const std::exception& e) {
        debugLog(u"Error invoking email_footer ("_qs + failureSummary(e) + u')');
        throw;
    }
}

QString EmailFooterAiHelper::clientSanitize(const QString& answer) {
    static const QRegularExpression fenceHtml(u"```html"_qs, QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression scriptOrStyle(uR"(<\s*(script|style)[\s\S]*?<\s*/\s*\1\s*>)"_qs,
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression pageTags(
        uR"(<\s*/?\s*(html|head|body|iframe|img|table|thead|tbody|tr|td|th|form|input|button|link|meta|object|embed|svg)\b[^>]*>)"_qs,
        QRegularExpression::CaseInsensitiveOption);
    QString s = answer;
    // The tagged fence must go before the bare one, or the word "html" would stay behind as text.
    s.remove(fenceHtml);
    s.remove(u"```"_qs);
    s = s.trimmed();
    // Script and style go together with their content. The page tags below lose only the tag, so
    // "<td>Praxis</td>" becomes "Praxis".
    s.remove(scriptOrStyle);
    s.remove(pageTags);
    s = sanitizeEmailHtml(s);
    // Cutting comes last so that the limit applies to the sanitized markup.
    return cutHtmlAtTagBoundary(s, kFooterLimit).trimmed();
}

QCoro::Task<std::optional<QString>> ReportImproverHelper::improveReport(QString input, QString finding) {
    Json body = {{"operation", "improve_report"}, {"input", input.toStdString()}};
    const QString f = finding.trimmed();
    // A blank finding leaves the key out of the request altogether.
    if (!f.isEmpty()) body["finding"] = f.toStdString();
    try {
        Json answer;
        try {
            answer = co_await invokeFunction(m_client, u"gemini_text"_qs, body);
        } catch (const BackendException& e) {
            if (e.kind != BackendException::Kind::Function) throw;
            const QString message = u"gemini_text failed: "_qs + QString::number(e.status);
            // The answer body can quote the report: only its size goes into the log.
            const qsizetype bodySize = e.body.is_null() ? 0 : qsizetype(e.body.dump().size());
            debugLog(message + u" (answer "_qs + QString::number(bodySize) + u" bytes)"_qs);
            throw AiTextError(message, e.status);
        }
        const std::optional<QString> text = answerText(answer);
        if (!text) co_return std::nullopt;
        co_return sanitizeOutput(*text);
    } catch (const std::exception& e) {
        debugLog(u"Error invoking gemini_text ("_qs + failureSummary(e) + u')');
        throw;
    }
}

QString ReportImproverHelper::sanitizeOutput(const QString& answer) {
    QString s = answer;
    s.remove(u"```markdown"_qs);
    s.remove(u"```text"_qs);
    s.remove(u"```"_qs);
    s = s.trimmed();
    QStringList kept;
    // Matching uses a trimmed, lowercased copy, but kept lines retain their case and indentation.
    // "# Physiotherapiebericht Mai" is dropped as a heading, and so is a line with "freiraum"
    // anywhere in it.
    for (const QString& line : s.split(u'\n')) {
        const QString t = line.trimmed().toLower();
        if (t == u"**physiotherapiebericht**" || t == u"physiotherapiebericht" ||
            t.startsWith(u"# physiotherapiebericht") || t.contains(u"freiraum"))
            continue;
        kept.append(line);
    }
    return kept.join(u'\n').trimmed();
}

}  // namespace halvex
