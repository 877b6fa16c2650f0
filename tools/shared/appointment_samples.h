#pragma once

#include <QObject>
#include <QVariant>
#include <QVariantMap>

namespace halvex::tools {

// Builds appointments with details for the tile tests and screenshots (QML type SampleAppointments
// of the module HalvexSamples).
class SampleAppointments : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    // Keys (all optional): id, start (Date), minutes, status, firstName, lastName, therapistId,
    // therapistColor, sportTherapist, blocker, note, report, homeVisit, patientDeleted,
    // createdMinutesAgo, heldMail, firstAppointment, lastAppointment, anamnesisMissing,
    // unsignedDocuments, prescriptionIncomplete, prescriptionId, room, birthDate (Date).
    Q_INVOKABLE QVariant make(const QVariantMap& fields) const;
    // Adds or removes ids of the calendar-wide busy and billed sets.
    Q_INVOKABLE void setStatusBusy(qint64 appointmentId, bool busy) const;
    Q_INVOKABLE void setBilledPrescriptions(const QVariantList& ids) const;
    Q_INVOKABLE void setParallelModifier(bool held) const;
    // A hovered parallel slot of a therapist, or none for a null start.
    Q_INVOKABLE void setParallelHoverSlot(const QVariant& start, const QVariant& end, qint64 therapistId) const;
};

void registerAppointmentSamples();

}  // namespace halvex::tools
