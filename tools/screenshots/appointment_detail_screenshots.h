#pragma once

#include "screenshot_views.h"

#include <QObject>
#include <QVariant>

namespace halvex::screenshots {

// Fills every content the appointment page builds with the sample of one kind.
class AppointmentDetailFiller : public QObject {
    Q_OBJECT
public:
    AppointmentDetailFiller(QString kind, QObject* parent) : QObject(parent), m_kind(std::move(kind)) {}
    Q_INVOKABLE void fill(QObject* page, const QVariant& appointment);

private:
    QString m_kind;
};

// The appointment page: the overview (planned, requested, cancelled, Heilpraktiker, past planned,
// deleted patient), the prescription tab, an orphan's "Weitere Termine", the media tab, the
// Heilpraktiker items; and the report page (empty, with a restored draft, the AI running).
std::vector<ScreenshotView> appointmentDetailScreenshotViews();

}  // namespace halvex::screenshots
