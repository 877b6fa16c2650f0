#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <qqmlintegration.h>

namespace halvex {

// Settings of the build that the brand and legal views show: the maker's download page (host and path),
// the publisher's three address lines, the developer named in the privacy policy, the version.
class BrandInfo : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString downloadPage READ downloadPage CONSTANT)
    Q_PROPERTY(QStringList publisherLines READ publisherLines CONSTANT)
    Q_PROPERTY(QString version READ version CONSTANT)
public:
    using QObject::QObject;
    static QString downloadPage();
    static QStringList publisherLines();
    // The developer's business name and postal address on one line.
    static QString developerLine();
    // The application's version without build number; empty when it cannot be read.
    static QString version();
};

}  // namespace halvex
