#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QStringList>

namespace halvex {

// QML singleton AbsenceReasons: the reasons of an absence as the absence form offers them.
class AbsenceReasons : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The five labels in their order: "Urlaub" … "Sonstiges".
    Q_INVOKABLE QStringList labels() const;
    // The label of the reason a stored text names, read trimmed and regardless of case; "Sonstiges" for
    // any other text.
    Q_INVOKABLE QString labelOf(const QString& stored) const;
};

}  // namespace halvex
