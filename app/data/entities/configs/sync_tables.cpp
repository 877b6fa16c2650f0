#include "data/entities/configs/sync_tables.h"

#include "data/database/app_database.h"
#include "data/database/daos/accident_insurer_dao.h"
#include "data/database/daos/anamnesis_form_dao.h"
#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/calendar_day_note_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/email_template_dao.h"
#include "data/database/daos/gkv_billing_run_dao.h"
#include "data/database/daos/gkv_tariff_dao.h"
#include "data/database/daos/health_insurer_dao.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/invoice_item_dao.h"
#include "data/database/daos/letter_dispatch_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/office_document_dao.h"
#include "data/database/daos/office_invitation_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/patient_referral_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/room_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"

namespace halvex {

namespace {

template <typename T>
void plain(UniversalEntityService& s, const char* table, db::BaseEntityDao<T>& dao) {
    s.registerEntity<T>(entityConfig<T>(QString::fromLatin1(table), &T::fromJson, dao, false));
}

template <typename T>
void child(UniversalOneToManyService& s, const char* table, db::BaseOneToManyDao<T>& dao, const char* parentColumn,
           bool hardDeletes) {
    s.registerEntity<T>(oneToManyConfig<T>(QString::fromLatin1(table), &T::fromJson, dao,
                                           QString::fromLatin1(parentColumn), hardDeletes));
}

template <typename Link, typename Parent, typename Child>
void link(UniversalAssociationService& s, const char* table, db::BaseAssociationDao<Link>& dao,
          const char* parentColumn) {
    s.registerEntity<Link, Parent, Child>(associationConfig<Link, Parent, Child>(
        QString::fromLatin1(table), &Link::fromJson, dao, QString::fromLatin1(parentColumn), u"treatment_id"_qs, true));
}

}  // namespace

void registerEntityTables(UniversalEntityService& s, db::AppDatabase& d) {
    plain<Treatment>(s, "treatment", d.treatmentDao());
    plain<HealthInsurer>(s, "health_insurer", d.healthInsurerDao());
    plain<GkvTariff>(s, "gkv_tariff", d.gkvTariffDao());
    plain<GkvBillingRun>(s, "gkv_billing_run", d.gkvBillingRunDao());
    plain<Therapist>(s, "therapist", d.therapistDao());
    plain<Room>(s, "room", d.roomDao());
    plain<AccidentInsurer>(s, "accident_insurer", d.accidentInsurerDao());
    plain<AnamnesisForm>(s, "anamnesis_form", d.anamnesisFormDao());
    plain<WaitlistEntry>(s, "waitlist_entries", d.waitlistEntryDao());
    plain<LetterDispatch>(s, "letter_dispatch", d.letterDispatchDao());
    plain<PatientReferral>(s, "patient_referral", d.patientReferralDao());
    plain<HeilpraktikerServiceBlock>(s, "heilpraktiker_service_block", d.heilpraktikerServiceBlockDao());
    plain<Office>(s, "office", d.officeDao());
    plain<UserProfile>(s, "user_profile", d.userProfileDao());
    plain<Patient>(s, "patient", d.patientsDao());
    plain<Complaint>(s, "pain_areas", d.complaintDao());
    plain<Prescription>(s, "prescription", d.prescriptionDao());
    plain<Appointment>(s, "appointment", d.appointmentDao());
    plain<PatientImage>(s, "patient_images", d.patientImageDao());
    plain<SentEmail>(s, "sent_email", d.sentEmailDao());
    plain<Invoice>(s, "invoice", d.invoiceDao());
    plain<OfficeInvitation>(s, "office_invitation", d.officeInvitationDao());
    plain<EmailTemplate>(s, "email_templates", d.emailTemplateDao());
    plain<BankTransaction>(s, "bank_transaction", d.bankTransactionDao());
    plain<CalendarDayNote>(s, "calendar_day_note", d.calendarDayNoteDao());
    plain<OfficeDocument>(s, "office_document", d.officeDocumentDao());
    plain<PatientSignature>(s, "patient_signature", d.patientSignatureDao());
}

void registerAssociationTables(UniversalAssociationService& s, db::AppDatabase& d) {
    link<TherapistTreatment, Therapist, Treatment>(s, "therapist_treatment", d.therapistTreatmentDao(), "therapist_id");
    link<PrescriptionTreatment, Prescription, Treatment>(s, "prescription_treatment", d.prescriptionTreatmentDao(),
                                                         "prescription_id");
    link<AppointmentTreatment, Appointment, Treatment>(s, "appointment_treatment", d.appointmentTreatmentDao(),
                                                       "appointment_id");
}

void registerOneToManyTables(UniversalOneToManyService& s, db::AppDatabase& d) {
    child<TherapistWorkingHour>(s, "therapist_working_hours", d.therapistWorkingHoursDao(), "therapist_id", true);
    child<TherapistShift>(s, "therapist_shifts", d.therapistShiftDao(), "therapist_id", true);
    child<TherapistAbsence>(s, "therapist_absence", d.therapistAbsenceDao(), "therapist_id", false);
    child<TherapistMeeting>(s, "therapist_meetings", d.therapistMeetingDao(), "therapist_id", false);
    child<InvoiceItem>(s, "invoice_item", d.invoiceItemDao(), "invoice_id", true);
    child<HeilpraktikerServiceBlockItem>(s, "heilpraktiker_service_block_item", d.heilpraktikerServiceBlockItemDao(),
                                         "block_id", true);
    child<AppointmentHeilpraktikerItem>(s, "appointment_heilpraktiker_item", d.appointmentHeilpraktikerItemDao(),
                                        "appointment_id", true);
}

const QStringList& syncedTableNames() {
    static const QStringList names = {u"treatment"_qs,
                                      u"health_insurer"_qs,
                                      u"gkv_tariff"_qs,
                                      u"gkv_billing_run"_qs,
                                      u"therapist"_qs,
                                      u"room"_qs,
                                      u"accident_insurer"_qs,
                                      u"anamnesis_form"_qs,
                                      u"waitlist_entries"_qs,
                                      u"letter_dispatch"_qs,
                                      u"patient_referral"_qs,
                                      u"heilpraktiker_service_block"_qs,
                                      u"office"_qs,
                                      u"user_profile"_qs,
                                      u"patient"_qs,
                                      u"pain_areas"_qs,
                                      u"prescription"_qs,
                                      u"appointment"_qs,
                                      u"patient_images"_qs,
                                      u"sent_email"_qs,
                                      u"invoice"_qs,
                                      u"office_invitation"_qs,
                                      u"email_templates"_qs,
                                      u"bank_transaction"_qs,
                                      u"calendar_day_note"_qs,
                                      u"office_document"_qs,
                                      u"patient_signature"_qs,
                                      u"therapist_treatment"_qs,
                                      u"prescription_treatment"_qs,
                                      u"appointment_treatment"_qs,
                                      u"therapist_working_hours"_qs,
                                      u"therapist_shifts"_qs,
                                      u"therapist_absence"_qs,
                                      u"therapist_meetings"_qs,
                                      u"invoice_item"_qs,
                                      u"heilpraktiker_service_block_item"_qs,
                                      u"appointment_heilpraktiker_item"_qs};
    return names;
}

std::optional<QString> irregularForeignKeyTarget(const QString& table, const QString& column) {
    struct ForeignKey {
        const char16_t* table;
        const char16_t* column;
        const char16_t* target;
    };
    static constexpr ForeignKey keys[] = {
        {u"patient", u"insurer_id", u"health_insurer"},
        {u"waitlist_entries", u"preferred_therapist_id", u"therapist"},
        {u"bank_transaction", u"matched_invoice_id", u"invoice"},
        {u"heilpraktiker_service_block_item", u"block_id", u"heilpraktiker_service_block"},
    };
    for (const auto& k : keys)
        if (table == QStringView(k.table) && column == QStringView(k.column)) return QString::fromUtf16(k.target);
    return std::nullopt;
}

void registerSyncTables(UniversalEntityService& entities, UniversalAssociationService& associations,
                        UniversalOneToManyService& children, db::AppDatabase& database) {
    registerEntityTables(entities, database);
    registerAssociationTables(associations, database);
    registerOneToManyTables(children, database);
}

}  // namespace halvex
