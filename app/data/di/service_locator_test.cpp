/*
 * Exercises the start-up wiring against real database files in temporary folders: a context goes
 * into the fill, the fill puts services into a registry, and the registry is read, reset and in
 * one test filled again. Further tests call the helpers around it directly: the legacy takeover,
 * the retry and time-out helpers, failure reports, login links, version comparison and the
 * salutation. Coroutines are driven to their end with await, so each test reads from top to
 * bottom. Some state is process-wide, such as the shared toast service and the framework error
 * handler, so a test that sets it has to give it back before its locals go.
 */
#include "data/di/service_locator.h"

#include "core/debug_log.h"
#include "core/exception_text.h"
#include "core/host_messenger.h"
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/datev_export_service.h"
#include "data/billing/invoice_cancellation_service.h"
#include "data/billing/invoice_number_service.h"
#include "data/billing/invoice_seen_state_service.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/sync_state_dao.h"
#include "data/di/startup_support.h"
#include "data/entities/db/patient.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/ai_input_log/ai_input_log_service.h"
#include "data/services/app_lock/unlock_pin_service.h"
#include "data/services/appointmentfinder/appointment_finder_preview_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/audit_actor/audit_actor_service.h"
#include "data/services/audit_log/audit_service.h"
#include "data/services/availability/availability_service.h"
#include "data/services/backend/backend_client.h"
#include "data/services/calendar_import/calendar_import_service.h"
#include "data/services/calendar_preferences/calendar_preferences_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/connectivity/connectivity_service.h"
#include "data/services/crash_report/crash_reporter.h"
#include "data/services/details/universal_details_service.h"
#include "data/services/device_registry/device_registry_service.h"
#include "data/services/feedback/admin_feedback_seen_service.h"
#include "data/services/feedback/feedback_service.h"
#include "data/services/force_update/force_update_service.h"
#include "data/services/gkv_documents_pdf/gkv_back_side_pdf_service.h"
#include "data/services/gkv_documents_pdf/gkv_co_payment_pdf_service.h"
#include "data/services/help_assistant/help_assistant_service.h"
#include "data/services/hints/one_time_hint_memory.h"
#include "data/services/holiday/holiday_service.h"
#include "data/services/import_mode/import_mode_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/letter/letter_service.h"
#include "data/services/office/office_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/patient_import/patient_import_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/preferences/preferences.h"
#include "data/services/prescription_appointments_pdf/prescription_appointments_pdf_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/privacy_consent/privacy_consent_service.h"
#include "data/services/public_data/public_data_service.h"
#include "data/services/report_drafts/report_draft_service.h"
#include "data/services/salutation/salutation_service.h"
#include "data/services/secure_storage/secure_storage.h"
#include "data/services/signature/signature_verification_service.h"
#include "data/services/storage_files/storage_files.h"
#include "data/services/sync_progress/sync_progress_service.h"
#include "data/services/sync_state/sync_state_service.h"
#include "data/services/text_recognition/text_recognition_service.h"
#include "data/services/toast/toast_service.h"
#include "data/services/tracking/tracking_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/universal/universal_association_service.h"
#include "data/services/universal/universal_entity_service.h"
#include "data/services/universal/universal_one_to_many_service.h"
#include "data/services/unsubscribe_import/unsubscribe_import_service.h"
#include "data/services/user_profile/profile_access.h"
#include "data/services/user_profile/user_profile_service.h"
#include "data/services/waitlist/waitlist_matching_service.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_crash_reporter.h"

#include <QDir>
#include <QFile>
#include <QTimer>

#include <qcoro/qcorotimer.h>

#include <gtest/gtest.h>

namespace halvex {

// What the view layer registers through the context (the breadcrumb trail in the program).
struct ViewServiceProbe {};

namespace {

using test::await;

// Owns what a context only points to. The order of the members matters: the context takes the
// addresses of storage, backend and crash and reads the path of dir, so those four have to be
// declared before it. Destruction runs the other way round, so the temporary folder goes last. A
// registry filled from this context has to be declared after the fixture, or reset before the
// fixture ends.
struct LocatorFixture {
    std::unique_ptr<QTemporaryDir> dir = test::tempDir();
    InMemorySecureStorage storage;
    BackendClient backend{BackendConfig{u"http://127.0.0.1:9"_qs, u"pk_test_key_0000000"_qs}, storage};
    DisabledCrashReporter crash;
    // The initialiser fills the fields by position up to the installed version. The rest keep
    // their defaults: no reset took place, and there are no preferences, no image picker and no
    // messenger until a test sets them.
    ServiceLocatorContext context{&storage, &backend, &crash,
                                  DatabaseLocation{dir->path() + u"/support/databases"_qs, dir->path() + u"/legacy/databases"_qs},
                                  test::testKey(), u"0.1.0"_qs};
    LocatorFixture() {
        // The lambda captures nothing and makes a new probe at each call, so the same context can
        // serve a second fill after a reset.
        context.registerViewServices = [](ServiceRegistry& r) { r.registerSingleton(std::make_unique<ViewServiceProbe>()); };
    }

