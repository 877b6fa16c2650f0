/*
 * Builds the ordered steps that take a local database from version 39 to 128, one version at a
 * time. Small factories turn table names, column definitions and SQL into actions; ladder() groups
 * these under their start versions, and appMigrations() wraps each group in one function on a
 * connection. Defensive actions swallow their exceptions, while direct ones let them end the step.
 * Some steps carry their SQL in full and others take definitions from the current schema, so a
 * schema change also alters what older steps create.
 */
#include "data/database/migrations.h"

#include "data/database/schema.h"
#include "data/database/schema_repair.h"

#include <QStringList>

#include <algorithm>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <utility>

namespace halvex::db {

namespace migration {

// Drops the exception without a log line, so it suits statements whose failure the step can live
// with, such as adding a column that is already there.
void executeDefensively(SqliteConnection& c, const QString& sql) {
    try {
        c.exec(sql);
    } catch (const std::exception&) {
    }
}

// Gives -1 when the query fails, which keeps a missing table apart from an empty one with 0.
qint64 countRows(SqliteConnection& c, const QString& table) {
    try {
        const auto rows = c.query(u"SELECT count(*) FROM "_qs + quoteIdent(table));
        if (rows.empty() || rows.front().columns().empty()) return 0;
        const auto v = rows.front().columns().front().second;
        return v.isNull() ? 0 : v.toLongLong();
    } catch (const std::exception&) {
        return -1;
    }
}

// SQLite compares table names without regard to case, so renaming "Patient" straight to "patient"
// would collide with itself. The table therefore takes a detour over "patient_rename_tmp". Nothing
// happens when no table is stored under the exact old spelling.
void renameTableToLowerCase(SqliteConnection& c, const QString& oldName, const QString& newName) {
    try {
        // Exact comparison: a table already stored under the new name does not match.
        if (c.query(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?"_qs, {oldName}).empty()) return;
    } catch (const std::exception&) {
        return;
    }
    // Taken before the first rename, as the yardstick for the check at the end.
    const qint64 before = countRows(c, oldName);
    const QString temp = newName + u"_rename_tmp"_qs;
    try {
        // A leftover table of this name would block the first rename.
        c.exec(u"DROP TABLE IF EXISTS "_qs + quoteIdent(temp));
        c.exec(u"ALTER TABLE "_qs + quoteIdent(oldName) + u" RENAME TO "_qs + quoteIdent(temp));
        c.exec(u"ALTER TABLE "_qs + quoteIdent(temp) + u" RENAME TO "_qs + quoteIdent(newName));
    } catch (const std::exception&) {
        // If the second rename failed, the rows sit under the temporary name and go back to the
        // old one. If the first failed, there is no such table and this statement's own failure is
        // ignored.
        executeDefensively(c, u"ALTER TABLE "_qs + quoteIdent(temp) + u" RENAME TO "_qs + quoteIdent(oldName));
        return;
    }
    // A differing count, say 120 before and 118 after, clears the watermarks of all tables, not
    // just of this one, so that the next load is a full one.
    if (countRows(c, newName) != before) executeDefensively(c, u"DELETE FROM `sync_state`"_qs);
}

namespace {

// The current definition of a table with some columns left out or declared NOT NULL.
QString variantOf(const char* table, std::initializer_list<const char*> without, const char* notNull = nullptr) {
    // Works on a copy, so the current definition stays as it is. The result of tableDef() is
    // dereferenced unchecked: the table has to exist in the current schema.
    TableDef t = *tableDef(QString::fromLatin1(table));
    std::erase_if(t.columns, [&](const ColumnDef& col) {
        // strcmp compares the text; == on these pointers would compare addresses.
        return std::any_of(without.begin(), without.end(),
                           [&](const char* n) { return std::strcmp(n, col.name) == 0; });
    });
    // Replaces the column's whole constraint, whatever it was before.
    if (notNull)
        for (auto& col : t.columns)
            if (std::strcmp(col.name, notNull) == 0) col.constraint = "NOT NULL";
    // Since the base is the current definition, a column added to the schema later also appears in
    // these older forms unless it is listed as left out.
    return t.createStatement();
}

}  // namespace

// Used by step 51. No add() in the ladder names the two missing columns; later steps bring the
// current definition through reconcile().
QString olderInvoiceDefinition() { return variantOf("invoice", {"issued_at", "service_dates"}); }

// Used by step 64, with therapist_id declared NOT NULL.
QString olderTherapistMeetingsDefinition() { return variantOf("therapist_meetings", {}, "therapist_id"); }

// Used by step 65. The three missing columns follow one by one: availability_text in step 66,
// duration_days in 67 and appointment_minutes in 73.
QString olderWaitlistEntriesDefinition() {
    return variantOf("waitlist_entries", {"duration_days", "appointment_minutes", "availability_text"});
}

// Written out in full instead of being taken from tableDef(). Step 69 creates this table and step
// 115 drops it.
QString sportTherapyDefinition() {
    return TableDef{"sport_therapy",
                    {{"id", "INTEGER", "PRIMARY KEY AUTOINCREMENT"},
                     {"office_id", "INTEGER", "NOT NULL"},
                     {"name", "TEXT", "NOT NULL"},
                     {"short_name", "TEXT", ""},
                     {"duration", "INTEGER", "NOT NULL"},
                     {"price_cents", "INTEGER", "NOT NULL"},
                     {"deleted", "INTEGER", "NOT NULL"}},
                    false}
        .createStatement();
}

// Links therapists to sport_therapy rows; it is created and dropped in the same steps as that
// table.
QString therapistSportTherapyDefinition() {
    return TableDef{"therapist_sport_therapy",
                    {{"id", "INTEGER", "PRIMARY KEY AUTOINCREMENT"},
                     {"therapist_id", "INTEGER", "NOT NULL"},
                     {"sport_therapy_id", "INTEGER", "NOT NULL"},
                     {"office_id", "INTEGER", "NOT NULL"}},
                    false}
        .createStatement();
}

}  // namespace migration

namespace {

using namespace migration;
using Action = std::function<void(SqliteConnection&)>;

QString ident(const char* name) { return quoteIdent(QString::fromLatin1(name)); }

// ALTER TABLE … ADD COLUMN; an existing column (or a missing table) is ignored.
Action add(const char* table, const char* column, const char* definition) {
    // The names are quoted, but the definition goes in as it stands. SQLite refuses to add a NOT
    // NULL column without a non-null default, and that refusal would be swallowed here, so such
    // definitions carry a DEFAULT.
    const QString sql =
        u"ALTER TABLE "_qs + ident(table) + u" ADD COLUMN "_qs + ident(column) + u' ' + QString::fromLatin1(definition);
    return [sql](SqliteConnection& c) { executeDefensively(c, sql); };
}

// CREATE TABLE IF NOT EXISTS, run directly: its failure fails the step.
Action createWith(QString definition) {
    return [definition = std::move(definition)](SqliteConnection& c) { c.exec(definition); };
}
// Creates the table with the columns of the current schema. A later add() of one of these columns
// then fails and is ignored, which is why create() and add() can name the same table, as in step
// 47.
Action create(const char* table) { return createWith(tableDef(QString::fromLatin1(table))->createStatement()); }

// The definitions are fetched when the step runs, and the first one that fails ends the step.
Action createAll() {
    return [](SqliteConnection& c) {
        for (const auto& definition : definitionList()) c.exec(definition);
    };
}

// Applies the current definitions, not those of the step's own version. A failure is not caught
// here and ends the step.
Action reconcile() {
    return [](SqliteConnection& c) {
        for (const auto& definition : definitionList()) reconcileTableWithDdl(c, definition);
    };
}

// Clears the sync watermarks of the tables, so that their next load is a full one.
Action reload(std::initializer_list<const char*> tables) {
    QStringList quoted;
    for (const char* t : tables) quoted << u'\'' + QString::fromLatin1(t) + u'\'';
    // One table gives = 'invoice', two give IN ('office_document', 'patient_signature'). The names
    // are not escaped, so they have to be plain literals.
    const QString match =
        quoted.size() == 1 ? u"= "_qs + quoted.front() : QString(u"IN ("_qs + quoted.join(u", "_qs) + u')');
    const QString sql = u"DELETE FROM `sync_state` WHERE `table_name` "_qs + match;
    return [sql](SqliteConnection& c) { executeDefensively(c, sql); };
}

// For clean-ups and data fixes that the step can do without.
Action defensively(const char* sql) {
    return [sql = QString::fromUtf8(sql)](SqliteConnection& c) { executeDefensively(c, sql); };
}

// For statements the step depends on: an exception leaves the step and stops its remaining
// actions.
Action directly(const char* sql) {
    return [sql = QString::fromUtf8(sql)](SqliteConnection& c) { c.exec(sql); };
}

// Runs in step 102. Earlier steps write "Office" and later ones "office"; both reach the same
// table, because SQLite ignores case when it looks up a name.
Action renameToLowerCase() {
    return [](SqliteConnection& c) {
        static const std::pair<const char*, const char*> pairs[] = {
            {"Appointment", "appointment"}, {"Office", "office"},       {"Patient", "patient"}, {"Room", "room"},
            {"Therapist", "therapist"},     {"Treatment", "treatment"},
        };
        for (const auto& [from, to] : pairs)
            renameTableToLowerCase(c, QString::fromLatin1(from), QString::fromLatin1(to));
    };
}

// Leads from version start to start + 1; the actions run in the order in which they are listed.
struct Step {
    int start;
    std::vector<Action> actions;
};

// The start versions run from 39 to 127 without a gap, and steps with nothing to do, such as 53,
// 54 and 81, stay in as empty entries to keep the chain whole. Within a step the order counts: a
// column has to be added before an UPDATE fills it.
std::vector<Step> ladder() {
    // Step 80 mixes both kinds of action: add() ignores an existing column, but the direct UPDATE
    // fails the step if the column is still absent. It fills NULL entries with the current time in
    // milliseconds, so 1700000000 seconds become 1700000000000.
    std::vector<Step> s = {
        {39, {add("Patient", "image_url", "TEXT")}},
        {40,
         {add("Prescription", "no_more_appointments_confirmed_at", "INTEGER"),
          add("Prescription", "confirm_no_appointments_token", "TEXT")}},
        {41, {add("prescription_treatment", "count", "INTEGER NOT NULL DEFAULT 1")}},
        {42, {add("prescription", "type", "TEXT")}},
        {43, {add("Office", "dunningFeeCents", "INTEGER")}},
        {44, {create("heilpraktiker_service_block"), create("heilpraktiker_service_block_item")}},
        {45, {add("Therapist", "roles", "TEXT"), create("appointment_heilpraktiker_item")}},
        {46, {add("Therapist", "service_block_ids", "TEXT")}},
        {47, {create("pain_areas"), add("pain_areas", "operated", "INTEGER NOT NULL DEFAULT 0")}},
        {48, {add("Patient", "previous_names", "TEXT")}},
        {49, {create("therapist_shifts"), add("Therapist", "scheduling_mode", "TEXT")}},
        {50, {add("Therapist", "gender", "TEXT")}},
        {51, {createWith(olderInvoiceDefinition()), add("invoice", "datev_exported_at", "INTEGER")}},
        {52, {add("Office", "patientSalutation", "TEXT")}},
        {53, {}},
        {54, {}},
        {55, {add("Office", "autoSendDunning", "INTEGER")}},
        {56,
         {add("Patient", "created_at", "INTEGER"), add("Therapist", "created_at", "INTEGER"),
          add("Office", "created_at", "INTEGER")}},
        {57, {add("Office", "dunningAfterReminderDays", "INTEGER")}},
        {58,
         {create("room"), add("appointment", "roomId", "INTEGER"), add("Office", "roomManagementEnabled", "INTEGER")}},
        {59, {add("Office", "onlineBookingEnabled", "INTEGER"), add("Office", "onlineBookingAutoConfirm", "INTEGER")}},
        {60,
         {add("Patient", "preferred_therapist_gender", "TEXT"),
          add("Patient", "birthday_greetings_enabled", "INTEGER NOT NULL DEFAULT 1"),
          add("Patient", "appointment_reminders_enabled", "INTEGER NOT NULL DEFAULT 1"),
          add("Patient", "postal_dispatch", "INTEGER NOT NULL DEFAULT 0")}},
        {61, {add("Treatment", "bgPriceCents", "INTEGER")}},
        {62, {add("Appointment", "nonBillable", "INTEGER NOT NULL DEFAULT 0")}},
        {63, {add("Therapist", "calendar_feed_token", "TEXT")}},
        {64, {createWith(olderTherapistMeetingsDefinition())}},
        {65, {createWith(olderWaitlistEntriesDefinition())}},
        {66, {add("waitlist_entries", "availability_text", "TEXT NOT NULL DEFAULT ''")}},
        {67, {add("waitlist_entries", "duration_days", "INTEGER NOT NULL DEFAULT 14")}},
        {68, {add("Office", "bank_connection_status", "TEXT")}},
        {69, {createWith(sportTherapyDefinition()), createWith(therapistSportTherapyDefinition())}},
        {70, {add("Appointment", "type", "TEXT NOT NULL DEFAULT 'physiotherapie'")}},
        {71, {create("anamnesis_form"), add("Patient", "anamnesis_form_id", "INTEGER")}},
        {72, {createAll()}},
        {73, {add("waitlist_entries", "appointment_minutes", "INTEGER")}},
        {74,
         {add("Office", "schedulingMode", "TEXT"), add("Therapist", "rotation_weeks", "INTEGER"),
          add("Therapist", "rotation_anchor_date", "INTEGER"),
          add("therapist_working_hours", "week_index", "INTEGER NOT NULL DEFAULT 0")}},
        {75, {add("prescription", "anamnesis_completed_at", "INTEGER")}},
        {76, {add("Office", "email_domain", "TEXT"), add("Office", "email_domain_status", "TEXT")}},
        {77, {create("health_insurer"), create("gkv_tariff")}},
        {78,
         {add("Office", "ik", "TEXT"), add("Office", "gkvEnabled", "INTEGER"), add("Patient", "insurer_id", "INTEGER"),
          add("Patient", "insured_status", "TEXT"), add("Patient", "co_payment_exempt", "INTEGER NOT NULL DEFAULT 0"),
          add("Treatment", "positionNumber", "TEXT"), add("prescription", "prescription_category", "TEXT"),
          add("prescription", "issue_date", "INTEGER"), add("prescription", "doctor_bsnr", "TEXT"),
          add("prescription", "doctor_lanr", "TEXT"), add("prescription", "indication_key", "TEXT"),
          add("prescription", "icd10_code", "TEXT"), add("prescription", "approval_mark", "TEXT"),
          add("prescription", "co_payment_status", "TEXT")}},
        {79, {create("gkv_billing_run")}},
        {80,
         {add("Office", "onboarding_completed_at", "INTEGER"),
          directly("UPDATE `Office` SET `onboarding_completed_at` = (strftime('%s','now') * 1000) "
                   "WHERE `onboarding_completed_at` IS NULL")}},
        {81, {}},
    };
    // Both ends are included: fourteen steps, 82 to 95, that do nothing but reconcile.
    for (int v = 82; v <= 95; ++v) s.push_back({v, {reconcile()}});
    // Step 117 reconciles first because no add() names therapy_type, and its UPDATE would
    // otherwise fail unseen on a table without that column. In step 110 COALESCE turns a missing
    // shortName into an empty text, and a short name such as "Erst-B" matches as 'ERST-B'. Steps
    // that end in reload() have the named tables loaded in full again, for instance to fill a
    // column that is new here.
    const std::vector<Step> rest = {
        {96, {add("Office", "homeVisitFeeCents", "INTEGER"), reconcile()}},
        {97, {add("Therapist", "active", "INTEGER NOT NULL DEFAULT 1"), reconcile()}},
        {98, {add("prescription", "billing_closed_at", "INTEGER"), reconcile()}},
        {99,
         {add("Patient", "beihilfe", "INTEGER NOT NULL DEFAULT 0"), add("Patient", "insured_person", "TEXT"),
          reconcile()}},
        {100, {add("office", "data_reset_at", "INTEGER"), reconcile()}},
        {101, {add("office", "import_running_since", "INTEGER"), reconcile()}},
        {102, {renameToLowerCase(), reconcile()}},
        {103,
         {add("prescription", "urgent", "INTEGER NOT NULL DEFAULT 0"), add("prescription", "interruption_mark", "TEXT"),
          add("prescription", "frequency_per_week_min", "INTEGER"),
          add("prescription", "frequency_per_week_max", "INTEGER"),
          add("prescription", "co_payment_collected_cents", "INTEGER"),
          add("prescription", "co_payment_collected_at", "INTEGER"),
          add("prescription", "co_payment_receipt_number", "TEXT"),
          add("prescription", "co_payment_reminder_sent_at", "INTEGER"),
          add("prescription", "co_payment_attempts", "TEXT"), add("prescription", "treatment_aborted_at", "INTEGER"),
          add("prescription", "abort_reason", "TEXT"), add("patient", "co_payment_exempt_until", "INTEGER"),
          reconcile()}},
        {104, {add("therapist_absence", "status", "TEXT"), reconcile()}},
        {105,
         {add("office", "no_show_fee_mode", "TEXT"), add("office", "no_show_fee_cents", "INTEGER"),
          add("office", "no_show_fee_percent", "INTEGER"), reconcile()}},
        {106,
         {add("patient", "review_requests_enabled", "INTEGER NOT NULL DEFAULT 1"),
          add("patient", "recall_emails_enabled", "INTEGER NOT NULL DEFAULT 1"), reconcile()}},
        {107, {add("office", "scan_engine", "TEXT"), reconcile()}},
        {108, {add("office", "bank_connection_started_at", "INTEGER"), reconcile()}},
        {109,
         {add("office_document", "content", "TEXT"), add("patient_signature", "document_pdf_path", "TEXT"),
          reconcile()}},
        {110,
         {add("treatment", "initial_consultation", "INTEGER NOT NULL DEFAULT 0"),
          defensively("UPDATE `treatment` SET `initial_consultation` = 1 WHERE UPPER(COALESCE(`shortName`, '')) "
                      "LIKE 'ERST%' OR LOWER(`name`) LIKE '%erstbefund%'"),
          reconcile()}},
        {111,
         {add("prescription", "imported", "INTEGER NOT NULL DEFAULT 0"),
          defensively("UPDATE `prescription` SET `imported` = 1"), reconcile()}},
        {112, {reload({"office_document", "patient_signature"}), reconcile()}},
        {113, {reconcile()}},
        {114, {reconcile()}},
        {115,
         {reconcile(), defensively("DROP TABLE IF EXISTS `therapist_sport_therapy`"),
          defensively("DROP TABLE IF EXISTS `sport_therapy`"), reload({"sport_therapy", "therapist_sport_therapy"})}},
        {116, {reconcile()}},
        {117,
         {reconcile(),
          defensively("UPDATE `treatment` SET `therapy_type` = 'physiotherapie' WHERE `therapy_type` IS NULL OR "
                      "`therapy_type` = ''"),
          reload({"treatment"})}},
        {118, {reconcile(), reload({"invoice"})}},
        {119, {add("patient", "newsletter_enabled", "INTEGER NOT NULL DEFAULT 1"), reconcile(), reload({"patient"})}},
        {120, {add("user_profile", "confirm_active_prescription", "INTEGER"), reconcile(), reload({"user_profile"})}},
        {121, {reconcile(), reload({"therapist_meetings"})}},
    };
    s.insert(s.end(), rest.begin(), rest.end());
    // Four more steps, 122 to 125, that just reconcile.
    for (int v = 122; v <= 125; ++v) s.push_back({v, {reconcile()}});
    // The local memory of storage files whose removal failed.
    s.push_back({126, {create("storage_removal_retry")}});
    // Each remembered removal names its practice: a patient file's is the folder after "patients/"; one
    // that names none cannot be removed by any session and is dropped.
    s.push_back(
        {127,
         {add("storage_removal_retry", "office_id", "INTEGER NOT NULL DEFAULT 0"),
          directly("UPDATE `storage_removal_retry` SET `office_id` = CAST(substr(`path`, 10, instr(substr(`path`, 10), "
                   "'/') - 1) AS INTEGER) WHERE `office_id` = 0 AND `path` LIKE 'patients/%/%'"),
          directly("DELETE FROM `storage_removal_retry` WHERE `office_id` <= 0")}});
    // In step 127 substr starts at 10 because "patients/" has nine characters: 'patients/42/a.pdf'
    // leaves '42/a.pdf', its slash is at 3, and the first 2 characters give office 42. A folder
    // that is not a number casts to 0, so the DELETE after it removes that row.
    return s;
}

}  // namespace

// Built at the first call and kept for the life of the process, so the returned reference stays
// valid. The step {39, …} becomes a migration from 39 to 40 that owns its actions.
const std::vector<Migration>& appMigrations() {
    static const std::vector<Migration> list = [] {
        std::vector<Migration> out;
        for (auto& step : ladder())
            out.push_back({step.start, step.start + 1, [actions = std::move(step.actions)](SqliteConnection& c) {
                               // An exception from one action skips the rest and passes to whoever
                               // runs the migration.
                               for (const auto& a : actions) a(c);
                           }});
        return out;
    }();
    return list;
}

}  // namespace halvex::db
