#pragma once

#include "core/timestamp.h"
#include "data/billing/gkv/gkv_prescription_validator.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/gkv_tariff.h"
#include "data/entities/db/health_insurer.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/treatment.h"
#include "data/entities/db/treatment_links.h"

#include <QString>

#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

namespace halvex {

// One treatment of the catalogue with every counted appointment that carried it.
struct GkvBillingPosition {
    QString positionNumber;       // trimmed; empty when the treatment has none
    QString label;                // the treatment's name
    std::vector<Timestamp> dates;  // ascending, one per appointment-treatment link
    qint64 unitPriceCents = 0;
    std::optional<qint64> treatmentId;

    qint64 count() const { return qint64(dates.size()); }
    qint64 totalCents() const { return unitPriceCents * count(); }
};

// One statutory prescription due for billing, with what the tab and the billing file need.
struct GkvBillablePrescription {
    Prescription prescription;
    std::optional<Patient> patient;
    QString insurerName;  // never empty
    std::optional<QString> insurerIk;
    std::vector<GkvBillingPosition> positions;  // by position number
    std::vector<GkvValidationIssue> issues;     // in the order found
    qint64 coPaymentCents = 0;
    std::optional<int> coPaymentMark;
    qint64 retainedCoPaymentCents = 0;

    qint64 totalCents() const;
    bool isReady() const { return isReadyForBilling(issues); }
    QString patientName() const;
    // The number of dates over all positions.
    qint64 treatmentCount() const;
};

// Why a prescription is offered in the invoice area's list of prescriptions to invoice.
enum class BillableReason { manual, manualOrphan, complete, stale, patientRequest, staleOrphan };
QString billableReasonLabel(BillableReason reason);

struct GkvResolvedInsurer {
    QString name;
    std::optional<QString> ik;
};

// The statutory billing rules: pure functions over the practice's records.
struct GkvBilling {
    // The statutory prescriptions due for billing, by insurer name (code units). `now` is the time the
    // co-payment rules measure against (the current time when absent).
    static std::vector<GkvBillablePrescription> computeBillable(
        const std::unordered_set<qint64>& excludedPrescriptionIds, const std::vector<AppointmentTreatment>& links,
        const std::vector<Appointment>& appointments, const std::vector<HealthInsurer>& insurers,
        const std::vector<Patient>& patients, const std::vector<Prescription>& prescriptions,
        const std::vector<GkvTariff>& tariffs, const std::vector<Treatment>& treatments,
        std::optional<Timestamp> now = std::nullopt);

    // The positions of one prescription's counted appointments, by position number.
    static std::vector<GkvBillingPosition> buildPositions(
        const std::vector<const Appointment*>& appointments, const std::optional<QString>& insurerIk,
        const std::vector<GkvTariff>& tariffs, const std::unordered_map<qint64, const Treatment*>& treatmentsById,
        const std::unordered_map<qint64, std::vector<qint64>>& treatmentIdsByAppointment);

    // The insurer's tariff for the position, else the general one, else the treatment's own price.
    static qint64 resolveTariffPriceCents(qint64 treatmentPriceCents, const std::optional<QString>& insurerIk,
                                          const QString& positionNumber, const std::vector<GkvTariff>& tariffs);

    // By the patient's insurer id when it names a live insurer, else by the insurer text (prescription,
    // then patient) against the imported names ignoring case; "Ohne Kostenträger" without any text.
    static GkvResolvedInsurer resolveInsurer(const std::vector<HealthInsurer>& insurers,
                                             const std::optional<Patient>& patient, const Prescription& prescription);

    // The billing centre's file: header and one line per position, CR LF between lines, none after the
    // last. The practice IK is cleaned like the other text fields.
    static QString buildExportCsv(const std::vector<GkvBillablePrescription>& prescriptions, const QString& practiceIk);
    // The file's bytes: the byte-order mark and the UTF-8 text.
    static QByteArray exportCsvBytes(const QString& csv);

    // ";" becomes ",", then each run of CR and LF one blank.
    static QString cleanField(const QString& text);
};

}  // namespace halvex