    // Runs the query through the database's own core and waits for the rows. The statement is
    // captured by value, so the job does not depend on the caller's string.
    std::vector<db::SqlRow> rows(db::AppDatabase& d, const QString& sql) {
        return await(d.core()->run([sql](db::SqliteConnection& c) { return c.query(sql); }));
    }
};

// A legacy file as an older build left it: unencrypted, WAL mode, a change still only in the log.
std::unique_ptr<db::SqliteConnection> writeLegacyWithPendingWal(const QString& path) {
    // SQLite creates a missing file but not a missing folder.
    QDir().mkpath(QFileInfo(path).path());
    {
        // This first connection only builds the schema and is closed again, so the tables are in
        // the main file before the log gets its row. No key is given, so the file stays plaintext.
        // The WAL mode is stored in the file and therefore also holds for the connection opened
        // next.
        auto d = await(db::AppDatabase::databaseBuilder(path)
                           .addMigrations(db::appMigrations())
                           .setConfigure([](db::SqliteConnection& c) { c.query(u"PRAGMA journal_mode=WAL;"_qs); })
                           .build());
        await(d->core()->close());
    }
    auto c = std::make_unique<db::SqliteConnection>(path);
    // Without automatic checkpoints the insert below stays in the -wal file. A takeover that
    // copied only the main file would then lose the row, and that is what the callers can check.
    c->query(u"PRAGMA wal_autocheckpoint=0;"_qs);
    c->exec(u"INSERT INTO room (name, officeId, deleted) VALUES ('Raum im Log', 1, 0)"_qs);
    return c;  // kept open: closing the last connection would checkpoint the log
}

// Goes through two fills of one registry with the same context: the first without a messenger, the
// second with one. What is set in the context in between, such as the preferences, is still there
// for the second fill.
TEST(ServiceLocator, FillsTheRegistryInOrderAndResetsInReverse) {
    LocatorFixture f;
    ServiceRegistry r;
    await(initServiceLocator(r, f.context));
    EXPECT_TRUE(QFileInfo::exists(f.context.location.currentPath()));
    EXPECT_FALSE(database_file::isPlaintext(f.context.location.currentPath()));
    // A new file has to come out of the migrations at this user version, so the number moves
    // together with the schema.
    EXPECT_EQ(await(r.get<db::AppDatabase>().core()->run([](db::SqliteConnection& c) { return c.userVersion(); })), 128);

    const QStringList names = r.registeredNames();
    // The position is -1 for a name that is not registered. In the loop further down a missing
    // name fails its own row, since no position is below -1. The first row has no predecessor, but
    // its empty kind fails the comparison there.
    auto at = [&](const char* n) { return names.indexOf(QString::fromLatin1(n)); };
    // The 38 table access objects directly after the database, in their order.
    EXPECT_EQ(at("halvex::db::PatientDao"), at("halvex::db::AppDatabase") + 1);
    // Positions 1 to 38 after the database make 38 places, so this line and the one before it fix
    // both ends of the block. A new access object changes the offset here.
    EXPECT_EQ(at("halvex::db::PatientReferralDao"), at("halvex::db::AppDatabase") + 38);
    EXPECT_LT(at("halvex::ForceUpdateService"), at("halvex::DatabaseKeyService"));
    EXPECT_LT(at("halvex::DatabaseKeyService"), at("halvex::db::AppDatabase"));
    EXPECT_LT(at("halvex::db::PatientReferralDao"), at("halvex::SyncStateService"));
    EXPECT_LT(at("halvex::SyncStateService"), at("halvex::SalutationService"));
    // The registry and the database hand out the same object, not two that work on the same table.
    EXPECT_EQ(&r.get<db::SyncStateDao>(), &r.get<db::AppDatabase>().syncStateDao());

    // The services in their fixed order, each of its kind.
    using Kind = ServiceRegistry::Kind;
    // Ties the registered name, which gives the position, to the kind found through the type. The
    // kind is optional because the lookup can come back empty, and an empty one matches no
    // expected kind.
    struct Registration {
        const char* name;
        std::optional<Kind> kind;
    };
    // Only the relative order of the rows counts, so services that are not listed may stand
    // between two of them. A new service belongs at the row that matches its place in the fill.
    const std::vector<Registration> order = {
        {"halvex::ToastService", r.kindOf<ToastService>()},
        {"halvex::ForceUpdateService", r.kindOf<ForceUpdateService>()},
        {"halvex::DatabaseKeyService", r.kindOf<DatabaseKeyService>()},
        {"halvex::ImportModeService", r.kindOf<ImportModeService>()},
        {"halvex::db::AppDatabase", r.kindOf<db::AppDatabase>()},
        {"halvex::InvoiceSeenStateService", r.kindOf<InvoiceSeenStateService>()},
        {"halvex::UniversalEntityService", r.kindOf<UniversalEntityService>()},
        {"halvex::UniversalAssociationService", r.kindOf<UniversalAssociationService>()},
        {"halvex::UniversalOneToManyService", r.kindOf<UniversalOneToManyService>()},
        {"halvex::UniversalDetailsService", r.kindOf<UniversalDetailsService>()},
        {"halvex::AppLockService", r.kindOf<AppLockService>()},
        {"halvex::ProfileAccessSource", r.kindOf<ProfileAccessSource>()},
        {"halvex::AuditActorService", r.kindOf<AuditActorService>()},
        {"halvex::AuditService", r.kindOf<AuditService>()},
        {"halvex::OfficeService", r.kindOf<OfficeService>()},
        {"halvex::TrackingService", r.kindOf<TrackingService>()},
        {"halvex::AdminFeedbackSeenService", r.kindOf<AdminFeedbackSeenService>()},
        {"halvex::ComplaintService", r.kindOf<ComplaintService>()},
        {"halvex::FeedbackService", r.kindOf<FeedbackService>()},
        {"halvex::PrivacyConsentService", r.kindOf<PrivacyConsentService>()},
        {"halvex::PatientImageService", r.kindOf<PatientImageService>()},
        {"halvex::PatientService", r.kindOf<PatientService>()},
        {"halvex::LetterService", r.kindOf<LetterService>()},
        {"halvex::UserProfileService", r.kindOf<UserProfileService>()},
        {"halvex::OneTimeHintMemory", r.kindOf<OneTimeHintMemory>()},
        {"halvex::AppointmentService", r.kindOf<AppointmentService>()},
        {"halvex::PrescriptionService", r.kindOf<PrescriptionService>()},
        {"halvex::BankTransactionService", r.kindOf<BankTransactionService>()},
        {"halvex::BankApiDebugService", r.kindOf<BankApiDebugService>()},
        {"halvex::InvoicePdfService", r.kindOf<InvoicePdfService>()},
        {"halvex::InvoiceNumberService", r.kindOf<InvoiceNumberService>()},
        {"halvex::InvoiceCancellationService", r.kindOf<InvoiceCancellationService>()},
        {"halvex::PdfFlattenService", r.kindOf<PdfFlattenService>()},
        {"halvex::AvailabilityServiceGemini", r.kindOf<AvailabilityServiceGemini>()},
        {"halvex::AvailabilityService", r.kindOf<AvailabilityService>()},
        {"halvex::AiInputLogService", r.kindOf<AiInputLogService>()},
        {"halvex::HolidayService", r.kindOf<HolidayService>()},
        {"halvex::AppointmentSuggestionsService", r.kindOf<AppointmentSuggestionsService>()},
        {"halvex::ConnectivityService", r.kindOf<ConnectivityService>()},
        {"halvex::AppointmentFinderPreviewService", r.kindOf<AppointmentFinderPreviewService>()},
        {"halvex::AddressService", r.kindOf<AddressService>()},
        {"halvex::DatevExportService", r.kindOf<DatevExportService>()},
        {"halvex::PatientImportService", r.kindOf<PatientImportService>()},
        {"halvex::UnsubscribeImportService", r.kindOf<UnsubscribeImportService>()},
        {"halvex::CalendarImportService", r.kindOf<CalendarImportService>()},
        {"halvex::HelpAssistantService", r.kindOf<HelpAssistantService>()},
        {"halvex::CalendarPreferencesService", r.kindOf<CalendarPreferencesService>()},
        {"halvex::ReportDraftService", r.kindOf<ReportDraftService>()},
        {"halvex::Preferences", r.kindOf<Preferences>()},
        {"halvex::UnlockPinService", r.kindOf<UnlockPinService>()},
        {"halvex::DeviceRegistryService", r.kindOf<DeviceRegistryService>()},
        {"halvex::PermissionService", r.kindOf<PermissionService>()},
        {"halvex::CalendarConnectionService", r.kindOf<CalendarConnectionService>()},
        {"halvex::SyncStateService", r.kindOf<SyncStateService>()},
        {"halvex::SyncProgressService", r.kindOf<SyncProgressService>()},
        {"halvex::SubscriptionService", r.kindOf<SubscriptionService>()},
        {"halvex::WaitlistMatchingService", r.kindOf<WaitlistMatchingService>()},
        {"halvex::PublicDataService", r.kindOf<PublicDataService>()},
        {"halvex::BookingService", r.kindOf<BookingService>()},
        {"halvex::BookingDraftService", r.kindOf<BookingDraftService>()},
        {"halvex::SalutationService", r.kindOf<SalutationService>()},
        {"halvex::SignatureVerificationService", r.kindOf<SignatureVerificationService>()},
        {"halvex::ViewServiceProbe", r.kindOf<ViewServiceProbe>()},
    };
    // Holds only the exceptions: a service without an entry is expected to be created at once. A
    // service that becomes lazy therefore needs an entry here as well as its row above.
    const std::map<QString, Kind> expectedKinds = {
        {u"halvex::db::AppDatabase"_qs, Kind::Async},     {u"halvex::AuditService"_qs, Kind::Lazy},
        {u"halvex::TrackingService"_qs, Kind::Lazy},      {u"halvex::AdminFeedbackSeenService"_qs, Kind::Lazy},
        {u"halvex::FeedbackService"_qs, Kind::Lazy},      {u"halvex::AddressService"_qs, Kind::Lazy},
        {u"halvex::PatientImageService"_qs, Kind::Lazy},
        {u"halvex::HelpAssistantService"_qs, Kind::Lazy}, {u"halvex::ReportDraftService"_qs, Kind::Lazy},
        {u"halvex::Preferences"_qs, Kind::Lazy},
        {u"halvex::SalutationService"_qs, Kind::Lazy},    {u"halvex::PrivacyConsentService"_qs, Kind::Lazy},
        {u"halvex::PublicDataService"_qs, Kind::Lazy},    {u"halvex::OneTimeHintMemory"_qs, Kind::Lazy},
        {u"halvex::CalendarImportService"_qs, Kind::Lazy},  {u"halvex::DatevExportService"_qs, Kind::Lazy},
        {u"halvex::PatientImportService"_qs, Kind::Lazy}, {u"halvex::UnsubscribeImportService"_qs, Kind::Lazy},
        {u"halvex::CalendarPreferencesService"_qs, Kind::Lazy}, {u"halvex::CalendarConnectionService"_qs, Kind::Lazy},
        {u"halvex::BookingService"_qs, Kind::Lazy},       {u"halvex::BookingDraftService"_qs, Kind::Lazy},
        {u"halvex::UnlockPinService"_qs, Kind::Lazy},     {u"halvex::DeviceRegistryService"_qs, Kind::Lazy},
        {u"halvex::PermissionService"_qs, Kind::LazyWithDispose},
        {u"halvex::SignatureVerificationService"_qs, Kind::Lazy},
    };
    for (std::size_t i = 0; i < order.size(); ++i) {
        const QString name = QString::fromLatin1(order[i].name);
        SCOPED_TRACE(order[i].name);
        // For example, ToastService has no entry and has to be AtOnce, AuditService has to be
        // Lazy, and PermissionService has to be LazyWithDispose.
        const auto kind = expectedKinds.count(name) ? expectedKinds.at(name) : Kind::AtOnce;
        EXPECT_EQ(order[i].kind, kind);
        if (i > 0) EXPECT_LT(at(order[i - 1].name), at(order[i].name));
    }
    // Stricter than the loop, which would accept other registrations between these two.
    EXPECT_EQ(at("halvex::PrescriptionService"), at("halvex::AppointmentService") + 1);
    // The documents printed from the prescription detail, created at start.
    EXPECT_EQ(r.kindOf<PrescriptionAppointmentsPdfService>(), Kind::AtOnce);
    EXPECT_EQ(r.kindOf<GkvCoPaymentPdfService>(), Kind::AtOnce);
    EXPECT_EQ(r.kindOf<GkvBackSidePdfService>(), Kind::AtOnce);
    // The view layer's registrations come last of all.
    EXPECT_EQ(names.back(), u"halvex::ViewServiceProbe"_qs);
    // The toasts and the image addresses of the views go through what the registry holds.
    EXPECT_EQ(&ToastService::shared(), &r.get<ToastService>());
    EXPECT_NE(StorageUrlSigner::shared(), nullptr);
    EXPECT_EQ(r.get<SyncProgressService>().state().title(), u"Synchronisiere Daten"_qs);
    // The sync services hold the 37 tables.
    EXPECT_EQ(r.get<UniversalEntityService>().getConfig<Patient>().tableName, u"patient"_qs);

    // The salutation service is lazy: created at its first lookup and kept.
    SalutationService& s = r.get<SalutationService>();
    EXPECT_EQ(&s, &r.get<SalutationService>());
    // The lazy services are built from what the registry and the context hold.
    EXPECT_THROW(r.get<ReportDraftService>(), std::logic_error);  // no preferences yet
    InMemoryPreferences preferences;
    // The registry is already filled here, and the lookup that failed above now succeeds. So the
    // factory reads the context when the service is looked up, not during the fill, and a failed
    // lookup leaves the registration usable. It follows that the context has to live as long as
    // lookups can happen.
    f.context.preferences = &preferences;
    await(r.get<ReportDraftService>().save(7, u"Entwurf"_qs));
    EXPECT_TRUE(preferences.getString(ReportDraftServiceImpl::keyFor(7)).has_value());
    // The registry's preferences are the device's.
    r.get<Preferences>().setString(u"add_appt_frequency_3"_qs, u"weeklyTwice"_qs);
    EXPECT_EQ(preferences.getString(u"add_appt_frequency_3"_qs), u"weeklyTwice"_qs);
    // The results of these lookups are dropped on purpose. Each call makes the lazy factory run,
    // and a dependency that it cannot find would throw and end the test.
    r.get<TrackingService>();
    r.get<FeedbackService>();
    r.get<CalendarImportService>();
    r.get<PatientImportService>();
    r.get<UnsubscribeImportService>();
    // Nothing has been stored yet, so the answer is empty rather than a default view.
    EXPECT_EQ(await(r.get<CalendarPreferencesService>().getViewMode()), std::nullopt);
    r.get<AddressService>();
    r.get<HelpAssistantService>();
    r.get<AuditService>();
    r.get<AdminFeedbackSeenService>();
    // Without the host's messenger there is no text recognition.
    EXPECT_FALSE(r.isRegistered<HostMessenger>());
    // The service itself is registered without a host; only its answer is empty. Callers have to
    // handle an empty result, not an exception.
    EXPECT_FALSE(await(r.get<TextRecognitionService>().recognize(QByteArray("jpeg"))).has_value());

    // Taken before the reset and afterwards compared only as an address, because the object it
    // points to belongs to the registry and must not be read any more.
    ToastService* registeredToasts = &r.get<ToastService>();
    await(r.reset());
    EXPECT_EQ(r.size(), 0u);
    // The reset takes the process-wide toast service back from the registry.
    EXPECT_NE(&ToastService::shared(), registeredToasts);
    // An emptied registry answers a lookup with the same exception type as a service whose
    // preferences are missing.
    EXPECT_THROW(r.get<db::AppDatabase>(), std::logic_error);
    // The database was closed by the reset: its files can go, and a new fill creates it again.
    deleteDatabaseFiles(f.context.location.currentPath());
    EXPECT_FALSE(QFileInfo::exists(f.context.location.currentPath() + u"-wal"_qs));
    // The host's messenger goes to the registry, and the text recognition calls the host through it.
    struct Host : HostMessenger {
        QString channel;
        // Answers each call with one recognised line, whatever the method and its arguments are,
        // and keeps the channel so that the test can check which one the service used.
        QCoro::Task<MethodAnswer> invokeMethod(QString c, QString, QVariant) override {
            channel = c;
            co_return MethodAnswer::success(QVariantMap{{u"lines"_qs, QVariantList{QVariantMap{{u"text"_qs, u"Zeile"_qs}}}}});
        }
    } host;
    // Has to be set before the fill: the messenger becomes a registration of its own only when the
    // context has one, as the check after the first fill shows.
    f.context.messenger = &host;
    await(initServiceLocator(r, f.context));
    EXPECT_EQ(&r.get<HostMessenger>(), &host);
    const auto read = await(r.get<TextRecognitionService>().recognize(QByteArray("jpeg")));
    EXPECT_EQ(host.channel, u"de.halvex.praxis/ocr"_qs);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->lines.size(), 1u);
    // The registry holds the address of host, and host and preferences are declared after r, so
    // they are destroyed before it. Resetting here keeps the services from outliving what they
    // refer to.
    await(r.reset());
}

TEST(ServiceLocator, AFileNoKeyOpensFailsTheFillAndNothingIsDeleted) {
    LocatorFixture f;
    QDir().mkpath(f.context.location.folder);
    {
        // Writes a valid encrypted database under a different key from the one in the context. The
        // inner block closes it and lets it go before the fill tries to open the same file.
        auto other = test::openTestDatabase(f.context.location.currentPath(), test::testKey('b'));
        await(other->core()->close());
    }
    ServiceRegistry r;
    DebugLogCapture log;
    // The fill logs the mismatch and passes the error on, but leaves the file where it is.
    // Deleting it is not part of the fill, so the caller still has the data when it decides what
    // comes next.
    EXPECT_ANY_THROW(await(initServiceLocator(r, f.context)));
    EXPECT_TRUE(log.contains(u"🧹 Lokale Datenbank passt nicht zum Schluessel — sie wird neu aufgebaut."_qs));
    EXPECT_TRUE(QFileInfo::exists(f.context.location.currentPath()));
    EXPECT_TRUE(r.isRegistered<ForceUpdateService>());  // what came before stays until the reset
    // A registry that was filled only in part can be reset like a full one.
    await(r.reset());
}

TEST(DatabaseLocation, LegacyTakeoverKeepsTheLogAndRemovesThePlaintextFile) {
    LocatorFixture f;
    const QString legacy = f.context.location.legacyPath();
    // The connection stays open during the takeover, so the row is still only in the log when the
    // file is taken over.
    auto open = writeLegacyWithPendingWal(legacy);
    // Checks the starting point: without a log file, the rest of the test would pass without
    // showing anything about the log.
    ASSERT_TRUE(QFileInfo::exists(legacy + u"-wal"_qs));

    DebugLogCapture log;
    auto d = await(openLocalDatabase(f.context));
    // The room was written only to the log, so finding it in the new file proves that the log's
    // content came along.
    const auto rows = f.rows(*d, u"SELECT name FROM room"_qs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].text(u"name"), u"Raum im Log"_qs);
    EXPECT_FALSE(database_file::isPlaintext(f.context.location.currentPath()));
    EXPECT_TRUE(log.contains(u"📦 Lokale DB vom alten CWD-Pfad übernommen: "_qs + legacy + u" → "_qs + f.context.location.currentPath()));
    // Released before the check, so that the check sees what remains once no connection uses the
    // legacy files.
    open.reset();
    for (const QString& suffix : {u""_qs, u"-wal"_qs, u"-shm"_qs, u"-journal"_qs})
        EXPECT_FALSE(QFileInfo::exists(legacy + suffix)) << suffix.toStdString();
    await(d->core()->close());
}

