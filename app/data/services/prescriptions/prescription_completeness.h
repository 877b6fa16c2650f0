#pragma once

#include "core/timestamp.h"
#include "data/entities/db/prescription.h"
#include "data/entities/enums/enum_table.h"
#include "data/entities/enums/patient_enums.h"
#include "data/services/prescriptions/prescription_status.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The form data a prescription needs for billing, in the order they are checked.
enum class PrescriptionRequiredField {
    scan,
    date,
    numberOfAppointments,
    insuranceType,
    insuranceCompany,
    diagnosis,
    patientName,
    birthDate,
    patientAddress,
    doctor,
    doctorPhone,
    doctorAddress,
    gkvPrescriptionCategory,
    gkvCoPayment,
    gkvBsnr,
    gkvLanr,
    gkvIcd10,
};

struct PrescriptionRequiredFieldEntry {
    PrescriptionRequiredField member;
    QStringView name, stored, label;
};
template <>
struct EnumTable<PrescriptionRequiredField> {
    static constexpr QStringView typeName = u"PrescriptionRequiredField";
    static constexpr std::array<PrescriptionRequiredFieldEntry, 17> entries{{
        {PrescriptionRequiredField::scan, u"scan", u"scan", u"Rezept-Scan"},
        {PrescriptionRequiredField::date, u"date", u"date", u"Datum"},
        {PrescriptionRequiredField::numberOfAppointments, u"numberOfAppointments", u"numberOfAppointments",
         u"Anzahl Termine"},
        {PrescriptionRequiredField::insuranceType, u"insuranceType", u"insuranceType", u"Versichert"},
        {PrescriptionRequiredField::insuranceCompany, u"insuranceCompany", u"insuranceCompany", u"Versicherung"},
        {PrescriptionRequiredField::diagnosis, u"diagnosis", u"diagnosis", u"Befund"},
        {PrescriptionRequiredField::patientName, u"patientName", u"patientName", u"Name"},
        {PrescriptionRequiredField::birthDate, u"birthDate", u"birthDate", u"Geburtsdatum"},
        {PrescriptionRequiredField::patientAddress, u"patientAddress", u"patientAddress", u"Adresse"},
        {PrescriptionRequiredField::doctor, u"doctor", u"doctor", u"Hauptarzt"},
        {PrescriptionRequiredField::doctorPhone, u"doctorPhone", u"doctorPhone", u"Arzt-Telefon"},
        {PrescriptionRequiredField::doctorAddress, u"doctorAddress", u"doctorAddress", u"Praxisadresse"},
        {PrescriptionRequiredField::gkvPrescriptionCategory, u"gkvPrescriptionCategory", u"gkvPrescriptionCategory",
         u"Rezeptart"},
        {PrescriptionRequiredField::gkvCoPayment, u"gkvCoPayment", u"gkvCoPayment", u"Zuzahlung"},
        {PrescriptionRequiredField::gkvBsnr, u"gkvBsnr", u"gkvBsnr", u"BSNR"},
        {PrescriptionRequiredField::gkvLanr, u"gkvLanr", u"gkvLanr", u"LANR"},
        {PrescriptionRequiredField::gkvIcd10, u"gkvIcd10", u"gkvIcd10", u"ICD-10 / Indikation"},
    }};
};

struct PrescriptionCheckResult {
    PrescriptionRequiredField field;
    bool filled = false;
    friend bool operator==(const PrescriptionCheckResult&, const PrescriptionCheckResult&) = default;
};

// What the completeness checks read of a prescription.
struct PrescriptionCompletenessInput {
    bool hasScan = false;
    std::optional<Timestamp> date;
    std::optional<qint64> numberOfAppointments;
    std::optional<Timestamp> birthDate;
    std::optional<InsuranceType> insuranceType;
    std::optional<QString> insuranceCompany, diagnosis, firstName, lastName;
    std::optional<QString> patientStreet, patientHouseNumber, patientZipCode, patientCity;
    std::optional<QString> doctor, officePhone, officeStreet, officeHouseNumber, officeZipCode, officeCity;
    std::optional<QString> doctorBsnr, doctorLanr, icd10Code, indicationKey;
    bool hasPrescriptionCategory = false;
    bool hasCoPaymentStatus = false;
    bool isGkv = false;  // the statutory checks apply

    // `gkvEnabled`: the practice's statutory-billing flag, which switches the statutory checks on.
    static PrescriptionCompletenessInput fromPrescription(const Prescription& prescription, bool gkvEnabled);
};

// 11, 12 (private or statutory insurance: the insurance company) or 16/17 (statutory) results in order.
std::vector<PrescriptionCheckResult> prescriptionCompletenessChecks(const PrescriptionCompletenessInput& input);
// Some item is missing; never for the no-prescription placeholder.
bool isPrescriptionIncomplete(const Prescription& prescription, bool gkvEnabled);
// The "Unvollständig" pill: not on settled or closed prescriptions nor after billing was closed.
// A missing status does not suppress the pill.
bool showsIncompletePill(const Prescription& prescription, bool gkvEnabled, std::optional<PrescriptionStatus> status);
// The number of missing items; 0 for the no-prescription placeholder.
int prescriptionMissingFieldCount(const Prescription& prescription, bool gkvEnabled);

}  // namespace halvex
