#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantMap>

namespace halvex {

// The body helpers for mail views in QML (singleton EmailPreview).
class EmailPreviewQml : public QObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(EmailPreview)
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString initials(const QString& name) const;
    // Sanitised HTML for showing; "<div></div>" for a blank body.
    Q_INVOKABLE QString renderableHtml(const QString& html) const;
    Q_INVOKABLE bool looksLikeHtml(const QString& text) const;
    Q_INVOKABLE QString htmlToText(const QString& html) const;
    Q_INVOKABLE QString textToHtmlSource(const QString& text) const;
    // The text filled with sample values as renderable, sanitised HTML; overrides by key (a map has no
    // order: overridden keys keep their place, new ones follow in key order).
    Q_INVOKABLE QString previewBodyHtml(const QString& text, bool isHtml, const QVariantMap& overrides = {}) const;
};

}  // namespace halvex