// Covers the cases in which nothing is taken over. The resolved path is the current one in each of
// them, even where no file exists there yet.
TEST(DatabaseLocation, LegacyRules) {
    struct Case {
        const char* name;
        bool currentExists;
        bool reset;
        QByteArray legacyContent;  // empty: a real plaintext database
        bool legacyKept;
        bool takenOver;
    };
    // A file of 4096 times 'x' has no SQLite header, so it is removed and not copied. The other
    // two cases have a real plaintext database that stays untouched: one because a reset took
    // place, one because the current file already exists.
    const std::vector<Case> cases = {
        {"no header: deleted", false, false, QByteArray(4096, 'x'), false, false},
        {"after a reset: never copied", false, true, {}, true, false},
        {"current exists: not looked at", true, false, {}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case gives it folders of its own, so files of one case cannot
        // decide the next.
        LocatorFixture f;
        const QString legacy = f.context.location.legacyPath();
        if (c.legacyContent.isEmpty()) {
            // The returned connection is closed at once, which leaves an ordinary legacy file that
            // nobody has open.
            writeLegacyWithPendingWal(legacy).reset();
        } else {
            QDir().mkpath(f.context.location.legacyFolder);
            QFile file(legacy);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.legacyContent);
        }
        if (c.currentExists) {
            QDir().mkpath(f.context.location.folder);
            // The temporary that owns the database lives until the end of the whole statement, so
            // it outlasts the close that is awaited on it.
            await(test::openTestDatabase(f.context.location.currentPath())->core()->close());
        }
        const ResolvedDatabase r = resolveDatabasePath(f.context.location, c.reset);
        EXPECT_EQ(r.path, f.context.location.currentPath());
        EXPECT_EQ(r.takenOverFrom.has_value(), c.takenOver);
        EXPECT_EQ(QFileInfo::exists(legacy), c.legacyKept);
    }
}

