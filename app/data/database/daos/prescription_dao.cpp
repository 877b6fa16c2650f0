/*
 * Translates Prescription records to rows of the prescription table and back, and passes that
 * mapping to the generic table operations. It adds no queries of its own, so how prescriptions are
 * read and written rests on the two lambdas and the live filter in tableMapping(). Writing and
 * reading name each column separately, and nothing here ties the two lists together. A new column
 * therefore has to be added to the table, to toRow and to fromRow. The explicit instantiation at
 * the end makes the compiler generate the base operations for this type in this translation unit.
 */
#include "data/database/daos/prescription_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

// Static and without access to a DAO object, so the constructor can call it before the object
// exists and other code can inspect the mapping without opening a database. No order is given, and
// SQLite guarantees none without ORDER BY, so callers must not rely on the sequence in which
// prescriptions are listed.
TableMapping<Prescription> PrescriptionDao::tableMapping() {
    // The filter accepts exactly the value 0. A row with deleted 1 is hidden, and so is one with
    // NULL, because NULL = 0 is not true in SQL. That differs from tables filtered with "deleted
    // IS NOT TRUE", where NULL counts as live, so the two conditions are not interchangeable if
    // the column can hold NULL.
    return {
        .table = u"prescription"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .toRow =
            [](const Prescription& p, LocalRowWriter& w) {
                // Fills the writer it is handed and returns nothing, unlike mappings that build
                // and return a row of their own. All columns are set on each write, whether or not
                // the field has a value, so saving a record writes the whole prescription and not
                // just what changed. Someone who wants to change one field must therefore start
                // from the complete stored record; a partly filled one would overwrite the other
                // columns with its defaults. Keep the calls in the table's column order when
                // adding one.
                w.set(u"id", p.id)
                    .set(u"created_at", p.createdAt)
                    .set(u"date", p.date)
                    .set(u"patient_id", p.patientId)
                    .set(u"office_id", p.officeId)
                    .set(u"number_of_appointments", p.numberOfAppointments)
                    .set(u"insured_type", p.insuredType)
                    .set(u"insurance_company", p.insuranceCompany)
                    .set(u"first_name", p.firstName)
                    .set(u"last_name", p.lastName)
                    .set(u"birth_date", p.birthDate)
                    .set(u"patient_street", p.patientStreet)
                    .set(u"patient_house_number", p.patientHouseNumber)
                    .set(u"patient_zip_code", p.patientZipCode)
                    .set(u"patient_city", p.patientCity)
                    .set(u"diagnosis", p.diagnosis)
                    .set(u"doctor", p.doctor)
                    .set(u"additional_doctor", p.additionalDoctor)
                    .set(u"office_name", p.officeName)
                    .set(u"office_street", p.officeStreet)
                    .set(u"office_house_number", p.officeHouseNumber)
                    .set(u"office_zip_code", p.officeZipCode)
                    .set(u"office_city", p.officeCity)
                    .set(u"office_phone", p.officePhone)
                    .set(u"office_fax", p.officeFax)
                    .set(u"scan_image_path", p.scanImagePath)
                    .set(u"scan_image_url", p.scanImageUrl)
                    .set(u"deleted", p.deleted)
                    .set(u"manually_billable", p.manuallyBillable)
                    .set(u"dismissed_patient_diff_keys", p.dismissedPatientDiffKeys)
                    .set(u"no_more_appointments_confirmed_at", p.noMoreAppointmentsConfirmedAt)
                    .set(u"confirm_no_appointments_token", p.confirmNoAppointmentsToken)
                    .set(u"anamnesis_completed_at", p.anamnesisCompletedAt)
                    .set(u"billing_closed_at", p.billingClosedAt)
                    .set(u"type", p.type)
                    .set(u"prescription_category", p.prescriptionCategory)
                    .set(u"issue_date", p.issueDate)
                    .set(u"doctor_bsnr", p.doctorBsnr)
                    .set(u"doctor_lanr", p.doctorLanr)
                    .set(u"indication_key", p.indicationKey)
                    .set(u"icd10_code", p.icd10Code)
                    .set(u"approval_mark", p.approvalMark)
                    .set(u"co_payment_status", p.coPaymentStatus)
                    .set(u"form_type", p.formType)
                    .set(u"therapy_type", p.therapyType)
                    .set(u"accident_date", p.accidentDate)
                    .set(u"case_number", p.caseNumber)
                    .set(u"accident_insurer_id", p.accidentInsurerId)
                    .set(u"is_follow_up", p.isFollowUp)
                    .set(u"urgent", p.urgent)
                    .set(u"interruption_mark", p.interruptionMark)
                    .set(u"frequency_per_week_min", p.frequencyPerWeekMin)
                    .set(u"frequency_per_week_max", p.frequencyPerWeekMax)
                    .set(u"co_payment_collected_cents", p.coPaymentCollectedCents)
                    .set(u"co_payment_collected_at", p.coPaymentCollectedAt)
                    .set(u"co_payment_receipt_number", p.coPaymentReceiptNumber)
                    .set(u"co_payment_reminder_sent_at", p.coPaymentReminderSentAt)
                    .set(u"co_payment_attempts", p.coPaymentAttempts)
                    .set(u"treatment_aborted_at", p.treatmentAbortedAt)
                    .set(u"abort_reason", p.abortReason)
                    .set(u"imported", p.imported);
            },
        .fromRow =
            [](const SqlRow& row) {
                // The accessor chosen for a column states whether its value may be missing. Those
                // starting with opt yield an optional, so an absent date or text stays
                // distinguishable from an empty one. The creation time, the flags and the list of
                // dismissed keys go into plain fields without that distinction. When a column
                // changes between required and optional, the accessor and the field's type have to
                // change together.
                const LocalRowReader r(row, u"prescription");
                // Designated initializers must follow the order in which the struct declares its
                // members, so a new field goes at the matching place, not simply at the end. A
                // field forgotten here still compiles and silently keeps its default. If toRow
                // does write it, reading a prescription and saving it again would then replace the
                // stored value with that default.
                return Prescription{
                    .id = r.optInteger(u"id"),
                    .createdAt = r.dateTime(u"created_at"),
                    .date = r.optDateTime(u"date"),
                    .patientId = r.optInteger(u"patient_id"),
                    .officeId = r.optInteger(u"office_id"),
                    .numberOfAppointments = r.optInteger(u"number_of_appointments"),
                    .insuredType = r.optText(u"insured_type"),
                    .insuranceCompany = r.optText(u"insurance_company"),
                    .firstName = r.optText(u"first_name"),
                    .lastName = r.optText(u"last_name"),
                    .birthDate = r.optDateTime(u"birth_date"),
                    .patientStreet = r.optText(u"patient_street"),
                    .patientHouseNumber = r.optText(u"patient_house_number"),
                    .patientZipCode = r.optText(u"patient_zip_code"),
                    .patientCity = r.optText(u"patient_city"),
                    .diagnosis = r.optText(u"diagnosis"),
                    .doctor = r.optText(u"doctor"),
                    .additionalDoctor = r.optText(u"additional_doctor"),
                    .officeName = r.optText(u"office_name"),
                    .officeStreet = r.optText(u"office_street"),
                    .officeHouseNumber = r.optText(u"office_house_number"),
                    .officeZipCode = r.optText(u"office_zip_code"),
                    .officeCity = r.optText(u"office_city"),
                    .officePhone = r.optText(u"office_phone"),
                    .officeFax = r.optText(u"office_fax"),
                    .scanImagePath = r.optText(u"scan_image_path"),
                    .scanImageUrl = r.optText(u"scan_image_url"),
                    .deleted = r.boolean(u"deleted"),
                    .manuallyBillable = r.boolean(u"manually_billable"),
                    .dismissedPatientDiffKeys = r.textList(u"dismissed_patient_diff_keys"),
                    .noMoreAppointmentsConfirmedAt = r.optDateTime(u"no_more_appointments_confirmed_at"),
                    .confirmNoAppointmentsToken = r.optText(u"confirm_no_appointments_token"),
                    .anamnesisCompletedAt = r.optDateTime(u"anamnesis_completed_at"),
                    .billingClosedAt = r.optDateTime(u"billing_closed_at"),
                    .type = r.optText(u"type"),
                    .prescriptionCategory = r.optText(u"prescription_category"),
                    .issueDate = r.optDateTime(u"issue_date"),
                    .doctorBsnr = r.optText(u"doctor_bsnr"),
                    .doctorLanr = r.optText(u"doctor_lanr"),
                    .indicationKey = r.optText(u"indication_key"),
                    .icd10Code = r.optText(u"icd10_code"),
                    .approvalMark = r.optText(u"approval_mark"),
                    .coPaymentStatus = r.optText(u"co_payment_status"),
                    .formType = r.optText(u"form_type"),
                    .therapyType = r.optText(u"therapy_type"),
                    .accidentDate = r.optDateTime(u"accident_date"),
                    .caseNumber = r.optText(u"case_number"),
                    .accidentInsurerId = r.optInteger(u"accident_insurer_id"),
                    .isFollowUp = r.boolean(u"is_follow_up"),
                    .urgent = r.boolean(u"urgent"),
                    .interruptionMark = r.optText(u"interruption_mark"),
                    .frequencyPerWeekMin = r.optInteger(u"frequency_per_week_min"),
                    .frequencyPerWeekMax = r.optInteger(u"frequency_per_week_max"),
                    .coPaymentCollectedCents = r.optInteger(u"co_payment_collected_cents"),
                    .coPaymentCollectedAt = r.optDateTime(u"co_payment_collected_at"),
                    .coPaymentReceiptNumber = r.optText(u"co_payment_receipt_number"),
                    .coPaymentReminderSentAt = r.optDateTime(u"co_payment_reminder_sent_at"),
                    .coPaymentAttempts = r.optText(u"co_payment_attempts"),
                    .treatmentAbortedAt = r.optDateTime(u"treatment_aborted_at"),
                    .abortReason = r.optText(u"abort_reason"),
                    .imported = r.boolean(u"imported"),
                };
            },
    };
}

// Takes the shared pointer by value and moves it on, so the base class receives its share of the
// core without another reference count change. The mapping is built once per DAO object.
PrescriptionDao::PrescriptionDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Prescription>;
}  // namespace halvex::db
