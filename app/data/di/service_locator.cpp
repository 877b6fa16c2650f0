/*
 * Opens the encrypted local database and fills the registry with the program's services. Eager
 * services are built in order from what is registered above them; where one needs a later service
 * it gets a function that looks it up at the time of use, and lazy services are built on first
 * use. The database is opened early, because its access objects and the sync services feed the
 * later steps. Two process-wide pointers, for toasts and confirmed writes, are set here and
 * cleared by the registry's disposers. Lazy factories refer to the context, so it has to outlive
 * them.
 */
#include "data/di/service_locator.h"

#include "core/confirmed_writes.h"

#include "core/debug_log.h"
#include "core/host_messenger.h"
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/datev_export_service.h"
#include "data/billing/invoice_cancellation_service.h"
#include "data/billing/invoice_number_service.h"
#include "data/billing/invoice_seen_state_service.h"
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
#include "data/database/daos/treatment_dao.h"
#include "data/database/daos/user_profile_dao.h"
#include "data/database/daos/waitlist_entry_dao.h"
#include "data/database/database_key.h"
#include "data/database/migrations.h"
#include "data/entities/configs/sync_tables.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/app_context/app_context.h"
#include "data/services/app_lock/app_lock_service_impl.h"
#include "data/services/app_lock/lock_profile_access.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/appointments/shown_frame.h"
#include "data/services/audit_actor/audit_actor_service.h"
#include "data/services/audit_log/audit_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/card_reader/card_reader_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/connectivity/connectivity_service.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/day_plan_pdf/day_plan_pdf.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/device_registry/device_registry_service.h"
#include "data/services/fee_agreement_pdf/fee_agreement_pdf.h"
#include "data/services/feedback/admin_feedback_seen_service.h"
#include "data/services/feedback/feedback_service.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/gkv_billing/gkv_billing_service.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service_impl.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service_impl.h"
#include "data/services/gkv_import/gkv_stammdaten_import_service.h"
#include "data/services/help_assistant/help_assistant_service.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/lawyer_export/lawyer_export_service.h"
#include "data/services/letter/letter_service.h"
#include "data/services/office/local_office_service.h"
#include "data/services/office/office_image_uploader.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/patient_import/patient_import_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/practice_document_pdf/practice_document_pdf.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service_impl.h"
#include "data/services/prescription_scan/prescription_scan_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/public_data/public_data_service.h"
#include "data/services/report_drafts/report_draft_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/scanner/scanner_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/session/session_handler.h"
#include "data/services/signature/signature_verification_service.h"
#include "data/services/storage_files/storage_files.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/text_recognition/text_recognition_service.h"
#include "data/services/therapist/therapist_reassignment_service.h"
#include "data/services/therapist/therapist_service_impl.h"
#include "data/services/toast/toast_service_impl.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/leftover_placeholders.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "data/services/unsubscribe_import/unsubscribe_import_service.h"
#include "data/services/user_profile/user_profile_service.h"
#include "data/services/waitlist/waitlist_matching_sources.h"

