#pragma once

#include "core/timestamp.h"
#include "data/entities/db/appointment.h"
#include "ui/shared/views/dialog_host.h"

#include <QtQml/qqmlregistration.h>
#include <QDateTime>
#include <QObject>
#include <QVariantList>

#include <functional>
#include <optional>
#include <vector>

namespace halvex {

// The statuses the status dialog offers, in the enumeration's order: "Stattgefunden" and "Nicht
// erschienen" only once the appointment has begun (start not after now), "Anfrage" never.
std::vector<AppointmentStatus> offeredAppointmentStatuses(const Timestamp& start, const Timestamp& now);
// The height the status dialog's body scrolls within.
double appointmentStatusBodyHeight(double windowHeight, double bottomInset);

// Receives the chosen status and the reason (none when the reason field is not shown); the
// dialog does not wait for it.
using AppointmentStatusSave = std::function<void(AppointmentStatus status, std::optional<QString> reason)>;

// Opens the status dialog of an appointment. Completes when it closes: with the status picked by a
// one-tap choice ("Geplant", "Stattgefunden"), otherwise none ("Speichern" saves and closes without
// a result, "Abbrechen" saves nothing).
QCoro::Task<std::optional<AppointmentStatus>> showAppointmentStatusDialog(
    const Appointment& appointment, AppointmentStatusSave save,
    std::optional<AppointmentStatus> initialStatus = std::nullopt, DialogHost& host = DialogHost::shared());

// The status dialog's rules for the views (singleton AppointmentStatusOptions).
class AppointmentStatusOptions : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // [{name, label}] of the offered statuses for an appointment starting then (now: the clock).
    Q_INVOKABLE QVariantList offered(const QDateTime& start) const;
    Q_INVOKABLE QString label(const QString& statusName) const;
    Q_INVOKABLE qreal bodyHeight(qreal windowHeight, qreal bottomInset) const {
        return appointmentStatusBodyHeight(windowHeight, bottomInset);
    }
    // For QML callers: opens the dialog; saveAction(statusName, reason or undefined). The task's
    // result is the one-tap status name or undefined.
    Q_INVOKABLE QmlAnswer* show(const QDateTime& start, const QString& status, const QString& statusReason,
                                const QJSValue& saveAction, const QString& initialStatus = {}) const;
};

}  // namespace halvex
