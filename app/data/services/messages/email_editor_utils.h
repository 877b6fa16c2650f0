#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace halvex {

enum class EmailBodyFormat { plainText, html };

// Placeholder key to value, in order.
using PlaceholderValues = std::vector<std::pair<QString, QString>>;

// Moving mail bodies between plain text and HTML, and filling them with sample values for previews.
class EmailEditorUtils {
public:
    EmailEditorUtils() = delete;

    // The trimmed text holds a "<" followed by an ASCII letter and, somewhere after it, a ">".
    static bool looksLikeHtml(const QString& text);
    static EmailBodyFormat inferFormat(const QString& text);
    // Line breaks for <br>, closing p/div/li and bullets for list items; tags removed, the common
    // entities decoded, runs of empty lines cut to one, trimmed.
    static QString htmlToText(const QString& html);
    // The text escaped, line feeds as <br>, in one pre-wrapping div; a blank text gives "".
    static QString textToHtmlSource(const QString& text);
    static QString toRenderableHtml(const QString& text, EmailBodyFormat format);
    static QString convertBodyForFormat(const QString& text, EmailBodyFormat from, EmailBodyFormat to);

    // The preview's sample values (a male sample patient), in order.
    static const PlaceholderValues& previewValues();
    // The sample patient of the preview values as a recipient.
    static QString previewRecipientName();
    static QString previewRecipientEmail();
    // The sample values with the overrides laid over them (an overridden key keeps its place, a new
    // one goes last), each key replaced in one pass. Values go in as text: placeholder keys inside
    // them are dropped.
    static QString replacePlaceholdersWithPreviewValues(const QString& text, const PlaceholderValues& overrides = {});
    // The renderable HTML of the text filled with sample values. In an HTML body the values are
    // escaped (line feeds become <br>) so that no value adds markup.
    static QString previewBodyHtml(const QString& text, EmailBodyFormat format,
                                   const PlaceholderValues& overrides = {});

    // "&", "<", ">" escaped for element content; quotes stay.
    static QString escapeHtmlText(const QString& text);
};

// The letters in the preview's avatar: the first letters of the first two words, the first two
// letters of a single word, a single letter twice, "EM" for no name; upper case.
QString emailPreviewInitials(const QString& name);

}  // namespace halvex
