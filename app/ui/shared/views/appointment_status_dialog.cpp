#include "ui/shared/views/appointment_status_dialog.h"

#include "core/clock.h"

#include <algorithm>

namespace halvex {

namespace {

QVariantMap dialogProperties(const QDateTime& start, const QString& status, const std::optional<QString>& reason,
                             const std::optional<QString>& initialStatus) {
    QVariantMap p{
        {u"appointmentStart"_qs, start},
        {u"appointmentStatus"_qs, status},
        {u"statusReason"_qs, reason.value_or(QString())},
    };
    if (initialStatus) p.insert(u"initialStatus"_qs, *initialStatus);
    return p;
}

}  // namespace

std::vector<AppointmentStatus> offeredAppointmentStatuses(const Timestamp& start, const Timestamp& now) {
    const bool begun = !(start > now);
    std::vector<AppointmentStatus> out;
    for (AppointmentStatus s : enumMembers<AppointmentStatus>()) {
        if (s == AppointmentStatus::requested) continue;
        if ((s == AppointmentStatus::completed || s == AppointmentStatus::didNotShowUp) && !begun) continue;
        out.push_back(s);
    }
    return out;
}

double appointmentStatusBodyHeight(double windowHeight, double bottomInset) {
    return std::clamp(windowHeight - bottomInset - 260.0, 160.0, 560.0);
}

QCoro::Task<std::optional<AppointmentStatus>> showAppointmentStatusDialog(const Appointment& appointment,
                                                                          AppointmentStatusSave save,
                                                                          std::optional<AppointmentStatus> initialStatus,
                                                                          DialogHost& host) {
    const QVariantMap properties =
        dialogProperties(appointment.start.toQDateTime(), enumName(appointment.appointmentStatus()), appointment.statusReason,
                         initialStatus ? std::optional<QString>(enumName(*initialStatus)) : std::nullopt);
    DialogCallbacks callbacks;
    callbacks.insert(u"saveAction"_qs, [save](const QVariantList& args) -> QVariant {
        const auto status = fromNameExact<AppointmentStatus>(args.value(0).toString());
        if (!status || !save) return {};
        const QVariant reason = args.value(1);
        save(*status, reason.isValid() && !reason.isNull() ? std::optional<QString>(reason.toString()) : std::nullopt);
        return {};
    });
    const auto opened = host.open(u"AppointmentStatusDialogContent"_qs, properties, {}, callbacks);
    const DialogResult result = co_await DialogHost::result(opened.handle);
    if (!result) co_return std::nullopt;
    co_return fromNameExact<AppointmentStatus>(result->toString());
}

QVariantList AppointmentStatusOptions::offered(const QDateTime& start) const {
    QVariantList out;
    if (!start.isValid()) return out;
    for (AppointmentStatus s : offeredAppointmentStatuses(Timestamp::fromQDateTime(start), Clock::now())) {
        out << QVariantMap{{u"name"_qs, enumName(s)}, {u"label"_qs, halvex::label(s)}};
    }
    return out;
}

QString AppointmentStatusOptions::label(const QString& statusName) const {
    return halvex::label(appointmentStatusFromName(QStringView(statusName)));
}

QmlAnswer* AppointmentStatusOptions::show(const QDateTime& start, const QString& status, const QString& statusReason,
                                          const QJSValue& saveAction, const QString& initialStatus) const {
    QVariantMap p = dialogProperties(start, status, statusReason.isEmpty() ? std::nullopt : std::optional(statusReason),
                                     initialStatus.isEmpty() ? std::nullopt : std::optional(initialStatus));
    p.insert(u"saveAction"_qs, QVariant::fromValue(saveAction));
    auto& host = DialogHost::shared();
    const auto opened = host.open(u"AppointmentStatusDialogContent"_qs, p, {});
    return QmlAnswer::of([](QPointer<DialogHandle> handle) -> QCoro::Task<QVariant> {
        co_return (co_await DialogHost::result(handle)).value_or(QVariant());
    }(opened.handle));
}

}  // namespace halvex
