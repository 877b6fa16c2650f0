#include "data/di/service_locator.h"

#include "core/debug_log.h"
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
#include "data/database/daos/sync_state_dao.h"
#include "data/database/daos/therapist_absence_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/database/daos/therapist_meeting_dao.h"
#include "data/database/daos/therapist_shift_dao.h"
#include "data/database/daos/therapist_treatment_dao.h"
#include "data/database/daos/therapist_working_hours_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/services/backend/backend_client.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/sync_state/sync_state_service.h"

namespace halvex {

QCoro::Task<std::unique_ptr<db::AppDatabase>> openLocalDatabase(ServiceLocatorContext& context) {
    const ResolvedDatabase resolved = resolveDatabasePath(context.location, context.localDatabaseReset);
    const QString key = context.databaseKey;
    DatabaseKeyService keys(*context.storage);
    const auto legacyKey = co_await keys.legacyDeviceKey();
    const bool prepared = prepareDatabaseFile(resolved.path, key, legacyKey);
    if (prepared && legacyKey) co_await keys.forgetLegacyDeviceKey();
    // Nothing is deleted here: a file that no key opens fails the open below, and the start-up reset
    // deletes it.
    debugLog(prepared ? u"🔐 Lokale Datenbank wird verschluesselt geoeffnet."_qs
                      : u"🧹 Lokale Datenbank passt nicht zum Schluessel — sie wird neu aufgebaut."_qs);
    auto database = co_await db::AppDatabase::databaseBuilder(resolved.path)
                        .addMigrations(db::appMigrations())
                        .setConfigure([key](db::SqliteConnection& c) {
                            c.query(DatabaseKeyService::pragmaKeyStatement(key));
                            c.query(u"PRAGMA journal_mode=WAL;"_qs);
                            c.query(u"PRAGMA busy_timeout=5000;"_qs);
                        })
                        .build();
    if (resolved.takenOverFrom) finishLegacyTakeover(*resolved.takenOverFrom, resolved.path);
    co_return database;
}

QCoro::Task<void> provideDatabase(ServiceRegistry& registry, ServiceLocatorContext& context) {
    registry.registerSingletonAsync<db::AppDatabase>(
        [&context]() { return openLocalDatabase(context); },
        // A reset closes the connection before the files are deleted.
        [](db::AppDatabase& database) -> QCoro::Task<void> { co_await database.core()->close(); });
    co_await registry.allReady();

    db::AppDatabase& d = registry.get<db::AppDatabase>();
    registry.registerReference(d.patientsDao());
    registry.registerReference(d.complaintDao());
    registry.registerReference(d.patientImageDao());
    registry.registerReference(d.sentEmailDao());
    registry.registerReference(d.syncStateDao());
    registry.registerReference(d.emailTemplateDao());
    registry.registerReference(d.bankTransactionDao());
    registry.registerReference(d.calendarDayNoteDao());
    registry.registerReference(d.therapistDao());
    registry.registerReference(d.appointmentDao());
    registry.registerReference(d.invoiceDao());
    registry.registerReference(d.invoiceItemDao());
    registry.registerReference(d.heilpraktikerServiceBlockDao());
    registry.registerReference(d.heilpraktikerServiceBlockItemDao());
    registry.registerReference(d.appointmentHeilpraktikerItemDao());
    registry.registerReference(d.officeDao());
    registry.registerReference(d.treatmentDao());
    registry.registerReference(d.therapistTreatmentDao());
    registry.registerReference(d.healthInsurerDao());
    registry.registerReference(d.gkvTariffDao());
    registry.registerReference(d.gkvBillingRunDao());
    registry.registerReference(d.therapistAbsenceDao());
    registry.registerReference(d.therapistWorkingHoursDao());
    registry.registerReference(d.therapistMeetingDao());
    registry.registerReference(d.therapistShiftDao());
    registry.registerReference(d.prescriptionDao());
    registry.registerReference(d.prescriptionTreatmentDao());
    registry.registerReference(d.appointmentTreatmentDao());
    registry.registerReference(d.userProfileDao());
    registry.registerReference(d.officeInvitationDao());
    registry.registerReference(d.officeDocumentDao());
    registry.registerReference(d.patientSignatureDao());
    registry.registerReference(d.roomDao());
    registry.registerReference(d.accidentInsurerDao());
    registry.registerReference(d.anamnesisFormDao());
    registry.registerReference(d.waitlistEntryDao());
    registry.registerReference(d.letterDispatchDao());
    registry.registerReference(d.patientReferralDao());
    // InvoiceSeenStateService (billing) registers here, holding the database.
}

QCoro::Task<void> initServiceLocator(ServiceRegistry& registry, ServiceLocatorContext& context) {
    if (!context.storage || !context.backend || !context.crashReporter)
        throw std::logic_error("The backend client must be initialised before the service registry is filled.");
    // The clients start-up created before the registry, so that every service finds them here.
    registry.registerReference(*context.storage);
    registry.registerReference(*context.backend);
    registry.registerReference(*context.crashReporter);

    // 1–2 provideLogging: the snackbar service and ToastService (toast service).
    // 3
    registry.registerSingleton<ForceUpdateService>(std::make_unique<ForceUpdateServiceImpl>(*context.backend, context.installedVersion));
    // 4
    registry.registerSingleton(std::make_unique<DatabaseKeyService>(*context.storage));
    // 5 ImportModeService (sync engine: poll 20 s, freshness 600 s).
    // 6 the local database and its 38 table access objects
    co_await provideDatabase(registry, context);
    // 7–10 UniversalEntityService, UniversalAssociationService, UniversalOneToManyService,
    //      UniversalDetailsService (sync engine).
    // 11–13 AppLockService, AuditActorService (started before it is registered), AuditService (lazy).
    // 14 OfficeService; 15 AdminService (lazy); 16 TrackingService (lazy); 17 SmallBusinessService (lazy);
    // 18 AdminFeedbackSeenService (lazy).
    // 19–28 PainAreaService, ComplaintService, FeedbackService (lazy), PrivacyConsentService (lazy),
    //       PatientImageService, PatientService, TherapistService, LetterService, UserProfileService,
    //       TherapistReassignmentService.
    // 29–30 AppointmentService, PrescriptionService.
    // 31–48 billing, documents and scheduling services (BankTransactionService … AppointmentSuggestionsService).
    // 49 ConnectivityService; 50 AppointmentFinderPreviewService.
    // 51–67 the lazy services (AddressService … CalendarConnectionService; PermissionService lazy with
    //       its dispose step).
    // 68
    registry.registerSingleton<SyncStateService>(std::make_unique<SyncStateServiceImpl>(registry.get<db::SyncStateDao>()));
    // 69 SyncProgressService; 70 SubscriptionService; 71 WaitlistMatchingService.
    // 72–75 PublicDataService, BookingService, BookingDraftService, OfficeContextService (all lazy).
    // 76 — the practice record comes from the local table until OfficeService stands at 14.
    registry.registerLazySingleton<SalutationService>(
        [&registry] { return std::make_unique<SalutationService>(registry.get<db::OfficeDao>().watchOffice()); });
    // 77 SignatureVerificationService (lazy); 78 DetailNavigationManager.
    co_await registry.allReady();
}

}  // namespace halvex
