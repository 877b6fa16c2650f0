#pragma once

#include "data/services/documents/practice_documents.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <qqmlintegration.h>

namespace halvex {

// The application's privacy policy under "datenschutz", its terms of use under any other kind.
const QList<DocumentBlock>& practiceDocumentAppendixBlocks(const QString& kind);

// The application's own legal texts (constant, in this order).
const QList<DocumentBlock>& privacyPolicyBlocks();
const QList<DocumentBlock>& termsOfUseBlocks();

// The document blocks for the views: lists of {kind: "heading" | "bullet" | "paragraph", text}.
class PracticeDocuments : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QVariantList blocks(const QString& text);
    Q_INVOKABLE static QVariantList appendixBlocks(const QString& kind);
    Q_INVOKABLE static QVariantList privacyPolicy();
    Q_INVOKABLE static QVariantList termsOfUse();
    Q_INVOKABLE static QString title(const QString& kind) { return practiceDocumentTitle(kind); }
    Q_INVOKABLE static QString appendixTitle(const QString& kind) { return practiceDocumentAppendixTitle(kind); }
    static QVariantList toVariant(const QList<DocumentBlock>& blocks);
};

}  // namespace halvex
