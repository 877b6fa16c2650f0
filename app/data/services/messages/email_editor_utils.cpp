/*
 * Converts mail bodies between plain text and HTML and fills their placeholders with sample data
 * for a preview. Conversions to HTML run through escapeHtmlText and textToHtmlSource, the way back
 * through htmlToText, which loses layout. For previews the sample values and the caller's
 * overrides are merged first; whether they are escaped before or after being put into the body
 * depends on the body's format. The functions keep no state apart from constants built once.
 */
#include "data/services/messages/email_editor_utils.h"

#include "data/services/messages/placeholders.h"

#include <QRegularExpression>

#include <algorithm>

namespace halvex {

namespace {

// Tag names may come in any letter case, so "<STYLE>" closed by "</style>" has to match as well.
const auto kOptions = QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption;

// Several preview values and the recipient name are composed from these constants, so they agree
// with each other. The recipient's mail address is a separate literal and must be changed by hand
// along with the name.
const QString kSampleFirstName = u"Jonas"_qs;
const QString kSampleLastName = u"Becker"_qs;
const QString kSampleTherapist = u"Anna Schneider"_qs;
const QString kSamplePractice = u"Physiotherapie am Stadtpark"_qs;
const QString kSampleLink = u"https://praxis.example/fragebogen"_qs;

// Digits and blanks do not count, which keeps "x <3" and "a < b" from being taken for tags.
bool isAsciiLetter(QChar c) {
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z');
}

// Works on a copy, so the shared sample values stay as they are. If the overrides name a key
// twice, the later entry wins, because the second search finds what the first one stored.
PlaceholderValues mergedValues(const PlaceholderValues& overrides) {
    PlaceholderValues values = EmailEditorUtils::previewValues();
    for (const auto& entry : overrides) {
        auto it = std::find_if(values.begin(), values.end(), [&](const auto& e) { return e.first == entry.first; });
        if (it != values.end())
            it->second = entry.second;
        else
            values.push_back(entry);
    }
    // Runs after the merge so that overrides are covered too; a value holding "{{terminliste}}"
    // must not bring another key into the text.
    for (auto& [_, v] : values) v = withoutPlaceholderKeys(v);
    return values;
}

}  // namespace

bool EmailEditorUtils::looksLikeHtml(const QString& text) {
    const QString t = text.trimmed();
    // The first "<" with a letter decides. If no ">" follows it, none can follow a later "<"
    // either, so searching on would not change the answer. The bound i + 1 also covers empty text.
    for (qsizetype i = 0; i + 1 < t.size(); ++i)
        if (t[i] == u'<' && isAsciiLetter(t[i + 1])) return t.indexOf(u'>', i + 2) >= 0;
    return false;
}

EmailBodyFormat EmailEditorUtils::inferFormat(const QString& text) {
    return looksLikeHtml(text) ? EmailBodyFormat::html : EmailBodyFormat::plainText;
}

// The order of the steps matters: elements with hidden content go first, then tags with a meaning
// for the layout become characters, then the other tags go, and entities are decoded last.
QString EmailEditorUtils::htmlToText(const QString& html) {
    static const QRegularExpression style(u"<style[\\s\\S]*?</style>"_qs, kOptions);
    static const QRegularExpression script(u"<script[\\s\\S]*?</script>"_qs, kOptions);
    static const QRegularExpression br(u"<br\\s*/?>"_qs, kOptions);
    static const QRegularExpression closeP(u"</p>"_qs, kOptions);
    static const QRegularExpression closeDiv(u"</div>"_qs, kOptions);
    static const QRegularExpression closeLi(u"</li>"_qs, kOptions);
    static const QRegularExpression openLi(u"<li[^>]*>"_qs, kOptions);
    static const QRegularExpression tag(u"<[^>]+>"_qs, kOptions);
    static const QRegularExpression emptyLines(u"\n{3,}"_qs);
    QString s = html;
    // Removed with their content; the general tag pattern below would leave the CSS and script
    // text standing in the mail.
    s.remove(style);
    s.remove(script);
    s.replace(br, u"\n"_qs);
    s.replace(closeP, u"\n"_qs);
    s.replace(closeDiv, u"\n"_qs);
    s.replace(closeLi, u"\n"_qs);
    s.replace(openLi, u"• "_qs);
    s.remove(tag);
    // Only after the tags are gone, since "&lt;b&gt;" becomes "<b>" here and would otherwise be
    // removed as a tag.
    s.replace(u"&nbsp;"_qs, u" "_qs)
        .replace(u"&amp;"_qs, u"&"_qs)
        .replace(u"&lt;"_qs, u"<"_qs)
        .replace(u"&gt;"_qs, u">"_qs)
        .replace(u"&quot;"_qs, u"\""_qs)
        .replace(u"&#039;"_qs, u"'"_qs);
    // Closing tags add line feeds to those already in the source: "</div>" followed by four line
    // feeds makes five, which shrink to two, that is one empty line.
    s.replace(emptyLines, u"\n\n"_qs);
    return s.trimmed();
}

QString EmailEditorUtils::escapeHtmlText(const QString& text) {
    QString out;
    out.reserve(text.size() + 16);
    // One pass over the source characters, so the "&" of an entity just written is not escaped
    // again.
    for (const QChar c : text) {
        if (c == u'&')
            out += u"&amp;";
        else if (c == u'<')
            out += u"&lt;";
        else if (c == u'>')
            out += u"&gt;";
        else
            out += c;
    }
    return out;
}

QString EmailEditorUtils::textToHtmlSource(const QString& text) {
    if (text.trimmed().isEmpty()) return QString();
    // Escaping has to precede the line breaks, or the inserted "<br>" would show as text. The
    // untrimmed text is used, because the div's pre-wrap style keeps leading blanks visible.
    QString body = escapeHtmlText(text);
    body.replace(u'\n', u"<br>"_qs);
    return u"<div style=\"white-space: pre-wrap; font-family: Arial, sans-serif;\">"_qs + body + u"</div>"_qs;
}

QString EmailEditorUtils::toRenderableHtml(const QString& text, EmailBodyFormat format) {
    // HTML passes through unchanged; only a blank body is replaced, by an empty element.
    if (format == EmailBodyFormat::html) return text.trimmed().isEmpty() ? u"<div></div>"_qs : text;
    return textToHtmlSource(text);
}

QString EmailEditorUtils::convertBodyForFormat(const QString& text, EmailBodyFormat from, EmailBodyFormat to) {
    // Returning early keeps the text exact; a detour through the other format would trim it and
    // shrink its empty lines.
    if (from == to) return text;
    return to == EmailBodyFormat::html ? textToHtmlSource(text) : htmlToText(text);
}

QString EmailEditorUtils::previewRecipientName() { return kSampleFirstName + u' ' + kSampleLastName; }

QString EmailEditorUtils::previewRecipientEmail() { return u"jonas.becker@beispiel.de"_qs; }

const PlaceholderValues& EmailEditorUtils::previewValues() {
    // Built at the first call and kept for the rest of the run, so the returned reference stays
    // valid. Two values contain line feeds, which an HTML preview has to turn into "<br>".
    static const PlaceholderValues values = {
        {u"{{anrede_lieb}}"_qs, u"Lieber"_qs},
        {u"{{anrede_formell}}"_qs, u"Sehr geehrter Herr "_qs + kSampleLastName},
        {u"{{patient_vollname}}"_qs, kSampleFirstName + u' ' + kSampleLastName},
        {u"{{patient_vorname}}"_qs, kSampleFirstName},
        {u"{{patient_nachname}}"_qs, kSampleLastName},
        {u"{{termin_datum}}"_qs, u"24.03.2026"_qs},
        {u"{{termin_uhrzeit}}"_qs, u"14:30"_qs},
        {u"{{terminliste}}"_qs, u"24.03.2026, 14:30 Uhr ("_qs + kSampleTherapist + u")\n31.03.2026, 15:00 Uhr ("_qs +
                                    kSampleTherapist + u")"_qs},
        {u"{{praxis_name}}"_qs, kSamplePractice},
        {u"{{aufgaben}}"_qs,
         u"Bitte fülle den Anamnesebogen aus und vervollständige deine Daten.\nJetzt ausfüllen: "_qs + kSampleLink},
        {u"{{therapeut_name}}"_qs, kSampleTherapist},
        {u"{{rechnungsnummer}}"_qs, u"R-2026-104"_qs},
        {u"{{offener_betrag}}"_qs, u"86,00 €"_qs},
        {u"{{anzahl_auswahl}}"_qs, u"42"_qs},
        {u"{{statistik_zeitraum}}"_qs, u"Letzte 12 Monate"_qs},
        {u"{{statistik_altersgruppe}}"_qs, u"25-34"_qs},
        {u"{{statistik_geschlecht}}"_qs, u"Männlich"_qs},
    };
    return values;
}

QString EmailEditorUtils::replacePlaceholdersWithPreviewValues(const QString& text,
                                                               const PlaceholderValues& overrides) {
    // Values go in unescaped here; for an HTML body use previewBodyHtml.
    if (text.isEmpty()) return text;
    return replacePlaceholderKeys(text, mergedValues(overrides));
}

QString EmailEditorUtils::previewBodyHtml(const QString& text, EmailBodyFormat format,
                                          const PlaceholderValues& overrides) {
    // In plain text the values go in first and the whole result is escaped once. Escaping them
    // beforehand would turn "A&B" into "A&amp;amp;B".
    if (format == EmailBodyFormat::plainText || text.isEmpty())
        return toRenderableHtml(replacePlaceholdersWithPreviewValues(text, overrides), format);
    PlaceholderValues values = mergedValues(overrides);
    // In HTML only the values may be escaped, as the body's own markup has to survive.
    for (auto& [_, v] : values) v = escapeHtmlText(v).replace(u'\n', u"<br>"_qs);
    return toRenderableHtml(replacePlaceholderKeys(text, values), format);
}

QString emailPreviewInitials(const QString& name) {
    // Splitting at white space only means that a hyphenated name counts as one word:
    // "Sammel-E-Mail" gives "SA".
    const QStringList parts = name.trimmed().split(QRegularExpression(u"\\s+"_qs), Qt::SkipEmptyParts);
    if (parts.isEmpty()) return u"EM"_qs;
    // One letter is one code point (a letter outside the basic plane is two UTF-16 units).
    auto firstLetter = [](const QString& s) { return s.left(s.at(0).isHighSurrogate() && s.size() > 1 ? 2 : 1); };
    QString initials;
    if (parts.size() >= 2) {
        initials = firstLetter(parts[0]) + firstLetter(parts[1]);
    } else {
        const QString& p = parts[0];
        const QString a = firstLetter(p);
        // The rest after the first letter is not empty in the first branch, which firstLetter
        // needs because it reads index 0.
        initials = p.size() > a.size() ? a + firstLetter(p.mid(a.size())) : a + a;
    }
    return initials.toUpper();
}

}  // namespace halvex
