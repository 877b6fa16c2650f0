#pragma once

#include "data/entities/db/patient.h"

#include <QObject>
#include <QVariant>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// A patient as the shared patient views read it: "id", "firstName", "lastName" and "imageUrl" (empty
// when the patient has no picture).
QVariantMap patientForView(const Patient& patient);

// The patient rules the shared views ask for (PatientViewRules in QML).
class PatientViewRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    // The initials of a patient map (or JavaScript object); empty without a patient.
    Q_INVOKABLE QString initials(const QVariant& patient) const;
};

}  // namespace halvex
