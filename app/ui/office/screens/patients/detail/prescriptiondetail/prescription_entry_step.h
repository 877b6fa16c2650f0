#pragma once

#include "core/stream.h"
#include "data/entities/db/patient_with_details.h"
#include "data/entities/db/prescription_with_details.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>

#include <optional>
#include <vector>

namespace halvex {

// A patient's prescriptions as the way into the prescription page: not deleted, no orphan holder,
// newest prescription date first, undated ones last.
std::vector<PrescriptionWithDetails> patientPrescriptionsNewestFirst(const std::vector<PrescriptionWithDetails>& all,
                                                                     qint64 patientId);

// The step from a patient's or an appointment's page to the prescription page while those pages are
// not built: the patient's prescriptions and "Neues Rezept", or the appointment's prescription.
class PrescriptionEntryStep : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool forPatient READ forPatient NOTIFY changed)
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit PrescriptionEntryStep(QObject* parent = nullptr);

    // Reads the patient (PatientDetailRoute) or the appointment (AppointmentDetailRoute) of the page.
    Q_INVOKABLE void openRoute(QObject* router, int entryId, QObject* context);
    void showPatient(PatientWithDetails patient, Stream<std::vector<PrescriptionWithDetails>> prescriptions);
    void showAppointment(PatientWithDetails patient, std::optional<qint64> prescriptionId,
                         Stream<std::vector<PrescriptionWithDetails>> prescriptions);

    bool active() const { return m_patient.has_value(); }
    bool forPatient() const { return m_forPatient; }
    QVariantList rows() const;

    Q_INVOKABLE void openPrescription(int index);
    Q_INVOKABLE void newPrescription();

Q_SIGNALS:
    void changed();

private:
    std::optional<PatientWithDetails> m_patient;
    std::optional<qint64> m_prescriptionId;
    bool m_forPatient = false;
    std::vector<PrescriptionWithDetails> m_list;
    Subscription m_subscription;
    QPointer<QObject> m_context;
};

}  // namespace halvex