TEST(StartupSupport, SecondFailureKeepsTheFirstErrorText) {
    int fills = 0;
    // Fails with a different text at the first run than at later ones, which shows whose text is
    // returned. The co_return after the throw is never reached, but it makes the lambda a
    // coroutine, so the error appears when the task is awaited and not at the call.
    auto fill = [&]() -> QCoro::Task<void> {
        ++fills;
        throw std::runtime_error(fills == 1 ? "file is not a database" : "disk I/O error");
        co_return;
    };
    // The first run fails with "file is not a database" and the handler is called. It runs the
    // fill again, gets "disk I/O error" and answers false, so the result is the text of the first
    // failure.
    const auto both = await(fillWithOneRetry(fill, [&](std::exception_ptr) -> QCoro::Task<bool> {
        try {
            co_await fill();
            co_return true;
        } catch (...) {
            co_return false;
        }
    }));
    EXPECT_EQ(both, std::optional<QString>(u"file is not a database"_qs));
    // The fill fails here too, but the handler answers true, which counts as recovered, and no
    // text is returned.
    const auto retried = await(fillWithOneRetry(fill, [](std::exception_ptr) -> QCoro::Task<bool> { co_return true; }));
    EXPECT_FALSE(retried.has_value());
}

TEST(StartupSupport, TimeoutsDoNotWaitForSlowTasks) {
    const TimedOutcome slow = await(runWithTimeout(
        []() -> QCoro::Task<void> {
            // Needs 5000 ms against a limit of 50, so the outcome has to come back while the task
            // is still waiting. The timer lives in the coroutine and the lambda captures nothing,
            // so the task depends on no local of the test.
            QTimer t;
            t.start(5000);
            co_await t;
        },
        50));
    EXPECT_TRUE(slow.timedOut);
    const TimedOutcome failing = await(runWithTimeout([]() -> QCoro::Task<void> {
        throw std::runtime_error("no row");
        co_return;
    }, 1000));
    // A task that fails within the limit is not a time-out; its exception is handed back in the
    // outcome instead of being thrown at the caller.
    EXPECT_FALSE(failing.timedOut);
    EXPECT_EQ(exceptionText(failing.error), u"no row"_qs);
}