namespace halvex {

namespace {

// The calendar's read model lists the appointments (at most 2 s), then the frame that shows them is drawn
// (at most 100 ms) before the rest of the load takes the event loop.
QCoro::Task<bool> listedAndDrawn(Stream<AppointmentService::List> appointments, std::set<qint64> ids) {
    // Both arguments are held by value in the coroutine, so they survive while it waits, and are
    // moved on because they are not read again. The answer is false when the ids were not listed
    // within the two seconds.
    const bool listed = co_await untilListed(std::move(appointments), std::move(ids), std::chrono::seconds(2));
    // Without the listing there is no new frame to wait for, so a false answer skips this wait.
    // Whether the frame came within the 100 ms doesn't change the result.
    if (listed) co_await afterNextShownFrame(std::chrono::milliseconds(100));
    co_return listed;
}

}  // namespace

// Order matters: settle the path, prepare the file with the keys, open it, and only then drop the
// legacy file. An exception from one of these steps leaves through the coroutine, and the steps
// after it are not taken.
QCoro::Task<std::unique_ptr<db::AppDatabase>> openLocalDatabase(ServiceLocatorContext& context) {
    // A path comes back after a failed takeover too; takenOverFrom alone tells whether a legacy
    // file was copied.
    const ResolvedDatabase resolved = resolveDatabasePath(context.location, context.localDatabaseReset);
    // A copy of its own, which the configure function below captures by value, so that function
    // doesn't depend on this coroutine's frame.
    const QString key = context.databaseKey;
    DatabaseKeyService keys(*context.storage);
    // Fetched before the file is touched, because the preparation takes it beside the present key.
    const auto legacyKey = co_await keys.legacyDeviceKey();
    // A false result does not stop the run: it changes the log line and keeps the legacy key, and
    // the open below is still tried.
    const bool prepared = prepareDatabaseFile(resolved.path, key, legacyKey);
    // The stored legacy key goes only after the file was prepared; otherwise a later start can
    // still ask for it.
    if (prepared && legacyKey) co_await keys.forgetLegacyDeviceKey();
    // Nothing is deleted here: a file that no key opens fails the open below, and the start-up reset
    // deletes it.
    debugLog(prepared ? u"🔐 Lokale Datenbank wird verschluesselt geoeffnet."_qs
                      : u"🧹 Lokale Datenbank passt nicht zum Schluessel — sie wird neu aufgebaut."_qs);
    auto database = co_await db::AppDatabase::databaseBuilder(resolved.path)
                        .addMigrations(db::appMigrations())
                        .setConfigure([key](db::SqliteConnection& c) {
                            c.query(DatabaseKeyService::pragmaKeyStatement(key));
                            // With a write-ahead log, readers can go on while one writer works. It
                            // also brings the -wal and -shm files that deleteDatabaseFiles removes
                            // along with the main one.
                            c.query(u"PRAGMA journal_mode=WAL;"_qs);
                            // A statement that meets a lock waits up to 5000 ms, that is 5 s,
                            // before it fails with SQLITE_BUSY.
                            c.query(u"PRAGMA busy_timeout=5000;"_qs);
                        })
                        .build();
    // Reached only when the database was opened. The call itself keeps the legacy file if the
    // current one still has a readable header.
    if (resolved.takenOverFrom) finishLegacyTakeover(*resolved.takenOverFrom, resolved.path);
    co_return database;
}

QCoro::Task<void> provideDatabase(ServiceRegistry& registry, ServiceLocatorContext& context) {
    // The factory refers to the context, which therefore has to live until the database is made.
    // The type is given explicitly, so the database is found under AppDatabase.
    registry.registerSingletonAsync<db::AppDatabase>(
        [&context]() { return openLocalDatabase(context); },
        // A reset closes the connection before the files are deleted.
        [](db::AppDatabase& database) -> QCoro::Task<void> { co_await database.core()->close(); });
    // Waits for the asynchronous open; the get below needs the finished object.
    co_await registry.allReady();

    db::AppDatabase& d = registry.get<db::AppDatabase>();
    // The access objects come from the database and are registered by reference, so they can be
    // found under their own types without a second owner. They must not be used once the database
    // has gone.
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
    // the seen state of the invoice lists, holding the database
    registry.registerSingleton(std::make_unique<InvoiceSeenStateService>(d));
}

// A direct registry.get needs its service registered further up; a get inside a function needs it
// only when that function runs. SalutationService, step 76, is therefore usable by functions made
// in steps 36–43 and 61. Keep this in mind when moving a registration.
QCoro::Task<void> initServiceLocator(ServiceRegistry& registry, ServiceLocatorContext& context) {
    // Tested before the first registration, so a failure leaves the registry as it was.
    // Preferences and messenger are not tested here: lazy factories that need preferences throw at
    // first use.
    if (!context.storage || !context.backend || !context.crashReporter)
        throw std::logic_error("The backend client must be initialised before the service registry is filled.");
    // The clients start-up created before the registry, so that every service finds them here.
    registry.registerReference(*context.storage);
    registry.registerReference(*context.backend);
    registry.registerReference(*context.crashReporter);
    // Factories of services that can do without the host ask isRegistered first and pass a null
    // pointer if this line registered nothing.
    if (context.messenger) registry.registerReference(*context.messenger);
    // Lazy factories capture the objects themselves: the backend client and the database outlive the registry.
    BackendClient& backend = *context.backend;
    // Storage addresses that views show are signed through the backend.
    StorageUrlSigner::setShared(std::make_shared<StorageUrlSigner>(backend));

    // 1–2 provideLogging: the snackbar service (none in this program) and ToastService. The process-wide
    // toast service points at the registered one until a reset removes it.
    ToastService& toasts = registry.registerSingleton<ToastService>(
        std::make_unique<ToastServiceImpl>(ToastOverlayModel::instance(), context.crashReporter),
        [](ToastService& t) -> QCoro::Task<void> {
            // Clears the shared pointer only while it still points to this service, so disposing
            // of an old one does not take away a newer one.
            if (&ToastService::shared() == &t) ToastService::setShared(nullptr);
            co_return;
        });
    // Set after the registry has taken ownership; from here until the disposer runs, code without
    // access to the registry reaches the same service.
    ToastService::setShared(&toasts);
    // 3
    registry.registerSingleton<ForceUpdateService>(std::make_unique<ForceUpdateServiceImpl>(*context.backend, context.installedVersion));
    // 4
    registry.registerSingleton(std::make_unique<DatabaseKeyService>(*context.storage));
    // 5 (poll 20 s and freshness 600 s are the implementation's; starts nothing)
    registry.registerSingleton<ImportModeService>(std::make_unique<ImportModeServiceImpl>(backend));
    // 6 the local database and its 38 table access objects
    co_await provideDatabase(registry, context);
    // 7–9 the sync services with the 37 table registrations; the sync-state store and the practice are
    // looked up at each use (they are registered further down).
    auto syncState = [&registry]() -> SyncStateService& { return registry.get<SyncStateService>(); };
    // Without an explicit type the registration goes under the class itself, not under an
    // interface. The reference returned is handed to services and factories below, which saves
    // them a lookup.
    auto& entities = registry.registerSingleton(std::make_unique<UniversalEntityService>(backend, syncState));
    // Practice and sync state are reached through functions, since steps 14 and 68 register them
    // later. Neither function may be called before then.
    auto& associations = registry.registerSingleton(std::make_unique<UniversalAssociationService>(
        backend, syncState, [&registry]() -> OfficeService& { return registry.get<OfficeService>(); }));
    // The same syncState function goes to the three sync services, so they all end up at one
    // SyncStateService.
    auto& children = registry.registerSingleton(std::make_unique<UniversalOneToManyService>(backend, syncState));
    // The tables are registered before the cleanup below, which works through these three
    // services, and before the services that are built on them.
    registerSyncTables(entities, associations, children, registry.get<db::AppDatabase>());
    // Placeholders of optimistic inserts never outlive their run: those an earlier run left go before
    // anything reads the cache, and the next load of their tables is a full one.
    {
        // The registered SyncStateService comes only in step 68, so a short-lived one does the
        // work here. It uses the same SyncStateDao and is gone at the end of the block.
        SyncStateServiceImpl watermarks(registry.get<db::SyncStateDao>());
        // Awaited, so that the services below are not built until the leftovers are gone.
        co_await removeLeftoverPlaceholders({&entities, &associations, &children}, watermarks);
    }
    // 10
    registry.registerSingleton(std::make_unique<UniversalDetailsService>(*context.crashReporter));
    // 11
    AppLockService& appLock = registry.registerSingleton<AppLockService>(createAppLockService(
        backend, entities, registry.get<db::AppDatabase>(), [&registry] { return &registry.get<UnlockPinService>(); }));
    // Made from the lock service, so it has to follow it. The lock service in turn reaches
    // UnlockPinService through a function, because that one is registered in step 64.
    registry.registerSingleton<ProfileAccessSource>(createLockProfileAccess(appLock));
    // 12 (started before it is registered)
    auto auditActor = std::make_unique<AuditActorService>(appLock, backend);
    // start() has to come before the move below, which leaves auditActor empty.
    auditActor->start();
    registry.registerSingleton(std::move(auditActor));
    // 13
    registry.registerLazySingleton<AuditService>([&backend = backend] { return std::make_unique<AuditServiceImpl>(backend); });
    // 14 (the practice id from the local practice row until the practice settings service stands here)
    {
        // Needs the database opened in step 6: both the practice id and the access object for
        // practices are taken from it.
        auto office = std::make_unique<LocalOfficeService>(localOfficeId(registry.get<db::AppDatabase>(), backend),
                                                           backend, registry.get<db::OfficeDao>());
        // Done while the concrete type is at hand; after the move the service is reachable only as
        // OfficeService.
        office->setUserProfiles(&registry.get<db::AppDatabase>().userProfileDao());
        registry.registerSingleton<OfficeService>(std::move(office));
    }
    // 15 AdminService (lazy).
    // 16
    registry.registerLazySingleton<TrackingService>(
        [&backend = backend] { return std::make_unique<TrackingServiceImpl>(backend); });
    // 17 SmallBusinessService (lazy).
    // 18
    registry.registerLazySingleton<AdminFeedbackSeenService>(
        [] { return std::make_unique<AdminFeedbackSeenServiceImpl>(); });
    // 19
    registry.registerSingleton<PainAreaService>(std::make_unique<PainAreaServiceImpl>(registry.get<db::AppDatabase>().complaintDao()));
    // 20
    registry.registerSingleton<ComplaintService>(std::make_unique<ComplaintServiceImpl>(
        entities, backend, registry.get<db::AppDatabase>().complaintDao()));
    // 21
    db::AppDatabase& database = registry.get<db::AppDatabase>();
    // The captures bind to the objects, not to this function's local names. That matters because
    // the function's frame is gone when a lazy factory runs, while the backend and the database
    // live on.
    registry.registerLazySingleton<FeedbackService>([&backend = backend, &database = database] {
        // The practice id is read at first use here, whereas for eager services such as the
        // picture uploader it is read during start-up.
        return std::make_unique<FeedbackServiceImpl>(backend, localOfficeId(database, backend));
    });
    // 22
    registry.registerLazySingleton<PrivacyConsentService>([&context = context] {
        // Missing preferences are reported at first use and not during start-up, so a program
        // without them can still fill the registry.
        if (!context.preferences) throw std::logic_error("The privacy consent needs the device's preferences.");
        return std::make_unique<PrivacyConsentServiceImpl>(*context.preferences);
    });
    // 23 (the flattening service is looked up at first use; it is registered further down)
    registry.registerLazySingleton<PatientImageService>([&registry, &backend = backend, &entities = entities] {
        // Runs at the first lookup, when the database is long registered, so it can be fetched
        // directly. Practice and flattening service stay functions and are looked up at each call.
        db::AppDatabase& data = registry.get<db::AppDatabase>();
        return std::make_unique<PatientImageServiceImpl>(PatientImageServiceImpl::Dependencies{
            .client = backend,
            .dao = data.patientImageDao(),
            .office = [&registry]() -> OfficeService& { return registry.get<OfficeService>(); },
            .flatten = [&registry]() -> PdfFlattenService& { return registry.get<PdfFlattenService>(); },
            .failedRemovals = FailedStorageRemovals(data.core()),
            .entities = &entities,
        });
    });
    // 24
    registry.registerSingleton<PatientService>(
        std::make_unique<PatientServiceImpl>(entities, registry.get<UniversalDetailsService>(), backend,
                                             [&registry]() -> OfficeService& { return registry.get<OfficeService>(); }));
    // the uploader of the practice's pictures (users' and therapists' pictures among them)
    OfficeImageUploader& officeImages = registry.registerSingleton(
        std::make_unique<OfficeImageUploader>(backend, localOfficeId(database, backend), context.imagePicker));
    // 25
    registry.registerSingleton<TherapistService>(std::make_unique<TherapistServiceImpl>(
        entities, children, associations, registry.get<UniversalDetailsService>(), &officeImages));
    // 26
    registry.registerSingleton<LetterService>(std::make_unique<LetterServiceImpl>());
    // 27
    registry.registerSingleton<UserProfileService>(std::make_unique<UserProfileServiceImpl>(
        backend, entities, database.userProfileDao(), officeImages));
    // beside it the seen-memory of the one-time hints (per person using the device)
    registry.registerLazySingleton<OneTimeHintMemory>([&context = context] {
        // The pointer is tested inside the factory because the line below dereferences it.
        if (!context.preferences) throw std::logic_error("The one-time hints need the device's preferences.");
        // The scope is passed as a function, so it can be asked for again when another person uses
        // the device; a value would be fixed at creation.
        return std::make_unique<OneTimeHintMemory>(*context.preferences, [] { return OneTimeHintMemory::registryScope(); });
    });
    // 28 (made on first use, once the appointment service below is there)
    registry.registerLazySingleton<TherapistReassignmentService>([&registry, &entities = entities] {
        // The three services are fetched together when this one is built, so a first lookup before
        // step 29 would find no AppointmentService.
        return std::make_unique<TherapistReassignmentServiceImpl>(
            registry.get<AppointmentService>(), registry.get<TherapistService>(), registry.get<OfficeService>(), entities);
    });
    // 29 (its constructor connects the shared appointment stream and the calendar feed)
    AppointmentService& appointmentService = registry.registerSingleton<AppointmentService>(
        std::make_unique<AppointmentServiceImpl>(entities, associations, registry.get<UniversalDetailsService>(),
                                                 registry.get<db::AppointmentDao>()));
    // 30 (looks the sync services up in the registry)
    registry.registerSingleton<PrescriptionService>(std::make_unique<PrescriptionServiceImpl>(registry));
    // 31–32
    registry.registerSingleton<BankTransactionService>(std::make_unique<BankTransactionServiceImpl>(entities));
    registry.registerSingleton(std::make_unique<BankApiDebugService>(backend));
    // 33
    registry.registerSingleton<InvoicePdfService>(std::make_unique<InvoicePdfServiceImpl>(backend));
    // 34
    registry.registerSingleton<InvoiceNumberService>(std::make_unique<InvoiceNumberService>(backend));
    // beside it the cancellation by storno invoice
    registry.registerSingleton(std::make_unique<InvoiceCancellationService>(entities, children));
    // 35
    registry.registerSingleton(std::make_unique<PdfFlattenService>(backend));
    // 36–43 documents services (… LawyerExportService).
    registry.registerSingleton<DayPlanPdfService>(std::make_unique<DayPlanPdfServiceImpl>(
        [&registry]() { return registry.get<OfficeService>().getOffice(); }));
    // the signed practice documents and fee agreements, filed through the patient image service
    auto patientImages = [&registry]() -> PatientImageService& { return registry.get<PatientImageService>(); };
    // The lookup function leaves the lazy patient image service unbuilt until it is called, so
    // these document services don't force it during start-up.
    registry.registerSingleton<PracticeDocumentPdfService>(std::make_unique<PracticeDocumentPdfServiceImpl>(patientImages));
    // The practice is asked for anew at each call of the function; building the service reads
    // nothing from it.
    registry.registerSingleton<FeeAgreementPdfService>(std::make_unique<FeeAgreementPdfServiceImpl>(
        [&registry]() { return registry.get<OfficeService>().getOffice(); }, patientImages));
    // the appointments overview and the statutory co-payment and back-side documents, filed the same way
    registry.registerSingleton<PrescriptionAppointmentsPdfService>(std::make_unique<PrescriptionAppointmentsPdfServiceImpl>(
        [&registry]() { return registry.get<OfficeService>().getOffice(); }, patientImages));
    // Three functions in fixed order: the practice, the filing service and the choice of wording.
    // None of them runs during registration, which is why SalutationService may still be missing
    // here.
    registry.registerSingleton<GkvCoPaymentPdfService>(std::make_unique<GkvCoPaymentPdfServiceImpl>(
        [&registry]() { return registry.get<OfficeService>().getOffice(); }, patientImages,
        [&registry](const QString& informal, const QString& formal) {
            // Hands over both wordings, the informal one first. The order must match that of
            // pick(), since the compiler can't tell two texts apart.
            return registry.get<SalutationService>().pick(informal, formal);
        }));
    registry.registerSingleton<GkvBackSidePdfService>(std::make_unique<GkvBackSidePdfServiceImpl>(
        [&registry]() { return registry.get<OfficeService>().getOffice(); }, patientImages));
    registry.registerSingleton(std::make_unique<LawyerExportService>(LawyerExportService::registrySources(registry)));
    // 44
    auto& aiAvailability = registry.registerSingleton(std::make_unique<AvailabilityServiceGemini>(backend));
    // 45
    auto& availability = registry.registerSingleton(std::make_unique<AvailabilityService>());
    // 46
    registry.registerSingleton<AiInputLogService>(
        std::make_unique<AiInputLogServiceImpl>(backend, localOfficeId(database, backend)));
    // 47
    HolidayService& holidays = registry.registerSingleton<HolidayService>(std::make_unique<HolidayServiceImpl>());
    // 48
    registry.registerSingleton<AppointmentSuggestionsService>(
        std::make_unique<AppointmentSuggestionsServiceImpl>(availability, aiAvailability));
    // 49 (starts nothing; the sync orchestrator starts it)
    registry.registerSingleton<ConnectivityService>(
        std::make_unique<ConnectivityServiceImpl>(createSystemConnectivityPlatform()));
    // 50
    registry.registerSingleton<AppointmentFinderPreviewService>(
        std::make_unique<AppointmentFinderPreviewServiceImpl>(holidays));
    // 51
    registry.registerLazySingleton<AddressService>(
        [&backend = backend] { return std::make_unique<AddressServiceImpl>(backend); });
    // 52
    registry.registerLazySingleton<DatevExportService>([] { return std::make_unique<DatevExportService>(); });
    // 53 GkvStammdatenImportService (lazy).
    // 54
    registry.registerLazySingleton<PatientImportService>(
        [&backend = backend, &entities = entities] { return std::make_unique<PatientImportService>(backend, &entities); });
    // 55
    registry.registerLazySingleton<UnsubscribeImportService>(
        [&registry] { return std::make_unique<UnsubscribeImportService>(UnsubscribeImportService::registryDependencies(registry)); });
    // 56
    registry.registerLazySingleton<CalendarImportService>(
        [&entities = entities] { return std::make_unique<CalendarImportService>(entities); });
    // 57–59 GkvBillingService … (lazy).
    // 60 The health-card reader over the host's card-reader channel.
    registry.registerLazySingleton<CardReaderService>([&registry] {
        // Without a host channel the reader is still built, with a null pointer in place of the
        // messenger.
        return std::make_unique<CardReaderServiceImpl>(registry.isRegistered<HostMessenger>() ? &registry.get<HostMessenger>() : nullptr);
    });
    // 61 — the form of address is read per request from the salutation service.
    registry.registerLazySingleton<HelpAssistantService>([&registry, &backend = backend] {
        // The inner function gives true for the formal address. Because the lookup is inside it,
        // building the assistant does not build SalutationService.
        return std::make_unique<HelpAssistantServiceImpl>(
            backend, [&registry] { return registry.get<SalutationService>().current() == Salutation::formal; });
    });
    // 62
    registry.registerLazySingleton<CalendarPreferencesService>([&context = context] {
        if (!context.preferences) throw std::logic_error("Calendar preferences need the device's preferences.");
        return std::make_unique<CalendarPreferencesService>(*context.preferences);
    });
    // 63
    registry.registerLazySingleton<ReportDraftService>([&context = context] {
        if (!context.preferences) throw std::logic_error("Report drafts need the device's preferences.");
        return std::make_unique<ReportDraftServiceImpl>(*context.preferences);
    });
    // The device's preferences themselves (the planner's last frequency per patient).
    registry.registerLazySingleton<Preferences>([&context = context] {
        if (!context.preferences) throw std::logic_error("No device preferences.");
        // The registry owns what a factory returns, but the context only holds a pointer to the
        // preferences. A small forwarding object is therefore registered in their place, so that
        // disposing of it leaves the preferences themselves alone.
        return std::make_unique<ForwardingPreferences>(*context.preferences);
    });
    // 64
    registry.registerLazySingleton<UnlockPinService>([&backend = backend] { return std::make_unique<UnlockPinService>(backend); });
    // 65 — its remote sign-out runs the session's logout with the local scope.
    registry.registerLazySingleton<DeviceRegistryService>([&registry, &context = context] {
        if (!context.preferences) throw std::logic_error("The device registry needs the device's preferences.");
        // The version is cut at the first plus sign: 3.2.0+145 becomes 3.2.0, and a version
        // without a plus stays whole. With the local scope the sign-out ends this session and
        // leaves the user's other sessions standing.
        return std::make_unique<DeviceRegistryService>(DeviceRegistryService::Dependencies{
            .backend = *context.backend,
            .preferences = *context.preferences,
            .office = registry.get<OfficeService>(),
            .appVersion = context.installedVersion.section(u'+', 0, 0),
            .logoutLocal = [] { return logoutSupabase(SignOutScope::Local); },
        });
    });
    // 66
    registry.registerLazySingleton<PermissionService>(
        [&appLock, &entities] {
            // Built from two streams, the lock state and the practice entity, so it can follow
            // changes in both. Their sources exist since steps 7 and 11, so the first lookup may
            // come at any time after that.
            return std::make_unique<PermissionService>(appLock.observeState(), entities.observe<Office>());
        },
        [](PermissionService& p) -> QCoro::Task<void> {
            // There is nothing to wait for; this is a coroutine only because the registry's
            // disposers return a task.
            p.dispose();
            co_return;
        });
    // 67
    registry.registerLazySingleton<CalendarConnectionService>([] { return std::make_unique<CalendarConnectionService>(); });
    // 68
    registry.registerSingleton<SyncStateService>(std::make_unique<SyncStateServiceImpl>(registry.get<db::SyncStateDao>()));
    // 69 (first state: inactive, 0 of 0)
    registry.registerSingleton(std::make_unique<SyncProgressService>());
    // 70 the sync orchestrator: starts realtime for a restored session and the connectivity watch; an
    //    unlock of the app lock (11) checks or rebuilds its channels.
    registry.registerSingleton<SubscriptionService>(
        std::make_unique<SubscriptionServiceServiceImpl>(SubscriptionServiceServiceImpl::Dependencies{
            .backend = backend,
            .database = database,
            .syncState = registry.get<SyncStateService>(),
            .progress = registry.get<SyncProgressService>(),
            .entities = entities,
            .associations = associations,
            .children = children,
            .importMode = registry.get<ImportModeService>(),
            .office = registry.get<OfficeService>(),
            .connectivity = &registry.get<ConnectivityService>(),
            .appLock = &appLock,
            .toasts = &toasts,
            .appointmentsShown = [&appointments = appointmentService](std::set<qint64> ids) {
                // Each call opens its own stream and may take about 2.1 s: at most 2 s for the
                // list plus 100 ms for the frame. The capture is bound to the registered service
                // itself, so it stays valid after this function's frame is gone.
                return listedAndDrawn(appointments.observeAppointmentsWithDetails(), std::move(ids));
            },
        }));
    // 71 (with its own instance of the free-text parser)
    registry.registerSingleton(std::make_unique<WaitlistMatchingService>(
        localWaitlistMatchingSources(entities, registry.get<TherapistService>(), appointmentService,
                                     registry.get<db::OfficeDao>()),
        [parser = std::make_shared<const AvailabilityService>()](const QString& text) { return parser->parseAvailability(text); },
        holidays));
    // 72
    registry.registerLazySingleton<PublicDataService>(
        [&backend = backend] { return std::make_unique<PublicDataServiceImpl>(backend); });
    // 73
    registry.registerLazySingleton<BookingService>([&backend = backend] { return std::make_unique<BookingServiceImpl>(backend); });
    // 74
    registry.registerLazySingleton<BookingDraftService>([] { return std::make_unique<BookingDraftService>(); });
    // 75 OfficeContextService (lazy).
    // 76 — follows the practice record of the practice service (14).
    registry.registerLazySingleton<SalutationService>(
        [&registry] { return std::make_unique<SalutationService>(registry.get<OfficeService>().observeOffice()); });
    // 77
    registry.registerLazySingleton<SignatureVerificationService>(
        [&backend = backend] { return std::make_unique<SignatureVerificationService>(backend); });
    // TextRecognitionService is registered only below; that works because the lookup waits for the
    // first use, which then builds the recogniser too.
    registry.registerLazySingleton<PrescriptionScanService>(
        [&backend = backend, &registry] {
            return std::make_unique<PrescriptionScanServiceImpl>(backend, &registry.get<TextRecognitionService>());
        });
    // Looks for the messenger at first use and falls back to a null pointer, as the card reader
    // does, so the prescription scan can be built without a host channel.
    registry.registerLazySingleton<TextRecognitionService>([&registry] {
        return std::make_unique<TextRecognitionServiceImpl>(
            registry.isRegistered<HostMessenger>() ? &registry.get<HostMessenger>() : nullptr);
    });
    // The same fallback again: the test comes before the get, which is made only for a registered
    // messenger.
    registry.registerLazySingleton<ScannerService>([&registry] {
        return std::make_unique<ScannerService>(registry.isRegistered<HostMessenger>() ? &registry.get<HostMessenger>() : nullptr);
    });
    // 78 DetailNavigationManager, from the view layer.
    registry.registerLazySingleton<GkvBillingService>([&registry, &entities] {
        // Practice service and access object are fetched at first use; only the sync service is
        // captured from this function.
        return std::make_unique<GkvBillingServiceImpl>(entities, registry.get<OfficeService>(),
                                                       registry.get<db::AppDatabase>().appointmentTreatmentDao());
    });
    // Capturing the local name entities by reference binds to the service object behind it, so the
    // factory stays usable after this function has returned.
    registry.registerLazySingleton<GkvStammdatenImportService>(
        [&registry, &entities] { return std::make_unique<GkvStammdatenImportServiceImpl>(entities, registry.get<OfficeService>()); });
    // The owner of confirmed writes whose page went: registered last of the services, so that a reset waits
    // for its running jobs before the services they write through go.
    ConfirmedWrites& confirmed = registry.registerSingleton<ConfirmedWrites>(std::make_unique<ConfirmedWrites>(), [](ConfirmedWrites& w) -> QCoro::Task<void> {
        // Waits first, while the services that the jobs write through still exist. The shared
        // pointer is cleared only afterwards, so running jobs can still reach this object through
        // it.
        co_await w.idle();
        // As with the toasts, only this object's own entry is cleared.
        if (&ConfirmedWrites::shared() == &w) ConfirmedWrites::setShared(nullptr);
    });
    // Set once the registry owns the object, so the shared pointer never points to something
    // without an owner.
    ConfirmedWrites::setShared(&confirmed);
    // The view layer adds its registrations last, when it can look up the services above. A
    // context without this function simply leaves them out.
    if (context.registerViewServices) context.registerViewServices(registry);
    // Covers asynchronous registrations that the view layer may have added, so the caller gets a
    // registry that is ready.
    co_await registry.allReady();
}

}  // namespace halvex
