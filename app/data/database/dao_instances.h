/*
 * Keeps code that uses the local tables from instantiating the generic table operations again.
 * Each extern line suppresses implicit instantiation of the BaseDao members defined outside the
 * class body, so calls to them link to the one explicit instantiation of that record type. Members
 * written inside the class body are inline and may still be compiled wherever they are called. The
 * access object headers include this header instead of dao.h, so that the declarations are seen
 * before a call can instantiate a member.
 */
#pragma once

// The record types of the local tables whose generic table operations are compiled once, in the source file
// of their table access object; every other file calls those.
#include "data/database/dao.h"
#include "data/entities/db/accident_insurer.h"
#include "data/entities/db/anamnesis_form.h"
#include "data/entities/db/appointment.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/calendar_day_note.h"
#include "data/entities/db/complaint.h"
#include "data/entities/db/email_template.h"
#include "data/entities/db/gkv_billing_run.h"
#include "data/entities/db/gkv_tariff.h"
#include "data/entities/db/health_insurer.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/invoice_item.h"
#include "data/entities/db/letter_dispatch.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/office_invitation.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_image.h"
#include "data/entities/db/patient_referral.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/prescription.h"
#include "data/entities/db/room.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/sync_state.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/therapist_absence.h"
#include "data/entities/db/therapist_meeting.h"
#include "data/entities/db/therapist_shift.h"
#include "data/entities/db/therapist_treatment.h"
#include "data/entities/db/therapist_working_hour.h"
#include "data/entities/db/treatment.h"
#include "data/entities/db/treatment_links.h"
#include "data/entities/db/user_profile.h"
#include "data/entities/db/waitlist_entry.h"

namespace halvex::db {

// An entry here needs exactly one matching "template class BaseDao<...>" in a source file that is
// linked in: with none, calls to the non-inline members stay unresolved at link time. That source
// file sees this declaration first and its definition afterwards, an order the language allows. A
// record type left off the list still works, but each file using it compiles its own copy.
extern template class BaseDao<AccidentInsurer>;
extern template class BaseDao<AnamnesisForm>;
extern template class BaseDao<Appointment>;
extern template class BaseDao<BankTransaction>;
extern template class BaseDao<CalendarDayNote>;
extern template class BaseDao<Complaint>;
extern template class BaseDao<EmailTemplate>;
extern template class BaseDao<GkvBillingRun>;
extern template class BaseDao<GkvTariff>;
extern template class BaseDao<HealthInsurer>;
extern template class BaseDao<HeilpraktikerServiceBlock>;
// No include above bears the name of this type or the next; both must come in through the entity
// headers, so removing a header that looks unrelated can break these lines.
extern template class BaseDao<HeilpraktikerServiceBlockItem>;
extern template class BaseDao<AppointmentHeilpraktikerItem>;
extern template class BaseDao<Invoice>;
extern template class BaseDao<InvoiceItem>;
extern template class BaseDao<LetterDispatch>;
extern template class BaseDao<Office>;
extern template class BaseDao<OfficeDocument>;
extern template class BaseDao<OfficeInvitation>;
extern template class BaseDao<Patient>;
extern template class BaseDao<PatientImage>;
extern template class BaseDao<PatientReferral>;
extern template class BaseDao<PatientSignature>;
extern template class BaseDao<Prescription>;
extern template class BaseDao<Room>;
extern template class BaseDao<SentEmail>;
extern template class BaseDao<SyncState>;
extern template class BaseDao<TherapistAbsence>;
extern template class BaseDao<Therapist>;
extern template class BaseDao<TherapistMeeting>;
extern template class BaseDao<TherapistShift>;
extern template class BaseDao<TherapistTreatment>;
extern template class BaseDao<TherapistWorkingHour>;
extern template class BaseDao<Treatment>;
// Only the BaseDao layer is listed, for link records too. What BaseAssociationDao and
// BaseOneToManyDao add is defined in their class bodies and is compiled where it is used.
extern template class BaseDao<PrescriptionTreatment>;
extern template class BaseDao<AppointmentTreatment>;
extern template class BaseDao<UserProfile>;
extern template class BaseDao<WaitlistEntry>;

}  // namespace halvex::db