TEST(StartupSupport, OneReportPerViewFailureTypeAndNoiseFiltered) {
    test::RecordingCrashReporter crash;
    ViewFailureReporter views([&]() -> CrashReporter* { return &crash; });
    QStringList stack;
    // Makes more lines than a report keeps: of these 80, the check below finds 60.
    for (int i = 0; i < 80; ++i) stack << u"frame "_qs + QString::number(i);
    EXPECT_TRUE(views.report(u"TypeError"_qs, u"qml"_qs, stack.join(u'\n')));
    // The type alone decides whether a failure is new: the second TypeError is refused although
    // its stack differs, while the ReferenceError after it goes through.
    EXPECT_FALSE(views.report(u"TypeError"_qs, u"qml"_qs, {}));
    EXPECT_TRUE(views.report(u"ReferenceError"_qs, u"qml"_qs, {}));
    ASSERT_EQ(crash.messages.size(), 2u);
    EXPECT_EQ(crash.messages[0].message, u"Fehlerfläche angezeigt: TypeError"_qs);
    EXPECT_EQ(crash.messages[1].message, u"Fehlerfläche angezeigt: ReferenceError"_qs);
    EXPECT_EQ(crash.messages[0].scope.tags.value(u"source"_qs), u"error_surface"_qs);
    EXPECT_EQ(QString::fromStdString(crash.messages[0].scope.contexts["view_error"]["stack"].get<std::string>())
                  .split(u'\n')
                  .size(),
              60);

    QStringList passed;
    // The recorder is set first and the filter installed after it, so passed receives only what
    // the filter lets through: the window opacity message is dropped and the QML error arrives.
    frameworkErrorHandler() = [&](const FrameworkError& e) { passed << e.description; };
    installFrameworkErrorFilter();
    reportFrameworkError({u"This plugin does not support setting window opacity"_qs, u"qpa"_qs});
    reportFrameworkError({u"qrc:/Main.qml:3: ReferenceError: x is not defined"_qs, u"qml"_qs});
    EXPECT_EQ(passed, QStringList{u"qrc:/Main.qml:3: ReferenceError: x is not defined"_qs});
    // The handler is process-wide and refers to the local list, so it has to be cleared before the
    // test ends.
    frameworkErrorHandler() = {};
}

