#pragma once

#include <QObject>
#include <QString>

namespace halvex {

// Opens the held appointment mail of the patient (new appointments or appointment changes). Until the
// messages area has a page per mail this is the messages screen; nothing once the context is gone.
void openHeldMailForPatient(QObject* context, qint64 patientId, const QString& patientName);

}  // namespace halvex
