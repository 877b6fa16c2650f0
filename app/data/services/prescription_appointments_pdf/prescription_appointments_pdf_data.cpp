#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_data.h"

#include "utils/date_time_formatting.h"

#include <QStringList>

#include <algorithm>

namespace halvex {

QString joinedAddressParts(const std::optional<QString>& first, const std::optional<QString>& second) {
    QStringList parts;
    for (const auto* part : {&first, &second}) {
        const QString t = part->value_or(QString()).trimmed();
        if (!t.isEmpty()) parts << t;
    }
    return parts.join(u' ');
}

std::vector<PrescriptionAppointmentRow> buildPrescriptionAppointmentRows(
    const std::vector<AppointmentWithDetails>& appointments, const std::vector<AppointmentWithDetails>& canceledAppointments) {
    std::vector<const AppointmentWithDetails*> all;
    for (const auto& a : appointments) all.push_back(&a);
    for (const auto& a : canceledAppointments) all.push_back(&a);
    std::stable_sort(all.begin(), all.end(), [](const AppointmentWithDetails* l, const AppointmentWithDetails* r) {
        return l->appointment.start < r->appointment.start;
    });
    std::vector<PrescriptionAppointmentRow> rows;
    rows.reserve(all.size());
    for (const AppointmentWithDetails* a : all) {
        QStringList names;
        for (const Treatment& t : a->treatments)
            if (const QString n = t.name.trimmed(); !n.isEmpty()) names << n;
        rows.push_back({.dateTime = DateTimeFormatting::formattedDateTime(a->appointment.start.toLocal().toQDateTime()),
                        .therapist = QString(a->therapist.firstName + u' ' + a->therapist.lastName).trimmed(),
                        .treatments = names.isEmpty() ? u"-"_qs : names.join(u", "_qs),
                        .status = a->appointment.displayStatusLabel(),
                        .canceled = a->appointment.wasCanceled()});
    }
    return rows;
}

}  // namespace halvex
