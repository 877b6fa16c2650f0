#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QString>

namespace halvex {

// The capture source used last ("camera", "scanner", "card", "upload"), kept in the device's
// preferences under "capture_tabs_last_source" (in memory only when there are none).
class CaptureSourceMemory : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CaptureSourceMemory(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE QString last() const;
    Q_INVOKABLE void remember(const QString& source);
};

}  // namespace halvex
