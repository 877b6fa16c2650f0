/*
 * Prepares a stored mail body for display. renderableSentMailHtml turns it into HTML with visible
 * line breaks, parseComposedEmailBody builds on that to split off the footer, and mailBodySegments
 * divides HTML into text and buttons. Tags are found with regular expressions, not in a parsed
 * document.
 */
#include "data/services/messages/sent_mail_body.h"

#include "data/services/messages/email_editor_utils.h"
#include "data/services/messages/email_html_sanitizer.h"

#include <QRegularExpression>
#include <QTextDocumentFragment>

namespace halvex {

namespace {

const auto kOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

QString styleOf(const QString& attributes) {
    static const QRegularExpression style(uR"re(\bstyle\s*=\s*("([^"]*)"|'([^']*)'))re"_qs, kOptions);
    const auto m = style.match(attributes);
    if (!m.hasMatch()) return {};
    // A double-quoted value lands in group 2, a single-quoted one in group 3. A group that took no
    // part is null, whereas an empty style="" is not, so isNull() tells the two forms apart.
    return m.captured(2).isNull() ? m.captured(3) : m.captured(2);
}

QString linkText(const QString& inner) { return QTextDocumentFragment::fromHtml(inner).toPlainText().trimmed(); }

}  // namespace

QString renderableSentMailHtml(const QString& body) {
    if (!EmailEditorUtils::looksLikeHtml(body)) {
        // Escaping comes before the breaks are inserted, or the added "<br>" tags would be escaped
        // too.
        QString text = EmailEditorUtils::escapeHtmlText(body);
        text.replace(u"\r\n"_qs, u"\n"_qs);
        text.replace(u'\n', u"<br>"_qs);
        return u"<div style=\"font-family: Arial, sans-serif;\">"_qs + text + u"</div>"_qs;
    }
    static const QRegularExpression openDiv(uR"re(<div\b([^>]*)>)re"_qs, kOptions);
    static const QRegularExpression preWrap(uR"re(white-space:\s*pre-wrap)re"_qs, kOptions);
    static const QRegularExpression closeDiv(uR"re(</div\s*>)re"_qs, QRegularExpression::CaseInsensitiveOption);
    QString out;
    qsizetype from = 0;
    auto it = openDiv.globalMatch(body);
    while (it.hasNext()) {
        const auto m = it.next();
        if (m.capturedStart() < from) continue;  // inside a block already rewritten
        if (!preWrap.match(styleOf(m.captured(1))).hasMatch()) continue;
        const qsizetype contentStart = m.capturedEnd();
        const auto close = closeDiv.match(body, contentStart);
        // An unclosed div reaches to the end of the body.
        const qsizetype contentEnd = close.hasMatch() ? close.capturedStart() : body.size();
        QString content = body.mid(contentStart, contentEnd - contentStart);
        content.remove(u'\r');
        content.replace(u'\n', u"<br>"_qs);
        out += body.mid(from, contentStart - from) + content;
        // The closing tag is not copied yet; the next round or the final return does that,
        // starting from here.
        from = contentEnd;
    }
    return out + body.mid(from);
}

ParsedEmailBody parseComposedEmailBody(const QString& storedBody) {
    const QString html = renderableSentMailHtml(storedBody).trimmed();
    // The greedy first group takes as much as it can, so the match settles on the last fitting
    // div.
    static const QRegularExpression footerDiv(
        uR"re(^(.*)<div\b[^>]*\bstyle\s*=\s*["'][^"']*margin-top:\s*16px[^>]*>(.*)</div\s*>\s*$)re"_qs, kOptions);
    const auto m = footerDiv.match(html);
    if (m.hasMatch() && !m.captured(1).trimmed().isEmpty() && !m.captured(2).trimmed().isEmpty())
        return {.body = m.captured(1), .footer = m.captured(2)};
    return {.body = html, .footer = std::nullopt};
}

std::vector<MailBodySegment> mailBodySegments(const QString& html) {
    static const QRegularExpression link(uR"re(<a\b([^>]*)>(.*?)</a\s*>)re"_qs, kOptions);
    const QString clean = sanitizeEmailHtml(html);
    std::vector<MailBodySegment> out;
    QString pending;
    qsizetype from = 0;
    auto it = link.globalMatch(clean);
    while (it.hasNext()) {
        const auto m = it.next();
        pending += clean.mid(from, m.capturedStart() - from);
        from = m.capturedEnd();
        const QString label = linkText(m.captured(2));
        if (styleOf(m.captured(1)).contains(u"inline-block"_qs, Qt::CaseInsensitive)) {
            // Blanks between two buttons make no segment of their own.
            if (!pending.trimmed().isEmpty()) out.push_back({.html = pending});
            pending.clear();
            out.push_back({.isButton = true, .label = label});
        } else {
            pending += u"<u>"_qs + EmailEditorUtils::escapeHtmlText(label) + u"</u>"_qs;
        }
    }
    pending += clean.mid(from);
    // Blank input still yields one segment, so the result is never empty.
    if (!pending.trimmed().isEmpty() || out.empty()) out.push_back({.html = pending});
    return out;
}

}  // namespace halvex
