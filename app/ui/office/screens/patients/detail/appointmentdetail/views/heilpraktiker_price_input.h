#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace halvex {

// The euro field of a fee item for QML (singleton HeilpraktikerPriceInput): the billing rules' reading
// and input formatting of amounts.
class HeilpraktikerPriceInput : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // Cents of a typed amount; 0 for an empty or unreadable entry.
    Q_INVOKABLE qint64 parse(const QString& text) const;
    // The field's starting text: euros with a comma and two decimals, empty for 0.
    Q_INVOKABLE QString format(qint64 cents) const;
    // Only digits, "," and "." are kept.
    Q_INVOKABLE QString filter(const QString& typed) const;
};

}  // namespace halvex
