#pragma once

#include "data/database/database_core.h"
#include "data/database/sqlite_connection.h"

#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <vector>

namespace halvex::db {

class PatientDao;
class ComplaintDao;
class PatientImageDao;
class PatientReferralDao;
class PatientSignatureDao;
class AnamnesisFormDao;
class PrescriptionDao;
class PrescriptionTreatmentDao;
class TreatmentDao;
class AppointmentDao;
class AppointmentTreatmentDao;
class AppointmentHeilpraktikerItemDao;
class HeilpraktikerServiceBlockDao;
class HeilpraktikerServiceBlockItemDao;
class WaitlistEntryDao;
class CalendarDayNoteDao;
class SyncStateDao;

// One step of the migration ladder: upgrades a file from startVersion to endVersion.
struct Migration {
    int startVersion;
    int endVersion;
    std::function<void(SqliteConnection&)> migrate;
};

// Runs the ladder from `from` to `to`: a version below the first step's start runs the whole ladder.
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

    PatientDao& patientsDao();
    ComplaintDao& complaintDao();
    PatientImageDao& patientImageDao();
    PatientReferralDao& patientReferralDao();
    PatientSignatureDao& patientSignatureDao();
    AnamnesisFormDao& anamnesisFormDao();
    PrescriptionDao& prescriptionDao();
    PrescriptionTreatmentDao& prescriptionTreatmentDao();
    TreatmentDao& treatmentDao();
    AppointmentDao& appointmentDao();
    AppointmentTreatmentDao& appointmentTreatmentDao();
    AppointmentHeilpraktikerItemDao& appointmentHeilpraktikerItemDao();
    HeilpraktikerServiceBlockDao& heilpraktikerServiceBlockDao();
    HeilpraktikerServiceBlockItemDao& heilpraktikerServiceBlockItemDao();
    WaitlistEntryDao& waitlistEntryDao();
    CalendarDayNoteDao& calendarDayNoteDao();
    SyncStateDao& syncStateDao();

    // Empties every table in one transaction, then `invoice_seen_state` (errors swallowed), and
    // announces every table so open lists do not keep showing the wiped rows.
    QCoro::Task<void> clearAllTables();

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
    std::unique_ptr<PatientDao> m_patientsDao;
    std::unique_ptr<ComplaintDao> m_complaintDao;
    std::unique_ptr<PatientImageDao> m_patientImageDao;
    std::unique_ptr<PatientReferralDao> m_patientReferralDao;
    std::unique_ptr<PatientSignatureDao> m_patientSignatureDao;
    std::unique_ptr<AnamnesisFormDao> m_anamnesisFormDao;
    std::unique_ptr<PrescriptionDao> m_prescriptionDao;
    std::unique_ptr<PrescriptionTreatmentDao> m_prescriptionTreatmentDao;
    std::unique_ptr<TreatmentDao> m_treatmentDao;
    std::unique_ptr<AppointmentDao> m_appointmentDao;
    std::unique_ptr<AppointmentTreatmentDao> m_appointmentTreatmentDao;
    std::unique_ptr<AppointmentHeilpraktikerItemDao> m_appointmentHeilpraktikerItemDao;
    std::unique_ptr<HeilpraktikerServiceBlockDao> m_heilpraktikerServiceBlockDao;
    std::unique_ptr<HeilpraktikerServiceBlockItemDao> m_heilpraktikerServiceBlockItemDao;
    std::unique_ptr<WaitlistEntryDao> m_waitlistEntryDao;
    std::unique_ptr<CalendarDayNoteDao> m_calendarDayNoteDao;
    std::unique_ptr<SyncStateDao> m_syncStateDao;
};

}  // namespace halvex::db
