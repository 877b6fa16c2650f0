/*
 * Opens the local SQLite file, brings its schema to kSchemaVersion and hands out the access
 * objects that work on it. The builder collects the settings, and build() passes copies of them to
 * AppDatabase::open(), which configures the connection and creates or upgrades the tables in one
 * exclusive transaction. The resulting AppDatabase shares its DatabaseCore with each access object
 * it creates, so their work goes through the same connection and change announcements. Clearing
 * and repairing the tables run as jobs on that core too.
 */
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
#include "data/database/schema.h"
#include "data/database/schema_repair.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <algorithm>
#include <stdexcept>
#include <string>

namespace halvex::db {

// With steps 3→4 and 4→5 and a target of 5, a file at 3 runs both and a file at 4 runs the second.
// Just the end of the last step is compared with `to`, so the list must be free of gaps. The
// caller supplies the transaction; this function opens none.
void runMigrationSteps(SqliteConnection& c, int from, int to, const std::vector<Migration>& migrations) {
    // Pointers into `migrations` avoid copying the step functions; the vector must stay unchanged
    // until the loop at the end is done.
    std::vector<const Migration*> path;
    for (const auto& m : migrations)
        if (m.startVersion >= from) path.push_back(&m);
    std::stable_sort(path.begin(), path.end(),
                     [](const Migration* a, const Migration* b) { return a->startVersion < b->startVersion; });
    // Checked before the first step runs, so a missing path leaves the file untouched by any step.
    if (path.empty() || path.back()->endVersion != to)
        throw std::runtime_error("No migration path from version " + std::to_string(from) + " to " +
                                 std::to_string(to));
    for (const Migration* m : path) m->migrate(c);
}

// Appends, so several calls add up; the order does not matter to runMigrationSteps(), which sorts
// by start version.
AppDatabaseBuilder& AppDatabaseBuilder::addMigrations(std::vector<Migration> migrations) {
    for (auto& m : migrations) m_migrations.push_back(std::move(m));
    return *this;
}

// Replaces an earlier function, unlike addMigrations(). The key statement belongs here, as an
// encrypted file cannot be read before it.
AppDatabaseBuilder& AppDatabaseBuilder::setConfigure(std::function<void(SqliteConnection&)> configure) {
    m_configure = std::move(configure);
    return *this;
}

// An empty runner is allowed and makes build() fall back to runMigrationSteps().
AppDatabaseBuilder& AppDatabaseBuilder::setUpgradeRunner(UpgradeRunner runner) {
    m_upgrade = std::move(runner);
    return *this;
}

// A relative name is placed in the "databases" folder of the app's data location; an absolute one
// is used as it stands, as the tests do. An exception from the open sequence reaches whoever
// awaits the task, and no AppDatabase is created then.
QCoro::Task<std::unique_ptr<AppDatabase>> AppDatabaseBuilder::build() {
    QString path = m_name;
    if (!QFileInfo(path).isAbsolute()) {
        const QString dir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + u"/databases"_qs;
        // SQLite creates a missing file but not its missing folder.
        QDir().mkpath(dir);
        path = dir + u'/' + m_name;
    }
    auto core = std::make_shared<DatabaseCore>();
    // Local copies keep `this` out of the [=] capture below. After the co_await no member is read
    // either, so the builder may be a temporary that is gone by then.
    auto migrations = m_migrations;
    auto configure = m_configure;
    auto upgrade = m_upgrade ? m_upgrade : UpgradeRunner(runMigrationSteps);
    co_await core->setConnection([=] { return AppDatabase::open(path, migrations, configure, upgrade); });
    // The constructor is private and the builder is a friend, so std::make_unique could not call
    // it.
    co_return std::unique_ptr<AppDatabase>(new AppDatabase(core, path));
}

AppDatabase::AppDatabase(std::shared_ptr<DatabaseCore> core, QString path)
    : m_core(std::move(core)), m_path(std::move(path)) {}

// Defined here because destroying the std::unique_ptr members needs the complete access object
// types, which the header just forward-declares.
AppDatabase::~AppDatabase() = default;

// The statements say IF NOT EXISTS, so a table that is already there keeps its form and its rows.
void AppDatabase::createAllTables(SqliteConnection& c) {
    for (const auto& t : creationList()) c.exec(t.createStatement());
}

std::unique_ptr<SqliteConnection> AppDatabase::open(const QString& path, const std::vector<Migration>& migrations,
                                                    const std::function<void(SqliteConnection&)>& configure,
                                                    const UpgradeRunner& upgrade) {
    auto c = std::make_unique<SqliteConnection>(path);
    // SQLite keeps this setting per connection and ignores a change inside a transaction, so it
    // has to come before inTransaction().
    c->exec(u"PRAGMA foreign_keys = ON"_qs);
    if (configure) configure(*c);
    int version = 0;
    try {
        version = c->userVersion();
    } catch (const SqliteError&) {
        // A wrong key fails here at the first page read.
        throw;
    }
    // The usual start ends here without taking the exclusive lock.
    if (version == kSchemaVersion) return c;
    inTransaction(
        *c,
        [&] {
            // Read again under the lock, because another connection may have created or upgraded
            // the schema since the first read.
            const int stored = c->userVersion();
            // A new file reports 0. A version above kSchemaVersion matches neither branch: its
            // tables stay as they are and just the number is set to the current one.
            if (stored == 0)
                createAllTables(*c);
            else if (stored < kSchemaVersion)
                upgrade(*c, stored, kSchemaVersion, migrations);
            if (stored != kSchemaVersion) c->exec(u"PRAGMA user_version = "_qs + QString::number(kSchemaVersion));
        },
        "BEGIN EXCLUSIVE");
    return c;
}

// Each table is a job of its own, so other work can run between two of them. When one fails, the
// tables before it stay reconciled and those after it are not reached.
QCoro::Task<void> AppDatabase::repairSchema() {
    // The copy keeps the core alive across the suspensions, so the loop does not depend on this
    // object.
    const auto core = m_core;
    for (const QString& definition : definitionList())
        co_await core->run([definition](SqliteConnection& c) { reconcileTableWithDdl(c, definition); });
}

// This accessor and those below create their object on first use and return the same one
// afterwards. The slots have no lock, so call them from one thread. The references are valid as
// long as this AppDatabase lives.
SyncStateDao& AppDatabase::syncStateDao() { return lazy(m_syncStateDao); }
PatientSignatureDao& AppDatabase::patientSignatureDao() { return lazy(m_patientSignatureDao); }
AnamnesisFormDao& AppDatabase::anamnesisFormDao() { return lazy(m_anamnesisFormDao); }
WaitlistEntryDao& AppDatabase::waitlistEntryDao() { return lazy(m_waitlistEntryDao); }
CalendarDayNoteDao& AppDatabase::calendarDayNoteDao() { return lazy(m_calendarDayNoteDao); }
OfficeDao& AppDatabase::officeDao() { return lazy(m_officeDao); }
UserProfileDao& AppDatabase::userProfileDao() { return lazy(m_userProfileDao); }
OfficeInvitationDao& AppDatabase::officeInvitationDao() { return lazy(m_officeInvitationDao); }
OfficeDocumentDao& AppDatabase::officeDocumentDao() { return lazy(m_officeDocumentDao); }
RoomDao& AppDatabase::roomDao() { return lazy(m_roomDao); }
TherapistDao& AppDatabase::therapistDao() { return lazy(m_therapistDao); }
TherapistTreatmentDao& AppDatabase::therapistTreatmentDao() { return lazy(m_therapistTreatmentDao); }
TherapistWorkingHoursDao& AppDatabase::therapistWorkingHoursDao() { return lazy(m_therapistWorkingHoursDao); }
TherapistAbsenceDao& AppDatabase::therapistAbsenceDao() { return lazy(m_therapistAbsenceDao); }
TherapistMeetingDao& AppDatabase::therapistMeetingDao() { return lazy(m_therapistMeetingDao); }
TherapistShiftDao& AppDatabase::therapistShiftDao() { return lazy(m_therapistShiftDao); }
TreatmentDao& AppDatabase::treatmentDao() { return lazy(m_treatmentDao); }
PrescriptionTreatmentDao& AppDatabase::prescriptionTreatmentDao() { return lazy(m_prescriptionTreatmentDao); }
AppointmentTreatmentDao& AppDatabase::appointmentTreatmentDao() { return lazy(m_appointmentTreatmentDao); }
HeilpraktikerServiceBlockDao& AppDatabase::heilpraktikerServiceBlockDao() {
    return lazy(m_heilpraktikerServiceBlockDao);
}
HeilpraktikerServiceBlockItemDao& AppDatabase::heilpraktikerServiceBlockItemDao() {
    return lazy(m_heilpraktikerServiceBlockItemDao);
}
AppointmentHeilpraktikerItemDao& AppDatabase::appointmentHeilpraktikerItemDao() {
    return lazy(m_appointmentHeilpraktikerItemDao);
}
ComplaintDao& AppDatabase::complaintDao() { return lazy(m_complaintDao); }
PatientImageDao& AppDatabase::patientImageDao() { return lazy(m_patientImageDao); }
PatientReferralDao& AppDatabase::patientReferralDao() { return lazy(m_patientReferralDao); }
PatientDao& AppDatabase::patientsDao() { return lazy(m_patientsDao); }
PrescriptionDao& AppDatabase::prescriptionDao() { return lazy(m_prescriptionDao); }
AppointmentDao& AppDatabase::appointmentDao() { return lazy(m_appointmentDao); }

// Billing, insurer and communication tables.
InvoiceDao& AppDatabase::invoiceDao() { return lazy(m_invoiceDao); }
InvoiceItemDao& AppDatabase::invoiceItemDao() { return lazy(m_invoiceItemDao); }
BankTransactionDao& AppDatabase::bankTransactionDao() { return lazy(m_bankTransactionDao); }
GkvBillingRunDao& AppDatabase::gkvBillingRunDao() { return lazy(m_gkvBillingRunDao); }
GkvTariffDao& AppDatabase::gkvTariffDao() { return lazy(m_gkvTariffDao); }
HealthInsurerDao& AppDatabase::healthInsurerDao() { return lazy(m_healthInsurerDao); }
AccidentInsurerDao& AppDatabase::accidentInsurerDao() { return lazy(m_accidentInsurerDao); }
EmailTemplateDao& AppDatabase::emailTemplateDao() { return lazy(m_emailTemplateDao); }
SentEmailDao& AppDatabase::sentEmailDao() { return lazy(m_sentEmailDao); }
LetterDispatchDao& AppDatabase::letterDispatchDao() { return lazy(m_letterDispatchDao); }

// The names serve both as SQL table names and as the names announced after clearing, so a table
// missing here is neither emptied nor announced by clearAllTables().
const QStringList& AppDatabase::clearOrder() {
    static const QStringList order = {
        u"pain_areas"_qs,
        u"patient_images"_qs,
        u"sent_email"_qs,
        u"sync_state"_qs,
        u"email_templates"_qs,
        u"bank_transaction"_qs,
        u"calendar_day_note"_qs,
        u"appointment"_qs,
        u"appointment_treatment"_qs,
        u"invoice"_qs,
        u"invoice_item"_qs,
        u"patient"_qs,
        u"therapist"_qs,
        u"office"_qs,
        u"treatment"_qs,
        u"therapist_treatment"_qs,
        u"therapist_absence"_qs,
        u"therapist_working_hours"_qs,
        u"therapist_meetings"_qs,
        u"accident_insurer"_qs,
        u"waitlist_entries"_qs,
        u"therapist_shifts"_qs,
        u"prescription"_qs,
        u"prescription_treatment"_qs,
        u"user_profile"_qs,
        u"office_invitation"_qs,
        u"office_document"_qs,
        u"patient_signature"_qs,
        u"room"_qs,
        u"anamnesis_form"_qs,
        u"heilpraktiker_service_block"_qs,
        u"heilpraktiker_service_block_item"_qs,
        u"appointment_heilpraktiker_item"_qs,
        u"health_insurer"_qs,
        u"gkv_tariff"_qs,
        u"gkv_billing_run"_qs,
        u"patient_referral"_qs,
        u"letter_dispatch"_qs,
    };
    return order;
}

// This object must outlive the task, since m_core is used again after the wait. If the transaction
// fails, the exception skips the announcements as well.
QCoro::Task<void> AppDatabase::clearAllTables() {
    co_await m_core->run([](SqliteConnection& c) {
        inTransaction(c, [&] {
            for (const auto& t : clearOrder()) c.exec(u"DELETE FROM "_qs + t);
        });
        // This table is not part of the created schema and may be absent. Its statement runs after
        // the transaction, so an error here cannot undo the clearing above.
        try {
            c.exec(u"DELETE FROM invoice_seen_state"_qs);
        } catch (...) {
        }
    });
    // Announced after the commit, so a listener that reads again at once finds the empty tables.
    // Tables that held no rows are announced too.
    for (const auto& t : clearOrder()) m_core->announce(t);
}

}  // namespace halvex::db
