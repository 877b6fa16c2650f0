/*
 * Gives QML the mail-body helpers by forwarding to the shared editor functions, and keeps no state
 * of its own. The body preview ends in renderableHtml, which sanitises first and only then makes
 * the result renderable.
 */
#include "data/services/messages/email_preview_qml.h"

#include "data/services/messages/email_editor_utils.h"
#include "data/services/messages/email_html_sanitizer.h"

namespace halvex {

QString EmailPreviewQml::initials(const QString& name) const { return emailPreviewInitials(name); }

QString EmailPreviewQml::renderableHtml(const QString& html) const {
    return EmailEditorUtils::toRenderableHtml(sanitizeEmailHtml(html), EmailBodyFormat::html);
}

bool EmailPreviewQml::looksLikeHtml(const QString& text) const { return EmailEditorUtils::looksLikeHtml(text); }

QString EmailPreviewQml::htmlToText(const QString& html) const { return EmailEditorUtils::htmlToText(html); }

QString EmailPreviewQml::textToHtmlSource(const QString& text) const {
    return EmailEditorUtils::textToHtmlSource(text);
}

QString EmailPreviewQml::previewBodyHtml(const QString& text, bool isHtml, const QVariantMap& overrides) const {
    PlaceholderValues values;
    for (auto it = overrides.begin(); it != overrides.end(); ++it) values.emplace_back(it.key(), it.value().toString());
    const auto format = isHtml ? EmailBodyFormat::html : EmailBodyFormat::plainText;
    // Placeholders are filled before sanitising, so markup that arrives in an override value goes
    // through the allowlist as well.
    return renderableHtml(EmailEditorUtils::previewBodyHtml(text, format, values));
}

}  // namespace halvex
