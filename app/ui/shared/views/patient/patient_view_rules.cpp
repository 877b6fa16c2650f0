/*
 * Turns a patient into the map that QML views read, and derives initials from such a map.
 */
#include "ui/shared/views/patient/patient_view_rules.h"

#include "data/utils/patient_utils.h"

#include <QJSValue>

namespace halvex {

QVariantMap patientForView(const Patient& patient) {
    // A missing id becomes an invalid QVariant, which QML sees as undefined and not as 0.
    return {{u"id"_qs, patient.id ? QVariant(patient.id.value()) : QVariant()},
            {u"firstName"_qs, patient.firstName},
            {u"lastName"_qs, patient.lastName},
            {u"imageUrl"_qs, patient.imageUrl.value_or(QString())}};
}

QString PatientViewRules::initials(const QVariant& patient) const {
    // A JavaScript object can arrive wrapped in a QJSValue; unwrapping it lets both forms share
    // the lookup below.
    const QVariant value = patient.canConvert<QJSValue>() ? patient.value<QJSValue>().toVariant() : patient;
    if (value.isNull() || !value.isValid()) return {};
    const QVariantMap map = value.toMap();
    return patientInitials(map.value(u"firstName"_qs).toString(), map.value(u"lastName"_qs).toString());
}

}  // namespace halvex
