#include "ui/office/screens/patients/patient_list_rows.h"

#include "data/services/appointmentfinder/appointment_rules.h"
#include "utils/date_time_formatting.h"

#include <QColor>
#include <QLocale>

namespace halvex {

QVariantMap patientListRow(const PatientWithDetails& p, bool pending, NextAppointmentText next) {
    QVariantMap row;
    row[u"id"_qs] = QVariant::fromValue(p.patient.id.value_or(0));
    row[u"firstName"_qs] = p.patient.firstName;
    row[u"lastName"_qs] = p.patient.lastName;
    row[u"imageUrl"_qs] = p.patient.imageUrl.value_or(QString());
    row[u"name"_qs] = p.patient.formattedName();
    row[u"birthDate"_qs] =
        p.patient.birthDate ? p.patient.birthDate->toLocal().date().toString(u"dd.MM.yyyy"_qs) : QString();
    row[u"birthdayToday"_qs] = p.patient.hasBirthdayToday();
    row[u"phone"_qs] = p.patient.phoneNumber.value_or(QString());
    if (next == NextAppointmentText::relative)
        row[u"nextAppointment"_qs] = formatAppointmentTime(QLocale(QLocale::German, QLocale::Germany), p);
    else
        row[u"nextAppointment"_qs] =
            p.nextAppointment
                ? DateTimeFormatting::formattedShortWeekdayWithDateTime(p.nextAppointment->start.toLocal().toQDateTime())
                : QString();
    row[u"address"_qs] = p.patient.formattedAddress();
    row[u"therapistId"_qs] = QVariant::fromValue(p.therapist ? p.therapist->id.value_or(0) : qint64(0));
    row[u"therapistName"_qs] = p.therapist ? p.therapist->formattedName() : QString();
    row[u"therapistColor"_qs] = p.therapist ? QColor::fromRgba(p.therapist->getColor()) : QColor(Qt::transparent);
    row[u"pending"_qs] = pending;
    return row;
}

QVariantList therapistChipList(const std::vector<Therapist>& therapists) {
    QVariantList out;
    for (const Therapist& t : therapists) {
        if (!t.id) continue;
        out << QVariantMap{{u"id"_qs, QVariant::fromValue(*t.id)},
                           {u"name"_qs, QString(t.firstName + u' ' + t.lastName).trimmed()},
                           {u"color"_qs, QColor::fromRgba(t.getColor())}};
    }
    return out;
}

}  // namespace halvex
