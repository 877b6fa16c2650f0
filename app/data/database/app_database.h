#pragma once

#include "data/database/database_core.h"
#include "data/database/sqlite_connection.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace halvex::db {

class SyncStateDao;
class PatientSignatureDao;
class AnamnesisFormDao;
class WaitlistEntryDao;
class CalendarDayNoteDao;
class OfficeDao;
class UserProfileDao;
class OfficeInvitationDao;
class OfficeDocumentDao;
class RoomDao;
class TherapistDao;
class TherapistTreatmentDao;
class TherapistWorkingHoursDao;
class TherapistAbsenceDao;
class TherapistMeetingDao;
class TherapistShiftDao;
class PatientReferralDao;
class PatientImageDao;
class ComplaintDao;
class AppointmentHeilpraktikerItemDao;
class HeilpraktikerServiceBlockItemDao;
class HeilpraktikerServiceBlockDao;
class TreatmentDao;
class PrescriptionTreatmentDao;
class AppointmentTreatmentDao;
class PatientDao;
class PrescriptionDao;
class AppointmentDao;
// Billing, insurer and communication tables.
class InvoiceDao;
class InvoiceItemDao;
class BankTransactionDao;
class GkvBillingRunDao;
class GkvTariffDao;
class HealthInsurerDao;
class AccidentInsurerDao;
class EmailTemplateDao;
class SentEmailDao;
class LetterDispatchDao;

// One step of the migration ladder: upgrades a file from startVersion to endVersion.
struct Migration {
    int startVersion;
    int endVersion;
    std::function<void(SqliteConnection&)> migrate;
};

// Runs every migration whose start is `from` or higher, in ascending order of start (so a version below
// the first start runs the whole ladder); fails when none is left or the last does not end at `to`.
using UpgradeRunner = std::function<void(SqliteConnection&, int from, int to, const std::vector<Migration>&)>;
void runMigrationSteps(SqliteConnection& c, int from, int to, const std::vector<Migration>& migrations);

class AppDatabase;

class AppDatabaseBuilder {
public:
    explicit AppDatabaseBuilder(QString name) : m_name(std::move(name)) {}
    AppDatabaseBuilder& addMigrations(std::vector<Migration> migrations);
    // Runs on the open connection before the version is read (the key statement and pragmas).
    AppDatabaseBuilder& setConfigure(std::function<void(SqliteConnection&)> configure);
    AppDatabaseBuilder& setUpgradeRunner(UpgradeRunner runner);
    QCoro::Task<std::unique_ptr<AppDatabase>> build();

private:
    QString m_name;
    std::vector<Migration> m_migrations;
    std::function<void(SqliteConnection&)> m_configure;
    UpgradeRunner m_upgrade;
};

// The one local database: the encrypted cache of the practice's backend rows.
class AppDatabase {
public:
    static AppDatabaseBuilder databaseBuilder(QString name) { return AppDatabaseBuilder(std::move(name)); }
    // The open sequence on a connection to `path`, run on the worker thread.
    static std::unique_ptr<SqliteConnection> open(const QString& path, const std::vector<Migration>& migrations,
                                                  const std::function<void(SqliteConnection&)>& configure,
                                                  const UpgradeRunner& upgrade);
    // Runs the 38 create statements in creation order.
    static void createAllTables(SqliteConnection& c);

    ~AppDatabase();

    const std::shared_ptr<DatabaseCore>& core() const { return m_core; }
    const Stream<QString>& changeListener() const { return m_core->changes(); }
    const QString& path() const { return m_path; }

    SyncStateDao& syncStateDao();
    PatientSignatureDao& patientSignatureDao();
    AnamnesisFormDao& anamnesisFormDao();
    WaitlistEntryDao& waitlistEntryDao();
    CalendarDayNoteDao& calendarDayNoteDao();
    OfficeDao& officeDao();
    UserProfileDao& userProfileDao();
    OfficeInvitationDao& officeInvitationDao();
    OfficeDocumentDao& officeDocumentDao();
    RoomDao& roomDao();
    TherapistDao& therapistDao();
    TherapistTreatmentDao& therapistTreatmentDao();
    TherapistWorkingHoursDao& therapistWorkingHoursDao();
    TherapistAbsenceDao& therapistAbsenceDao();
    TherapistMeetingDao& therapistMeetingDao();
    TherapistShiftDao& therapistShiftDao();
    TreatmentDao& treatmentDao();
    PrescriptionTreatmentDao& prescriptionTreatmentDao();
    AppointmentTreatmentDao& appointmentTreatmentDao();
    PatientDao& patientsDao();
    PrescriptionDao& prescriptionDao();
    AppointmentDao& appointmentDao();

