#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>

#include <optional>

namespace halvex {

// Whether the machine has a camera, asked once per capture view. Tests fix the answer.
class CaptureDevices : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    explicit CaptureDevices(QObject* parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE bool hasCamera() const;

    // A fixed answer for hasCamera; none asks the platform again.
    static void setCameraPresent(std::optional<bool> present);
};

}  // namespace halvex
