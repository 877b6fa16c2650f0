#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QVariantList>
#include <QVariantMap>

namespace halvex {

// The navigation views' rules for QML (singleton MainNavLayout).
class MainNavLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE int railFits(double height, double topInset, double bottomInset) const;
    // {own, overflow, count}
    Q_INVOKABLE QVariantMap railSplit(int itemCount, int fits) const;
    Q_INVOKABLE QVariantMap barSplit(int itemCount, double width) const;
    Q_INVOKABLE int selectedDestination(const QVariantMap& split, int activeIndex) const;
    Q_INVOKABLE int tapDestination(double x, double width, int destinations) const;
    // The "Mehr" badge of the overflow item types (names), or null.
    Q_INVOKABLE QVariant overflowBadge(const QStringList& overflowTypes, const QVariantMap& badges) const;
    Q_INVOKABLE QString countText(int count) const;
};

}  // namespace halvex