    HeilpraktikerServiceBlockDao& heilpraktikerServiceBlockDao();
    HeilpraktikerServiceBlockItemDao& heilpraktikerServiceBlockItemDao();
    AppointmentHeilpraktikerItemDao& appointmentHeilpraktikerItemDao();
    ComplaintDao& complaintDao();
    PatientImageDao& patientImageDao();
    PatientReferralDao& patientReferralDao();
    // Billing, insurer and communication tables.
    InvoiceDao& invoiceDao();
    InvoiceItemDao& invoiceItemDao();
    BankTransactionDao& bankTransactionDao();
    GkvBillingRunDao& gkvBillingRunDao();
    GkvTariffDao& gkvTariffDao();
    HealthInsurerDao& healthInsurerDao();
    AccidentInsurerDao& accidentInsurerDao();
    EmailTemplateDao& emailTemplateDao();
    SentEmailDao& sentEmailDao();
    LetterDispatchDao& letterDispatchDao();

    // Empties every table in one transaction, then `invoice_seen_state` (errors swallowed), and
    // announces every table so open lists do not keep showing the wiped rows.
    QCoro::Task<void> clearAllTables();

    // Reconciles every table with its definition on the worker, one table after another; announces
    // nothing. Fails with the first error of a reconcile.
    QCoro::Task<void> repairSchema();

    // Names of the tables clearAllTables empties, in its order.
    static const QStringList& clearOrder();

private:
    friend class AppDatabaseBuilder;
    AppDatabase(std::shared_ptr<DatabaseCore> core, QString path);

    template <typename D>
    D& lazy(std::unique_ptr<D>& slot) {
        if (!slot) slot = std::make_unique<D>(m_core);
        return *slot;
    }

    std::shared_ptr<DatabaseCore> m_core;
    QString m_path;
    std::unique_ptr<SyncStateDao> m_syncStateDao;
    std::unique_ptr<PatientSignatureDao> m_patientSignatureDao;
    std::unique_ptr<AnamnesisFormDao> m_anamnesisFormDao;
    std::unique_ptr<WaitlistEntryDao> m_waitlistEntryDao;
    std::unique_ptr<CalendarDayNoteDao> m_calendarDayNoteDao;
    std::unique_ptr<OfficeDao> m_officeDao;
    std::unique_ptr<UserProfileDao> m_userProfileDao;
    std::unique_ptr<OfficeInvitationDao> m_officeInvitationDao;
    std::unique_ptr<OfficeDocumentDao> m_officeDocumentDao;
    std::unique_ptr<RoomDao> m_roomDao;
    std::unique_ptr<TherapistDao> m_therapistDao;
    std::unique_ptr<TherapistTreatmentDao> m_therapistTreatmentDao;
    std::unique_ptr<TherapistWorkingHoursDao> m_therapistWorkingHoursDao;
    std::unique_ptr<TherapistAbsenceDao> m_therapistAbsenceDao;
    std::unique_ptr<TherapistMeetingDao> m_therapistMeetingDao;
    std::unique_ptr<TherapistShiftDao> m_therapistShiftDao;
    std::unique_ptr<TreatmentDao> m_treatmentDao;
    std::unique_ptr<PrescriptionTreatmentDao> m_prescriptionTreatmentDao;
    std::unique_ptr<AppointmentTreatmentDao> m_appointmentTreatmentDao;
    std::unique_ptr<HeilpraktikerServiceBlockDao> m_heilpraktikerServiceBlockDao;
    std::unique_ptr<HeilpraktikerServiceBlockItemDao> m_heilpraktikerServiceBlockItemDao;
    std::unique_ptr<AppointmentHeilpraktikerItemDao> m_appointmentHeilpraktikerItemDao;
    std::unique_ptr<ComplaintDao> m_complaintDao;
    std::unique_ptr<PatientImageDao> m_patientImageDao;
    std::unique_ptr<PatientReferralDao> m_patientReferralDao;
    std::unique_ptr<PatientDao> m_patientsDao;
    std::unique_ptr<PrescriptionDao> m_prescriptionDao;
    std::unique_ptr<AppointmentDao> m_appointmentDao;
    // Billing, insurer and communication tables.
    std::unique_ptr<InvoiceDao> m_invoiceDao;
    std::unique_ptr<InvoiceItemDao> m_invoiceItemDao;
    std::unique_ptr<BankTransactionDao> m_bankTransactionDao;
    std::unique_ptr<GkvBillingRunDao> m_gkvBillingRunDao;
    std::unique_ptr<GkvTariffDao> m_gkvTariffDao;
    std::unique_ptr<HealthInsurerDao> m_healthInsurerDao;
    std::unique_ptr<AccidentInsurerDao> m_accidentInsurerDao;
    std::unique_ptr<EmailTemplateDao> m_emailTemplateDao;
    std::unique_ptr<SentEmailDao> m_sentEmailDao;
    std::unique_ptr<LetterDispatchDao> m_letterDispatchDao;
};

}  // namespace halvex::db
