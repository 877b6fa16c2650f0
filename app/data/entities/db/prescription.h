#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"
#include "data/entities/enums/appointment_enums.h"
#include "data/entities/row/copy_arg.h"
#include "data/entities/row/json_row.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace halvex {

// The fields copyWith can change; the others are always copied unchanged.
struct PrescriptionCopy {
    std::optional<bool> manuallyBillable;
    std::optional<QStringList> dismissedPatientDiffKeys;
    CopyArg<Timestamp> billingClosedAt;
    std::optional<bool> isFollowUp;
    CopyArg<qint64> coPaymentCollectedCents;
    CopyArg<Timestamp> coPaymentCollectedAt;
    CopyArg<QString> coPaymentReceiptNumber;
    CopyArg<Timestamp> coPaymentReminderSentAt;
    CopyArg<QString> coPaymentAttempts;
    CopyArg<Timestamp> treatmentAbortedAt;
    CopyArg<QString> abortReason;
};

// One prescription of one patient (backend and local table "prescription"; column names equal the
// backend keys).
struct Prescription {
    friend bool operator==(const Prescription&, const Prescription&) = default;
    std::optional<qint64> id;
    Timestamp createdAt;
    std::optional<Timestamp> date;
    std::optional<qint64> patientId;
    std::optional<qint64> officeId;
    std::optional<qint64> numberOfAppointments;
    std::optional<QString> insuredType;
    std::optional<QString> insuranceCompany;
    std::optional<QString> firstName;
    std::optional<QString> lastName;
    std::optional<Timestamp> birthDate;  // calendar date: local midnight
    std::optional<QString> patientStreet;
    std::optional<QString> patientHouseNumber;
    std::optional<QString> patientZipCode;
    std::optional<QString> patientCity;
    std::optional<QString> diagnosis;
    std::optional<QString> doctor;
    std::optional<QString> additionalDoctor;
    std::optional<QString> officeName;  // the prescribing doctor's practice
    std::optional<QString> officeStreet;
    std::optional<QString> officeHouseNumber;
    std::optional<QString> officeZipCode;
    std::optional<QString> officeCity;
    std::optional<QString> officePhone;
    std::optional<QString> officeFax;
    std::optional<QString> scanImagePath;
    std::optional<QString> scanImageUrl;
    bool deleted = false;
    bool manuallyBillable = false;
    QStringList dismissedPatientDiffKeys;
    std::optional<Timestamp> noMoreAppointmentsConfirmedAt;
    std::optional<QString> confirmNoAppointmentsToken;
    std::optional<Timestamp> anamnesisCompletedAt;
    std::optional<Timestamp> billingClosedAt;
    std::optional<QString> type;  // "orphan" for the patient's placeholder prescription
    std::optional<QString> prescriptionCategory;
    std::optional<Timestamp> issueDate;  // calendar date: local midnight
    std::optional<QString> doctorBsnr;
    std::optional<QString> doctorLanr;
    std::optional<QString> indicationKey;
    std::optional<QString> icd10Code;
    std::optional<QString> approvalMark;
    std::optional<QString> coPaymentStatus;
    std::optional<QString> formType;
    std::optional<QString> therapyType;
    std::optional<Timestamp> accidentDate;  // calendar date: local midnight
    std::optional<QString> caseNumber;
    std::optional<qint64> accidentInsurerId;
    bool isFollowUp = false;
    bool urgent = false;
    std::optional<QString> interruptionMark;
    std::optional<qint64> frequencyPerWeekMin;
    std::optional<qint64> frequencyPerWeekMax;
    std::optional<qint64> coPaymentCollectedCents;
    std::optional<Timestamp> coPaymentCollectedAt;
    std::optional<QString> coPaymentReceiptNumber;
    std::optional<Timestamp> coPaymentReminderSentAt;
    std::optional<QString> coPaymentAttempts;  // JSON text of the collection attempts
    std::optional<Timestamp> treatmentAbortedAt;
    std::optional<QString> abortReason;
    bool imported = false;

    // Set by fromJson when createdAt is the current time because the row had none; toJson then
    // writes "created_at" as the row had it. Not kept by the local table.
    FilledIn createdAtFilledIn = FilledIn::no;

    static constexpr QStringView kTable = u"prescription";

    // Backend row to record (deciphered first). Fails on damaged cipher texts, on booleans that are
    // not booleans and on an accident insurer id that is not a number.
    static Prescription fromJson(const Json& row);
    // The 61 keys in declaration order, enciphered.
    Json toJson() const;
    Prescription copyWith(const PrescriptionCopy& changes) const;

    AppointmentType appointmentType() const { return appointmentTypeFromValue(therapyType); }
    bool isOrphan() const { return type.value_or(QString()).trimmed().toLower() == u"orphan"; }
};

}  // namespace halvex
