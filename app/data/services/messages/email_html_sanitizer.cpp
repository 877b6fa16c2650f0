/*
 * Reduces mail HTML to a fixed set of tags and attributes, and shortens HTML without breaking a
 * tag or entity. sanitizeEmailHtml walks the input once from left to right and builds a new
 * string: text is copied with stray angle brackets escaped, while each tag is parsed by readTag
 * and written anew by writeTag from its parsed parts. Names are compared in lower case, and
 * attribute values are judged in decoded form, because that is how a browser reads them. The
 * cutting function relies on "<" appearing only in tags, as it does in the sanitiser's output.
 */
#include "data/services/messages/email_html_sanitizer.h"

#include "data/services/messages/email_editor_utils.h"

#include <QSet>

namespace halvex {

namespace {

// Whatever is not listed loses its tag but keeps its text. Entries must be lower case, since
// readTag lowers the names and the lookup is exact.
const QSet<QString>& allowedTags() {
    static const QSet<QString> tags = {
        u"a"_qs,     u"b"_qs,     u"strong"_qs, u"i"_qs,          u"em"_qs,   u"u"_qs,      u"s"_qs,
        u"small"_qs, u"sub"_qs,   u"sup"_qs,    u"span"_qs,       u"div"_qs,  u"p"_qs,      u"br"_qs,
        u"hr"_qs,    u"ul"_qs,    u"ol"_qs,     u"li"_qs,         u"h1"_qs,   u"h2"_qs,     u"h3"_qs,
        u"h4"_qs,    u"h5"_qs,    u"h6"_qs,     u"blockquote"_qs, u"font"_qs, u"center"_qs, u"table"_qs,
        u"thead"_qs, u"tbody"_qs, u"tr"_qs,     u"td"_qs,         u"th"_qs,
    };
    return tags;
}

// Elements dropped together with everything inside them.
const QSet<QString>& droppedWithContent() {
    // Removing only the tags of these elements would leave their content, such as script source,
    // as visible text. This set is consulted before the allowed tags, so a name in both would be
    // dropped.
    static const QSet<QString> tags = {
        u"script"_qs,  u"style"_qs,     u"iframe"_qs, u"frame"_qs, u"frameset"_qs, u"object"_qs,
        u"embed"_qs,   u"applet"_qs,    u"svg"_qs,    u"math"_qs,  u"template"_qs, u"noscript"_qs,
        u"noembed"_qs, u"noframes"_qs,  u"head"_qs,   u"title"_qs, u"textarea"_qs, u"select"_qs,
        u"xmp"_qs,     u"plaintext"_qs, u"audio"_qs,  u"video"_qs, u"canvas"_qs,
    };
    return tags;
}

// One set serves all tags. Being listed is not enough for href and style, whose values writeTag
// checks as well.
const QSet<QString>& allowedAttributes() {
    static const QSet<QString> attrs = {u"href"_qs,    u"title"_qs,       u"style"_qs,       u"align"_qs, u"valign"_qs,
                                        u"colspan"_qs, u"rowspan"_qs,     u"color"_qs,       u"face"_qs,  u"size"_qs,
                                        u"width"_qs,   u"cellpadding"_qs, u"cellspacing"_qs, u"border"_qs};
    return attrs;
}

// The colon keeps a prefixed name like "o:p" in one piece, so it is looked up whole and not as
// "o".
bool isNameChar(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'-' || u == u'_' ||
           u == u':';
}

// A tag name has to start with a letter; this is why "<3" stays text.
bool isLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Character references decoded, for checking what a value means to the renderer.
QString decodeEntities(const QString& s) {
    QString out;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] != u'&') {
            out += s[i];
            continue;
        }
        // The reference is everything up to the next semicolon, however far away. In "&x &amp;"
        // the first "&" yields "x &amp", matches nothing and is copied; the second one then
        // decodes normally.
        const qsizetype semi = s.indexOf(u';', i);
        const QString ref = semi > i ? s.mid(i + 1, semi - i - 1) : QString();
        bool ok = false;
        uint cp = 0;
        if (ref.startsWith(u"#x", Qt::CaseInsensitive))
            cp = ref.mid(2).toUInt(&ok, 16);
        else if (ref.startsWith(u'#'))
            cp = ref.mid(1).toUInt(&ok, 10);
        // Zero and numbers above the last Unicode code point are left as written, as are digits
        // that fail to parse or overflow.
        if (ok && cp > 0 && cp <= 0x10FFFF) {
            out += QString::fromUcs4(reinterpret_cast<const char32_t*>(&cp), 1);
            // Moves onto the semicolon; the loop's own increment then steps behind it. Decoded
            // text is not read again, so "&amp;lt;" gives "&lt;".
            i = semi;
            continue;
        }
        static const std::pair<QStringView, QStringView> named[] = {
            {u"amp", u"&"},   {u"lt", u"<"},   {u"gt", u">"},       {u"quot", u"\""}, {u"apos", u"'"},
            {u"colon", u":"}, {u"tab", u"\t"}, {u"newline", u"\n"}, {u"nbsp", u" "}};
        bool found = false;
        for (const auto& [name, value] : named) {
            if (semi > i && ref.compare(name, Qt::CaseInsensitive) == 0) {
                out += value;
                i = semi;
                found = true;
                break;
            }
        }
        if (!found) out += s[i];
    }
    return out;
}

