#pragma once

#include "utils/field_text_check.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

namespace halvex {

// Every run of carriage returns and line feeds becomes one space.
QString collapseLineBreaks(const QString& text);
// Every carriage return and line feed is removed.
QString stripLineBreaks(const QString& text);
// The suggestions whose lower-case form starts with the query in lower case, in their order;
// none for an empty query.
QStringList filterSuggestions(const QStringList& suggestions, const QString& query);

// Contact links, built with QUrl so that no part of a stored value can add to them.
// "mailto:" with the address as the path only (a "?" or "#" in it is percent-encoded).
QUrl mailtoUrl(const QString& address);
// "tel:" with the number reduced to digits, "+", spaces and "-".
QUrl telUrl(const QString& number);
// The WhatsApp chat link: the number reduced to digits and "+" as the path.
QUrl whatsappUrl(const QString& number);
// The Google Maps web search with api=1 and the address as the query value.
QUrl mapSearchUrl(const QString& address);

// The label of a form field as rich text: the escaped label, and for a required field a space
// and a bold asterisk in the error colour. RequiredFieldLabel.qml draws it with its tooltip.
QString buildRequiredFieldLabel(const QString& label, bool required, const QColor& errorColor);

// The helpers above for the views (singleton FieldRules), and the clipboard and link opening.
class FieldRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;

    // {error: text or undefined, runCallerValidator: bool}
    Q_INVOKABLE QVariantMap check(const QString& value, bool required, bool isEmail, bool isPhone) const;
    // The message of a typed postcode that is not five digits; empty when it is, or when empty.
    Q_INVOKABLE QString postcodeIssue(const QString& value) const { return halvex::postcodeIssue(value).value_or(QString()); }
    Q_INVOKABLE QString collapseLineBreaks(const QString& text) const { return halvex::collapseLineBreaks(text); }
    Q_INVOKABLE QString stripLineBreaks(const QString& text) const { return halvex::stripLineBreaks(text); }
    Q_INVOKABLE bool hasLineBreak(const QString& text) const;
    Q_INVOKABLE QStringList filterSuggestions(const QStringList& suggestions, const QString& query) const {
        return halvex::filterSuggestions(suggestions, query);
    }
    Q_INVOKABLE QString buildRequiredFieldLabel(const QString& label, bool required, const QColor& errorColor) const {
        return halvex::buildRequiredFieldLabel(label, required, errorColor);
    }

    Q_INVOKABLE void copyToClipboard(const QString& text) const;
    // Fire and forget: nothing is reported when no application opens the link.
    Q_INVOKABLE void openMailProgram(const QString& address) const;
    Q_INVOKABLE void call(const QString& number) const;
    Q_INVOKABLE void openWhatsapp(const QString& number) const;
    Q_INVOKABLE void openMapSearch(const QString& address) const;
};

}  // namespace halvex
