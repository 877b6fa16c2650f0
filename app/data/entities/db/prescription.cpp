/*
 * Turns prescription rows into records and back, and makes changed copies. Reading deciphers the
 * row first and then picks a reader for each column; writing builds the plain row and enciphers it
 * as the last step. Both directions use the same table name for the cipher, and the column names
 * and date forms of the two lists have to match. A mark telling whether the creation time was
 * filled in while reading travels with the record from the reader to the writer.
 */
#include "data/entities/db/prescription.h"

#include "data/crypto/field_crypto.h"

namespace halvex {

// Builds the record in one initialiser, so an exception from any column reader leaves no
// half-filled prescription behind. A column added here also needs its line in toJson, or its value
// is lost the next time the record is written.
Prescription Prescription::fromJson(const Json& json) {
    // Deciphering comes before the column readers, which then work on plain values. The table name
    // is passed along and must be the one toJson enciphers with.
    const DecryptedRow plain(kTable, json);
    const JsonRow r(plain, kTable);
    // Declared before the record because dateTimeOrNow reports through this pointer while the
    // initialiser is still running.
    FilledIn createdAtFilledIn = FilledIn::no;
    // The reader chosen sets the rule for each column. Moments such as billing_closed_at use
    // dateTime, while days such as birth_date use calendarDate, so that they are handled as days
    // and not as points in time. Most whole numbers go through lenientInt, but accident_insurer_id
    // goes through strictNumber, so the same odd value may be treated differently in the two. The
    // initialisers must keep the order in which the members are declared.
    Prescription p{
        .id = r.lenientInt("id"),
        .createdAt = r.dateTimeOrNow("created_at", &createdAtFilledIn),
        .date = r.dateTime("date"),
        .patientId = r.lenientInt("patient_id"),
        .officeId = r.lenientInt("office_id"),
        .numberOfAppointments = r.lenientInt("number_of_appointments"),
        .insuredType = r.text("insured_type"),
        .insuranceCompany = r.text("insurance_company"),
        .firstName = r.text("first_name"),
        .lastName = r.text("last_name"),
        .birthDate = r.calendarDate("birth_date"),
        .patientStreet = r.text("patient_street"),
        .patientHouseNumber = r.text("patient_house_number"),
        .patientZipCode = r.text("patient_zip_code"),
        .patientCity = r.text("patient_city"),
        .diagnosis = r.text("diagnosis"),
        .doctor = r.text("doctor"),
        .additionalDoctor = r.text("additional_doctor"),
        .officeName = r.text("office_name"),
        .officeStreet = r.text("office_street"),
        .officeHouseNumber = r.text("office_house_number"),
        .officeZipCode = r.text("office_zip_code"),
        .officeCity = r.text("office_city"),
        .officePhone = r.text("office_phone"),
        .officeFax = r.text("office_fax"),
        .scanImagePath = r.text("scan_image_path"),
        .scanImageUrl = r.text("scan_image_url"),
        .deleted = r.strictBool("deleted"),
        .manuallyBillable = r.strictBool("manually_billable"),
        .dismissedPatientDiffKeys = r.textList("dismissed_patient_diff_keys"),
        .noMoreAppointmentsConfirmedAt = r.dateTime("no_more_appointments_confirmed_at"),
        .confirmNoAppointmentsToken = r.text("confirm_no_appointments_token"),
        .anamnesisCompletedAt = r.dateTime("anamnesis_completed_at"),
        .billingClosedAt = r.dateTime("billing_closed_at"),
        .type = r.text("type"),
        .prescriptionCategory = r.text("prescription_category"),
        .issueDate = r.calendarDate("issue_date"),
        .doctorBsnr = r.text("doctor_bsnr"),
        .doctorLanr = r.text("doctor_lanr"),
        .indicationKey = r.text("indication_key"),
        .icd10Code = r.text("icd10_code"),
        .approvalMark = r.text("approval_mark"),
        .coPaymentStatus = r.text("co_payment_status"),
        .formType = r.text("form_type"),
        .therapyType = r.text("therapy_type"),
        .accidentDate = r.calendarDate("accident_date"),
        .caseNumber = r.text("case_number"),
        .accidentInsurerId = r.strictNumber("accident_insurer_id"),
        .isFollowUp = r.strictBool("is_follow_up"),
        .urgent = r.strictBool("urgent"),
        .interruptionMark = r.text("interruption_mark"),
        .frequencyPerWeekMin = r.lenientInt("frequency_per_week_min"),
        .frequencyPerWeekMax = r.lenientInt("frequency_per_week_max"),
        .coPaymentCollectedCents = r.lenientInt("co_payment_collected_cents"),
        .coPaymentCollectedAt = r.dateTime("co_payment_collected_at"),
        .coPaymentReceiptNumber = r.text("co_payment_receipt_number"),
        .coPaymentReminderSentAt = r.dateTime("co_payment_reminder_sent_at"),
        .coPaymentAttempts = r.text("co_payment_attempts"),
        .treatmentAbortedAt = r.dateTime("treatment_aborted_at"),
        .abortReason = r.text("abort_reason"),
        .imported = r.trueOnly("imported"),
    };
    // Copied over by hand, since the initialiser above does not set it. Without this line toJson
    // would lose the information that the creation time came from the clock and not from the row.
    p.createdAtFilledIn = createdAtFilledIn;
    return p;
}

// Emits the columns in the same order as fromJson reads them, which makes the two lists easy to
// compare when one is changed.
Json Prescription::toJson() const {
    JsonRowWriter w;
    // The creation time is handed over together with its mark, so the writer can tell a stored
    // time from one filled in on reading. The three kinds of date must stay apart: utc for
    // moments, dateOnly for birth_date and accident_date, and localMidnight for issue_date,
    // although all three day columns are read with calendarDate.
    w.set("id", id)
        .utc("created_at", createdAt, createdAtFilledIn)
        .utc("date", date)
        .set("patient_id", patientId)
        .set("office_id", officeId)
        .set("number_of_appointments", numberOfAppointments)
        .set("insured_type", insuredType)
        .set("insurance_company", insuranceCompany)
        .set("first_name", firstName)
        .set("last_name", lastName)
        .dateOnly("birth_date", birthDate)
        .set("patient_street", patientStreet)
        .set("patient_house_number", patientHouseNumber)
        .set("patient_zip_code", patientZipCode)
        .set("patient_city", patientCity)
        .set("diagnosis", diagnosis)
        .set("doctor", doctor)
        .set("additional_doctor", additionalDoctor)
        .set("office_name", officeName)
        .set("office_street", officeStreet)
        .set("office_house_number", officeHouseNumber)
        .set("office_zip_code", officeZipCode)
        .set("office_city", officeCity)
        .set("office_phone", officePhone)
        .set("office_fax", officeFax)
        .set("scan_image_path", scanImagePath)
        .set("scan_image_url", scanImageUrl)
        .set("deleted", deleted)
        .set("manually_billable", manuallyBillable)
        .set("dismissed_patient_diff_keys", dismissedPatientDiffKeys)
        .utc("no_more_appointments_confirmed_at", noMoreAppointmentsConfirmedAt)
        .set("confirm_no_appointments_token", confirmNoAppointmentsToken)
        .utc("anamnesis_completed_at", anamnesisCompletedAt)
        .utc("billing_closed_at", billingClosedAt)
        .set("type", type)
        .set("prescription_category", prescriptionCategory)
        .localMidnight("issue_date", issueDate)
        .set("doctor_bsnr", doctorBsnr)
        .set("doctor_lanr", doctorLanr)
        .set("indication_key", indicationKey)
        .set("icd10_code", icd10Code)
        .set("approval_mark", approvalMark)
        .set("co_payment_status", coPaymentStatus)
        .set("form_type", formType)
        .set("therapy_type", therapyType)
        .dateOnly("accident_date", accidentDate)
        .set("case_number", caseNumber)
        .set("accident_insurer_id", accidentInsurerId)
        .set("is_follow_up", isFollowUp)
        .set("urgent", urgent)
        .set("interruption_mark", interruptionMark)
        .set("frequency_per_week_min", frequencyPerWeekMin)
        .set("frequency_per_week_max", frequencyPerWeekMax)
        .set("co_payment_collected_cents", coPaymentCollectedCents)
        .utc("co_payment_collected_at", coPaymentCollectedAt)
        .set("co_payment_receipt_number", coPaymentReceiptNumber)
        .utc("co_payment_reminder_sent_at", coPaymentReminderSentAt)
        .set("co_payment_attempts", coPaymentAttempts)
        .utc("treatment_aborted_at", treatmentAbortedAt)
        .set("abort_reason", abortReason)
        .set("imported", imported);
    // Enciphering needs the finished row, so it comes after the last column. take() hands the row
    // over, and the writer is not used again.
    return FieldCrypto::instance().encryptEntityJson(kTable, w.take());
}

// Returns a new record and leaves this one as it is. Only the fields listed here can be changed
// this way; patient, office, diagnosis and the rest are carried over unchanged.
Prescription Prescription::copyWith(const PrescriptionCopy& c) const {
    // Starting from a full copy also keeps createdAtFilledIn, so a copy is later written with the
    // same mark as its source.
    Prescription p = *this;
    // Two ways of merging are used. keepOr falls back to the current value when the change gives
    // none; apply works the new value out from the current one, which leaves room for clearing a
    // field as well as keeping it.
    p.manuallyBillable = keepOr(c.manuallyBillable, manuallyBillable);
    // A given list takes the place of the current one and is not merged with it, so a caller
    // adding a key has to pass the old keys too.
    p.dismissedPatientDiffKeys = keepOr(c.dismissedPatientDiffKeys, dismissedPatientDiffKeys);
    p.billingClosedAt = c.billingClosedAt.apply(billingClosedAt);
    p.isFollowUp = keepOr(c.isFollowUp, isFollowUp);
    // Amount, time and receipt number are merged independently, and nothing here keeps them in
    // step. A caller that undoes a collection has to clear each of them.
    p.coPaymentCollectedCents = c.coPaymentCollectedCents.apply(coPaymentCollectedCents);
    p.coPaymentCollectedAt = c.coPaymentCollectedAt.apply(coPaymentCollectedAt);
    p.coPaymentReceiptNumber = c.coPaymentReceiptNumber.apply(coPaymentReceiptNumber);
    p.coPaymentReminderSentAt = c.coPaymentReminderSentAt.apply(coPaymentReminderSentAt);
    p.coPaymentAttempts = c.coPaymentAttempts.apply(coPaymentAttempts);
    // The same goes for the abort: changing the time does not touch the reason, so both belong in
    // the same change.
    p.treatmentAbortedAt = c.treatmentAbortedAt.apply(treatmentAbortedAt);
    p.abortReason = c.abortReason.apply(abortReason);
    return p;
}

}  // namespace halvex
