#pragma once

#include <QString>

namespace halvex {

// Mail HTML from outside (AI answers, pasted footers, bodies and footers the backend stored) reduced
// to an allowlist before it is saved or shown: formatting tags only (text, paragraphs, lists,
// headings, links, simple tables), links only to http, https, mailto and tel, no event handlers, no
// scripts, frames, forms or images, styles without url(), expressions or imports. Text outside tags is
// kept; a stray "<" becomes "&lt;". Every tag is written back in a normalised form.
QString sanitizeEmailHtml(const QString& html);

// The first `maxLength` characters of sanitised HTML, cut back so that no tag or entity is split.
QString cutHtmlAtTagBoundary(const QString& html, qsizetype maxLength);

}  // namespace halvex
