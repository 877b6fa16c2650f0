#pragma once

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// A stored mail body made showable: HTML stays as it is, except that line breaks inside pre-wrapping
// divs become "<br>"; plain text is escaped, its line feeds become "<br>" and it goes into one Arial div.
QString renderableSentMailHtml(const QString& body);

// The mail text and, when the body ends in a div with a 16 px top margin (the last such div that closes
// with the body's last "</div>"), that div's content as the footer. Both parts must be non-blank for
// the split; otherwise the whole text is the body.
struct ParsedEmailBody {
    QString body;
    std::optional<QString> footer;
    bool operator==(const ParsedEmailBody&) const = default;
};
ParsedEmailBody parseComposedEmailBody(const QString& storedBody);

// One segment of a mail body for a text view that cannot draw inline-block boxes: HTML, or the label of a
// call-to-action link that the view draws as a button.
struct MailBodySegment {
    bool isButton = false;
    QString html;   // HTML segments
    QString label;  // buttons
    bool operator==(const MailBodySegment&) const = default;
};
// Sanitises the HTML and splits it at its call-to-action links (links whose style holds "inline-block");
// every other link becomes underlined text. No link stays a link.
std::vector<MailBodySegment> mailBodySegments(const QString& html);

}  // namespace halvex