bool isSafeHref(const QString& value) {
    // A reduced copy for the check only; the value that gets written keeps its blanks. Relative
    // and empty links match no scheme and are refused.
    QString v;
    for (const QChar c : decodeEntities(value))
        if (c.unicode() > 0x20 && c.unicode() != 0x7F) v += c;  // browsers skip blanks and controls
    v = v.toLower();
    for (QStringView scheme : {u"http:", u"https:", u"mailto:", u"tel:"})
        if (v.startsWith(scheme)) return true;
    return false;
}

bool isSafeStyle(const QString& value) {
    // Without white space, "url (" and "url(" look the same to the word list. A single hit rejects
    // the whole style attribute, not just the one declaration.
    QString v;
    for (const QChar c : decodeEntities(value))
        if (!c.isSpace()) v += c.toLower();
    if (v.contains(u'\\')) return false;  // CSS escapes could spell any of the words below
    for (QStringView bad : {u"url(", u"expression", u"javascript:", u"vbscript:", u"@import", u"behavior",
                            u"-moz-binding", u"image(", u"image-set("})
        if (v.contains(bad)) return false;
    return true;
}

QString escapeAttribute(const QString& value) {
    // Values are written between double quotes, so a double quote has to be escaped as well, and
    // only after "&", or its own entity would be escaped again.
    QString out = EmailEditorUtils::escapeHtmlText(value);
    out.replace(u'"', u"&quot;"_qs);
    return out;
}

// The result of readTag. If complete is false, end is not set and the attributes may be partial,
// so callers must check it first.
struct Tag {
    QString name;  // lower case
    bool closing = false;
    std::vector<std::pair<QString, QString>> attributes;  // names lower case, values as written
    qsizetype end = 0;                                    // index after ">"
    bool complete = false;
};

// Reads a tag starting at s[i] == '<' followed by a letter or "/" and a letter.
Tag readTag(const QString& s, qsizetype i) {
    Tag tag;
    qsizetype p = i + 1;
    // Reading s[p] without a bounds check relies on the caller having seen a letter, or "/" and a
    // letter, behind the "<".
    if (s[p] == u'/') {
        tag.closing = true;
        ++p;
    }
    const qsizetype nameStart = p;
    while (p < s.size() && isNameChar(s[p])) ++p;
    tag.name = s.mid(nameStart, p - nameStart).toLower();
    // Each round reads one attribute. Slashes are skipped like blanks, so "<br/>" reads as "br"
    // without attributes.
    while (p < s.size()) {
        while (p < s.size() && (s[p].isSpace() || s[p] == u'/')) ++p;
        if (p >= s.size()) break;
        if (s[p] == u'>') {
            tag.end = p + 1;
            tag.complete = true;
            return tag;
        }
        const qsizetype attrStart = p;
        while (p < s.size() && !s[p].isSpace() && s[p] != u'=' && s[p] != u'>' && s[p] != u'/') ++p;
        // Guarantees progress: with a lone "=" the loop above stops at once, and p would otherwise
        // stay put forever.
        if (p == attrStart) ++p;  // a lone "=" or similar: skip it
        const QString attrName = s.mid(attrStart, p - attrStart).toLower();
        while (p < s.size() && s[p].isSpace()) ++p;
        QString value;
        if (p < s.size() && s[p] == u'=') {
            ++p;
            while (p < s.size() && s[p].isSpace()) ++p;
            if (p < s.size() && (s[p] == u'"' || s[p] == u'\'')) {
                const QChar quote = s[p];
                // Searching for the matching quote lets a ">" inside a quoted value belong to the
                // value instead of ending the tag.
                const qsizetype close = s.indexOf(quote, p + 1);
                if (close < 0) return tag;  // unterminated: incomplete tag
                value = s.mid(p + 1, close - p - 1);
                p = close + 1;
            } else {
                const qsizetype vs = p;
                while (p < s.size() && !s[p].isSpace() && s[p] != u'>') ++p;
                // An unquoted value may contain slashes, as in a link, and ends at white space or
                // ">".
                value = s.mid(vs, p - vs);
            }
        }
        // An attribute without "=" is stored with an empty value.
        if (!attrName.isEmpty()) tag.attributes.emplace_back(attrName, value);
    }
    // The input ended before a ">" was found, so complete is still false.
    return tag;
}

