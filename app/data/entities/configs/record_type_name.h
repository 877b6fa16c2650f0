#pragma once

#include <QString>

namespace halvex {

// The name of a record type as it appears in messages ("Appointment"). Every synchronised record type
// names itself here; a type without a name does not compile as a sync registration.
template <typename T>
struct RecordTypeName;

#define HALVEX_RECORD_TYPE_NAME(Type)                           \
    struct Type;                                                \
    template <>                                                 \
    struct RecordTypeName<Type> {                               \
        static QString name() { return QStringLiteral(#Type); } \
    };

HALVEX_RECORD_TYPE_NAME(Treatment)
HALVEX_RECORD_TYPE_NAME(HealthInsurer)
HALVEX_RECORD_TYPE_NAME(GkvTariff)
HALVEX_RECORD_TYPE_NAME(GkvBillingRun)
HALVEX_RECORD_TYPE_NAME(Therapist)
HALVEX_RECORD_TYPE_NAME(Room)
HALVEX_RECORD_TYPE_NAME(AccidentInsurer)
HALVEX_RECORD_TYPE_NAME(AnamnesisForm)
HALVEX_RECORD_TYPE_NAME(WaitlistEntry)
HALVEX_RECORD_TYPE_NAME(LetterDispatch)
HALVEX_RECORD_TYPE_NAME(PatientReferral)
HALVEX_RECORD_TYPE_NAME(HeilpraktikerServiceBlock)
HALVEX_RECORD_TYPE_NAME(Office)
HALVEX_RECORD_TYPE_NAME(UserProfile)
HALVEX_RECORD_TYPE_NAME(Patient)
HALVEX_RECORD_TYPE_NAME(Complaint)
HALVEX_RECORD_TYPE_NAME(Prescription)
HALVEX_RECORD_TYPE_NAME(Appointment)
HALVEX_RECORD_TYPE_NAME(PatientImage)
HALVEX_RECORD_TYPE_NAME(SentEmail)
HALVEX_RECORD_TYPE_NAME(Invoice)
HALVEX_RECORD_TYPE_NAME(OfficeInvitation)
HALVEX_RECORD_TYPE_NAME(EmailTemplate)
HALVEX_RECORD_TYPE_NAME(BankTransaction)
HALVEX_RECORD_TYPE_NAME(CalendarDayNote)
HALVEX_RECORD_TYPE_NAME(OfficeDocument)
HALVEX_RECORD_TYPE_NAME(PatientSignature)
HALVEX_RECORD_TYPE_NAME(TherapistTreatment)
HALVEX_RECORD_TYPE_NAME(PrescriptionTreatment)
HALVEX_RECORD_TYPE_NAME(AppointmentTreatment)
HALVEX_RECORD_TYPE_NAME(TherapistWorkingHour)
HALVEX_RECORD_TYPE_NAME(TherapistShift)
HALVEX_RECORD_TYPE_NAME(TherapistAbsence)
HALVEX_RECORD_TYPE_NAME(TherapistMeeting)
HALVEX_RECORD_TYPE_NAME(InvoiceItem)
HALVEX_RECORD_TYPE_NAME(HeilpraktikerServiceBlockItem)
HALVEX_RECORD_TYPE_NAME(AppointmentHeilpraktikerItem)
HALVEX_RECORD_TYPE_NAME(SyncState)

}  // namespace halvex