TEST(StartupSupport, OnlyLoginCallbacksAreActedOn) {
    // Scheme and host both have to match, and the path may be empty or a single slash. Query and
    // fragment do not matter. A user part before the host is refused even though the host itself
    // is right, as in the link with evil@.
    const std::vector<std::pair<QString, bool>> cases = {
        {u"de.halvex.praxis://login-callback?code=abc"_qs, true},
        {u"de.halvex.praxis://login-callback#access_token=x"_qs, true},
        {u"de.halvex.praxis://login-callback/"_qs, true},
        {u"de.halvex.praxis://login-callback/other"_qs, false},
        {u"de.halvex.praxis://invite?token=1"_qs, false},
        {u"de.halvex.praxis://evil@login-callback?code=1"_qs, false},
        {u"https://login-callback/?code=1"_qs, false},
    };
    for (const auto& [link, ok] : cases) EXPECT_EQ(isLoginCallbackLink(QUrl(link)), ok) << link.toStdString();
    // A loopback address does not count as offline.
    EXPECT_FALSE(isOfflineFor(QUrl(u"http://127.0.0.1:54321"_qs)));
}

TEST(ForceUpdate, VersionComparisons) {
    struct Case {
        QString installed, other;
        bool lower;
    };
    // Parts are compared as numbers, so 1.0.9 is below 1.0.10 although it would sort after it as
    // text. A fourth part is ignored: 1.0.52 is not below 1.0.52.1.
    const std::vector<Case> gate = {
        {u"1.0.52"_qs, u"1.0.52"_qs, false}, {u"1.0.9"_qs, u"1.0.10"_qs, true},  {u"1.0.52"_qs, u"1.0.52.1"_qs, false},
        {u"1.0.52"_qs, u"2"_qs, true},       {u"1.0.52"_qs, u"1.0.52+81"_qs, false},
        // The build suffix is left out: 1.0.5 is below a build of 1.0.52.
        {u"1.0.5"_qs, u"1.0.52+81"_qs, true},
    };
    for (const Case& c : gate) EXPECT_EQ(isVersionLower(c.installed, c.other), c.lower) << c.installed.toStdString() << " " << c.other.toStdString();
    EXPECT_EQ(compareVersions(u"1.0.52+81"_qs, u"1.0.52"_qs), 0);
    // A missing part counts as zero: 1.0 is read as 1.0.0 and is below 1.0.1. The result is the
    // sign of the comparison, -1, 0 or 1.
    EXPECT_EQ(compareVersions(u"1.0"_qs, u"1.0.1"_qs), -1);
    EXPECT_EQ(compareVersions(u"1.10.0"_qs, u"1.9.9"_qs), 1);
}

