/*
 * Maps Patient objects to rows of the patient table and back, and adds a lookup for several ids at
 * once. Generic reads and writes go through the mapping given to the base class. The lookup brings
 * its own SQL, but its rows become Patient objects just the same. Deleted patients stay in the
 * table with a flag, so the live filter appears twice, in the mapping and in the lookup, and both
 * have to change together.
 */
#include "data/database/daos/patient_dao.h"

#include "data/entities/row/local_row.h"

namespace halvex::db {

TableMapping<Patient> PatientDao::tableMapping() {
    // "deleted = 0" also leaves out rows where deleted is NULL, since comparing NULL with 0 is not
    // true in SQL. The mapping therefore relies on the flag being filled in; toRow writes it with
    // each patient.
    return {
        .table = u"patient"_qs,
        .liveFilter = u"deleted = 0"_qs,
        .toRow =
            [](const Patient& p, LocalRowWriter& w) {
                // Some columns are camelCase (therapistId, officeId) and others snake_case
                // (insurer_id, anamnesis_form_id). The spelling follows no rule that could be
                // derived from the member name, so copy it exactly when changing this list or the
                // one in fromRow.
                w.set(u"id", p.id)
                    .set(u"title", p.title)
                    .set(u"gender", p.gender)
                    .set(u"location", p.location)
                    .set(u"firstName", p.firstName)
                    .set(u"lastName", p.lastName)
                    .set(u"street", p.street)
                    .set(u"houseNumber", p.houseNumber)
                    .set(u"zip", p.zip)
                    .set(u"city", p.city)
                    .set(u"phoneNumber", p.phoneNumber)
                    .set(u"email", p.email)
                    .set(u"notes", p.notes)
                    .set(u"insuranceType", p.insuranceType)
                    .set(u"availability", p.availability)
                    .set(u"therapistId", p.therapistId)
                    .set(u"birthDate", p.birthDate)
                    .set(u"officeId", p.officeId)
                    .set(u"doctor", p.doctor)
                    .set(u"insuranceCompany", p.insuranceCompany)
                    .set(u"insuranceNumber", p.insuranceNumber)
                    .set(u"insurer_id", p.insurerId)
                    .set(u"insured_status", p.insuredStatus)
                    .set(u"co_payment_exempt", p.coPaymentExempt)
                    .set(u"co_payment_exempt_until", p.coPaymentExemptUntil)
                    .set(u"beihilfe", p.beihilfe)
                    .set(u"insured_person", p.insuredPerson)
                    .set(u"image_url", p.imageUrl)
                    .set(u"previous_names", p.previousNames)
                    .set(u"created_at", p.createdAt)
                    .set(u"preferred_therapist_gender", p.preferredTherapistGender)
                    .set(u"birthday_greetings_enabled", p.birthdayGreetingsEnabled)
                    .set(u"appointment_reminders_enabled", p.appointmentRemindersEnabled)
                    .set(u"review_requests_enabled", p.reviewRequestsEnabled)
                    .set(u"recall_emails_enabled", p.recallEmailsEnabled)
                    .set(u"newsletter_enabled", p.newsletterEnabled)
                    .set(u"postal_dispatch", p.postalDispatch)
                    .set(u"anamnesis_form_id", p.anamnesisFormId)
                    .set(u"salutation", p.salutation)
                    .set(u"deleted", p.deleted);
            },
        .fromRow =
            [](const SqlRow& row) {
                const LocalRowReader r(row, u"patient");
                // Only the names, the office and the flags are read as required; id, contact data,
                // birth date and even the creation time may be missing, so code that uses a
                // Patient has to handle nullopt for them. Members must be listed in their order of
                // declaration in Patient.
                return Patient{
                    .id = r.optInteger(u"id"),
                    .title = r.optText(u"title"),
                    .gender = r.optText(u"gender"),
                    .location = r.optText(u"location"),
                    .firstName = r.text(u"firstName"),
                    .lastName = r.text(u"lastName"),
                    .street = r.optText(u"street"),
                    .houseNumber = r.optText(u"houseNumber"),
                    .zip = r.optText(u"zip"),
                    .city = r.optText(u"city"),
                    .phoneNumber = r.optText(u"phoneNumber"),
                    .email = r.optText(u"email"),
                    .notes = r.optText(u"notes"),
                    .insuranceType = r.optText(u"insuranceType"),
                    .availability = r.optText(u"availability"),
                    .therapistId = r.optInteger(u"therapistId"),
                    .birthDate = r.optDateTime(u"birthDate"),
                    .officeId = r.integer(u"officeId"),
                    .doctor = r.optText(u"doctor"),
                    .insuranceCompany = r.optText(u"insuranceCompany"),
                    .insuranceNumber = r.optText(u"insuranceNumber"),
                    .insurerId = r.optInteger(u"insurer_id"),
                    .insuredStatus = r.optText(u"insured_status"),
                    .coPaymentExempt = r.boolean(u"co_payment_exempt"),
                    .coPaymentExemptUntil = r.optDateTime(u"co_payment_exempt_until"),
                    .beihilfe = r.boolean(u"beihilfe"),
                    .insuredPerson = r.optText(u"insured_person"),
                    .imageUrl = r.optText(u"image_url"),
                    .previousNames = r.optText(u"previous_names"),
                    .createdAt = r.optDateTime(u"created_at"),
                    .preferredTherapistGender = r.optText(u"preferred_therapist_gender"),
                    .birthdayGreetingsEnabled = r.boolean(u"birthday_greetings_enabled"),
                    .appointmentRemindersEnabled = r.boolean(u"appointment_reminders_enabled"),
                    .reviewRequestsEnabled = r.boolean(u"review_requests_enabled"),
                    .recallEmailsEnabled = r.boolean(u"recall_emails_enabled"),
                    .newsletterEnabled = r.boolean(u"newsletter_enabled"),
                    .postalDispatch = r.boolean(u"postal_dispatch"),
                    .anamnesisFormId = r.optInteger(u"anamnesis_form_id"),
                    .salutation = r.optText(u"salutation"),
                    .deleted = r.boolean(u"deleted"),
                };
            },
    };
}

// The mapping is a static function, so building it as a base class argument touches no member of
// the unfinished object.
PatientDao::PatientDao(std::shared_ptr<DatabaseCore> core) : BaseEntityDao(std::move(core), tableMapping()) {}

// The ids are turned into SQL text and parameters before the first co_await, and a QCoro task
// starts running at once, so the reference is not used after the coroutine suspends. Code that
// reads ids after the co_await would need its own copy, because the caller's vector may be gone by
// then.
QCoro::Task<std::vector<Patient>> PatientDao::getByIds(const std::vector<qint64>& ids) const {
    SqlParams params;
    // idPlaceholders takes params by reference and supplies the text between the brackets, so it
    // has to run before params is moved into queryList. IN tests each row once, so the ids {4, 4,
    // 9} yield patient 4 a single time. A missing or deleted id is skipped without an error, which
    // means the result can be shorter than ids and its positions do not line up with it.
    QString sql = u"SELECT * FROM patient WHERE id IN ("_qs + idPlaceholders(ids, params) + u") AND deleted = 0"_qs;
    co_return co_await queryList(std::move(sql), std::move(params));
}

}  // namespace halvex::db

namespace halvex::db {
// The one instantiation of the generic table operations on this table.
template class BaseDao<Patient>;
}  // namespace halvex::db