// The index after the end tag of `name` that closes the element opened before `from`, or -1.
qsizetype skipElement(const QString& s, qsizetype from, const QString& name) {
    qsizetype p = from;
    while (true) {
        const qsizetype lt = s.indexOf(u"</"_qs + name, p, Qt::CaseInsensitive);
        if (lt < 0) return -1;
        const qsizetype after = lt + 2 + name.size();
        // A longer name is not the end tag: "</scriptx>" does not close "script", so the search
        // goes on behind it.
        if (after < s.size() && isNameChar(s[after])) {
            p = after;
            continue;
        }
        // The first matching end tag counts; nested elements of the same name are not tracked.
        const qsizetype gt = s.indexOf(u'>', after);
        return gt < 0 ? -1 : gt + 1;
    }
}

QString writeTag(const Tag& tag) {
    // Attributes on an end tag are discarded.
    if (tag.closing) return u"</"_qs + tag.name + u'>';
    QString out = u"<"_qs + tag.name;
    for (const auto& [name, value] : tag.attributes) {
        if (!allowedAttributes().contains(name)) continue;  // on* handlers, src, srcset, id, class …
        if (name == u"href" && (tag.name != u"a" || !isSafeHref(value))) continue;
        if (name == u"style" && !isSafeStyle(value)) continue;
        // Decoding before escaping keeps the output stable: "a&amp;b" becomes "a&b" and then
        // "a&amp;b" again. Escaping the raw value would add another "amp;" with each pass.
        out += u' ' + name + u"=\""_qs + escapeAttribute(decodeEntities(value)) + u'"';
    }
    return out + u'>';
}

}  // namespace

QString sanitizeEmailHtml(const QString& html) {
    QString out;
    out.reserve(html.size());
    qsizetype i = 0;
    const qsizetype n = html.size();
    while (i < n) {
        const QChar c = html[i];
        if (c == u'>') {
            // Escaped so that a raw ">" in the output can only be the end of a tag.
            out += u"&gt;";
            ++i;
            continue;
        }
        if (c != u'<') {
            // Includes "&", so entities in the text pass through as written.
            out += c;
            ++i;
            continue;
        }
        // "<!-- … -->", "<!DOCTYPE …>", "<?…>": dropped.
        if (i + 1 < n && (html[i + 1] == u'!' || html[i + 1] == u'?')) {
            if (html.mid(i, 4) == u"<!--") {
                const qsizetype end = html.indexOf(u"-->", i + 4);
                // A comment without an end swallows the rest of the input.
                i = end < 0 ? n : end + 3;
            } else {
                const qsizetype end = html.indexOf(u'>', i + 2);
                i = end < 0 ? n : end + 1;
            }
            continue;
        }
        const bool startsTag =
            i + 1 < n && (isLetter(html[i + 1]) || (html[i + 1] == u'/' && i + 2 < n && isLetter(html[i + 2])));
        if (!startsTag) {
            out += u"&lt;";
            ++i;
            continue;
        }
        const Tag tag = readTag(html, i);
        if (!tag.complete) break;  // an unterminated tag ends the text
        i = tag.end;
        if (droppedWithContent().contains(tag.name)) {
            // An opening tag skips its whole element, or everything up to the end of the input if
            // no end tag follows. A stray end tag is dropped alone, so the text behind it stays.
            if (!tag.closing) {
                const qsizetype after = skipElement(html, i, tag.name);
                i = after < 0 ? n : after;
            }
            continue;
        }
        // For an unlisted tag nothing is written, and the loop goes on with its content:
        // "<button>Senden</button>" leaves "Senden".
        if (allowedTags().contains(tag.name)) out += writeTag(tag);
    }
    return out;
}

QString cutHtmlAtTagBoundary(const QString& html, qsizetype maxLength) {
    if (html.size() <= maxLength) return html;
    // The limit counts UTF-16 units, not visible characters.
    QString cut = html.left(maxLength);
    const qsizetype lt = cut.lastIndexOf(u'<');
    // A last "<" without a ">" behind it means the cut fell inside a tag: "ab<a h" becomes "ab".
    if (lt >= 0 && cut.indexOf(u'>', lt) < 0) cut.truncate(lt);
    const qsizetype amp = cut.lastIndexOf(u'&');
    // The same for an entity: "ab&am" becomes "ab". It runs after the tag step, so an "&" in a
    // split tag's attributes is already gone.
    if (amp >= 0 && cut.indexOf(u';', amp) < 0) cut.truncate(amp);
    // Drops the first half of a character stored as two units whose second half was cut off.
    if (!cut.isEmpty() && cut.back().isHighSurrogate()) cut.chop(1);
    return cut;
}

}  // namespace halvex
