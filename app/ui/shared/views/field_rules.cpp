/*
 * Turns field text into cleaned text, suggestion lists, label markup and contact links. The free
 * functions hold the logic and keep no state beyond their compiled patterns. FieldRules adds the
 * text check's result as a map, and its link methods build a QUrl here and pass it to the desktop
 * through one helper.
 */
#include "ui/shared/views/field_rules.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QRegularExpression>

namespace halvex {

namespace {

// The pattern names what goes, so callers that keep a set of characters pass its negated class.
QString keepOnly(const QString& text, const QRegularExpression& drop) {
    QString out = text;
    out.remove(drop);
    return out;
}

void open(const QUrl& url) { QDesktopServices::openUrl(url); }

}  // namespace

QString collapseLineBreaks(const QString& text) {
    // The "+" takes a whole run as one match: "a\r\n\nb" becomes "a b", not three spaces.
    static const QRegularExpression runs(u"[\r\n]+"_qs);
    QString out = text;
    return out.replace(runs, u" "_qs);
}

QString stripLineBreaks(const QString& text) {
    static const QRegularExpression breaks(u"[\r\n]"_qs);
    return keepOnly(text, breaks);
}

QStringList filterSuggestions(const QStringList& suggestions, const QString& query) {
    // Every string starts with an empty one, so without this the whole list would match.
    if (query.isEmpty()) return {};
    const QString q = query.toLower();
    QStringList out;
    for (const auto& s : suggestions) {
        if (s.toLower().startsWith(q)) out << s;
    }
    return out;
}

QUrl mailtoUrl(const QString& address) {
    QUrl url;
    url.setScheme(u"mailto"_qs);
    url.setPath(address.trimmed(), QUrl::DecodedMode);
    return url;
}

QUrl telUrl(const QString& number) {
    static const QRegularExpression drop(u"[^0-9+ \\-]"_qs);
    QUrl url;
    url.setScheme(u"tel"_qs);
    // "+49 (0)30/12" becomes "+49 03012"; spaces survive the pattern, hence the trim of the ends.
    url.setPath(keepOnly(number, drop).trimmed(), QUrl::DecodedMode);
    return url;
}

QUrl whatsappUrl(const QString& number) {
    static const QRegularExpression drop(u"[^0-9+]"_qs);
    QUrl url;
    url.setScheme(u"https"_qs);
    url.setHost(u"wa.me"_qs);
    // With a host set, QUrl needs the path to start with a slash, or the URL is invalid.
    url.setPath(u"/"_qs + keepOnly(number, drop), QUrl::DecodedMode);
    return url;
}

QUrl mapSearchUrl(const QString& address) {
    QUrl url;
    url.setScheme(u"https"_qs);
    url.setHost(u"www.google.com"_qs);
    url.setPath(u"/maps/search/"_qs);
    // Encoded beforehand, since a bare "&" would end the value: "A & B" goes in as "A%20%26%20B".
    url.setQuery(u"api=1&query="_qs + QString::fromLatin1(QUrl::toPercentEncoding(address)), QUrl::StrictMode);
    return url;
}

QString buildRequiredFieldLabel(const QString& label, bool required, const QColor& errorColor) {
    if (!required) return label.toHtmlEscaped();
    // arg() binds to the literal alone, so a "%1" in the label stays as typed.
    return label.toHtmlEscaped() + u" <b><font color=\"%1\">*</font></b>"_qs.arg(errorColor.name(QColor::HexRgb));
}

QVariantMap FieldRules::check(const QString& value, bool required, bool isEmail, bool isPhone) const {
    const FieldCheck c = checkFieldText(value, required, isEmail, isPhone);
    QVariantMap out;
    // Without an error the key is left out, which QML reads as undefined.
    if (c.error) out.insert(u"error"_qs, *c.error);
    out.insert(u"runCallerValidator"_qs, c.runCallerValidator);
    return out;
}

bool FieldRules::hasLineBreak(const QString& text) const {
    return text.contains(u'\n') || text.contains(u'\r');
}

void FieldRules::copyToClipboard(const QString& text) const {
    if (auto* clipboard = QGuiApplication::clipboard()) clipboard->setText(text);
}

void FieldRules::openMailProgram(const QString& address) const { open(mailtoUrl(address)); }
void FieldRules::call(const QString& number) const { open(telUrl(number)); }
void FieldRules::openWhatsapp(const QString& number) const { open(whatsappUrl(number)); }
void FieldRules::openMapSearch(const QString& address) const { open(mapSearchUrl(address)); }

}  // namespace halvex
