#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QSizeF>
#include <QString>

#include <optional>

#include <QQuickItem>

namespace halvex {

// The screen's shape for a view: the size of the window that shows it.
bool isPortrait(QSizeF screen);
bool isScreenWidthSmaller(QSizeF screen, qreal width);
bool isScreenWidthBigger(QSizeF screen, qreal width);
// True only on a phone or tablet operating system whose shortest screen side is at least 550.
bool isTablet(QSizeF screen);

// Asset paths of the header pictures of the patient, therapist and appointment pages.
QString patientBackgroundImage(const std::optional<QString>& gender);
QString therapistBackgroundImage(const std::optional<QString>& gender);
QString appointmentBackgroundImage(const std::optional<QString>& patientGender,
                                   const std::optional<QString>& therapistGender);

// The same for QML (singleton ScreenShape); a view passes itself as the context.
class ScreenShape : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE bool isPortrait(QQuickItem* context) const;
    Q_INVOKABLE bool isScreenWidthSmaller(QQuickItem* context, qreal width) const;
    Q_INVOKABLE bool isScreenWidthBigger(QQuickItem* context, qreal width) const;
    Q_INVOKABLE bool isTablet(QQuickItem* context) const;
    Q_INVOKABLE QString patientBackgroundImage(const QString& gender) const;
    Q_INVOKABLE QString therapistBackgroundImage(const QString& gender) const;
    Q_INVOKABLE QString appointmentBackgroundImage(const QString& patientGender, const QString& therapistGender) const;
};

}  // namespace halvex
