#pragma once

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>

namespace halvex {

// Handles on the mounted views the view model animates: the day and week timelines and the mini
// calendar's month grid. A view sets its handle while it is shown; an unset handle skips the animation.
// The timelines offer animateToDate(date), the month grid animateToMonth(date).
class CalendarKeys : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the calendar's view model")
    Q_PROPERTY(QObject* dayTimeline MEMBER dayTimeline NOTIFY changed)
    Q_PROPERTY(QObject* weekTimeline MEMBER weekTimeline NOTIFY changed)
    Q_PROPERTY(QObject* monthGrid MEMBER monthGrid NOTIFY changed)
public:
    using QObject::QObject;
    QPointer<QObject> dayTimeline;
    QPointer<QObject> weekTimeline;
    QPointer<QObject> monthGrid;
Q_SIGNALS:
    void changed();
};

}  // namespace halvex