TEST(Salutation, FollowsThePracticeRecordOnceBound) {
    // A replaying stream hands its latest value to a late listener, so the record added before the
    // binding still takes effect once the service is bound.
    Stream<std::optional<Office>> practice = Stream<std::optional<Office>>::replaying();
    SalutationService s(practice);
    Office formal;
    // Spaces and capitals in the stored text do not matter: this value is read as formal.
    formal.patientSalutation = u" Formal "_qs;
    practice.add(formal);
    EXPECT_EQ(s.current(), Salutation::informal);  // not bound yet
    s.bindToLocalOffice();
    // The second call shows that binding again does no harm to the result.
    s.bindToLocalOffice();
    EXPECT_EQ(s.current(), Salutation::formal);
    // Without a practice record the salutation falls back to informal, the same value as before
    // the binding.
    practice.add(std::nullopt);
    EXPECT_EQ(s.current(), Salutation::informal);
}

// Placeholders of optimistic inserts that an earlier run left in the cache (it was killed before the
// answers came) are gone before any service of the registry reads the cache, and the next load of their
// tables is a full one; other tables keep their watermarks.
TEST(ServiceLocator, PlaceholdersLeftByAnEarlierRunAreRemovedBeforeTheServicesStart) {
    LocatorFixture f;
    QDir().mkpath(f.context.location.folder);
    const Timestamp synced = Timestamp::fromMillis(1767225600000, true);
    {
        auto earlier = test::openTestDatabase(f.context.location.currentPath());
        Patient shown;
        // The negative id marks the placeholder; the stored patient below is a copy with a
        // positive id and another last name.
        shown.id = -1767225600123;
        shown.officeId = 1;
        shown.firstName = u"Clara"_qs;
        shown.lastName = u"Platzhalter"_qs;
        shown.deleted = false;
        Patient stored = shown;
        stored.id = 7;
        stored.lastName = u"Gespeichert"_qs;
        await(earlier->patientsDao().insertAll({shown, stored}));
        // Both tables get the same watermark, so a difference after the fill can come only from
        // the removal of the placeholder.
        SyncStateServiceImpl watermarks(earlier->syncStateDao());
        await(watermarks.setLastSync(u"patient"_qs, synced));
        await(watermarks.setLastSync(u"room"_qs, synced));
        // Closed before the fill opens the same file, as the earlier run would no longer have it
        // open.
        await(earlier->core()->close());
    }
    ServiceRegistry r;
    await(initServiceLocator(r, f.context));
    auto& d = r.get<db::AppDatabase>();
    const auto ids = f.rows(d, u"SELECT id FROM patient ORDER BY id"_qs);
    ASSERT_EQ(ids.size(), 1u);
    EXPECT_EQ(ids[0].integer(u"id"), 7);
    SyncStateServiceImpl watermarks(d.syncStateDao());
    // The patient table lost a row and therefore its watermark, which makes its next load a full
    // one. The room table had no placeholder and keeps its time.
    EXPECT_FALSE(await(watermarks.getLastSync(u"patient"_qs)));
    EXPECT_EQ(await(watermarks.getLastSync(u"room"_qs)), synced);
    await(r.reset());
}

}  // namespace
}  // namespace halvex
