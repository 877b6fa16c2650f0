#pragma once

#include "data/billing/treatment_rules.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <qqmlintegration.h>

#include <vector>

namespace halvex {

// The fee agreement's rows and texts for the sheet on screen. Rows are lists of
// {name, count, unitPriceCents}.
class FeeAgreementPaperText : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE static QString intro();
    Q_INVOKABLE static QString payment();
    Q_INVOKABLE static QString appointments();
    // Per row {name, quantity: count + " × " + unit price, amount}, money as "25,50 €".
    Q_INVOKABLE static QVariantList lines(const QVariantList& rows);
    Q_INVOKABLE static QString total(const QVariantList& rows);

    static QVariantList toVariant(const std::vector<FeeAgreementRow>& rows);
    static std::vector<FeeAgreementRow> fromVariant(const QVariantList& rows);
};

}  // namespace halvex
