/*
 * Builds database files in older shapes, opens them through the regular open and checks what the
 * upgrade leaves behind. A Setup creates the tables, rows and sync watermarks; writeFile runs it
 * on a keyed connection, stamps the old version and closes the file before openTestDatabase sees
 * it. One parameterised suite compares the upgraded schema, watermarks and selected values with
 * expectations, the other compares a full dump from before and after an open that throws. The
 * remaining tests call the step list, the step runner and the rename helpers directly, or upgrade
 * a file in which one rename or rebuild cannot succeed.
 */
#include "data/database/migrations.h"

#include "core/debug_log.h"
#include "data/database/schema.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

#include <map>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

using Setup = std::function<void(SqliteConnection&)>;
using Values = std::vector<std::pair<const char*, const char*>>;  // query, expected text of its first value

// An encrypted file as an older version of the application left it.
void writeFile(const QString& path, int version, const Setup& setup) {
    // The connection is local, so the file is closed on return and the test can open the same path
    // again.
    SqliteConnection c(path);
    // The key has to be set before anything else touches the file, because the first read or write
    // already needs it.
    c.exec(DatabaseKeyService::pragmaKeyStatement(testKey()));
    // An empty Setup is allowed: the v0 case passes none, which leaves a keyed file without
    // tables.
    if (setup) setup(c);
    c.exec(u"PRAGMA user_version = "_qs + QString::number(version));
}

// Opens the file with its key but runs no upgrade, so a test can look at the stored state itself.
// The caller owns the connection; used as a temporary, it closes at the end of the statement.
std::unique_ptr<SqliteConnection> rawOpen(const QString& path) {
    auto c = std::make_unique<SqliteConnection>(path);
    c->exec(DatabaseKeyService::pragmaKeyStatement(testKey()));
    return c;
}

// Spells a null value out, so that an expected empty string and a null give different texts when
// compared.
QString text(const QVariant& v) { return v.isNull() ? u"NULL"_qs : v.toString(); }

// Gives the first column of the first row as text. A query without rows yields a marker of its
// own, so a missing row can be told from a null ("NULL") and from an empty string.
QString scalar(SqliteConnection& c, const QString& sql) {
    const auto rows = c.query(sql);
    if (rows.empty() || rows.front().columns().empty()) return u"<no row>"_qs;
    return text(rows.front().columns().front().second);
}

// The tables that older files store under a capitalised name, keyed by the current one. A table
// not listed here has the same name in both kinds of file.
const std::map<QString, QString> kCapitalised = {
    {u"appointment"_qs, u"Appointment"_qs}, {u"office"_qs, u"Office"_qs},
    {u"patient"_qs, u"Patient"_qs},         {u"room"_qs, u"Room"_qs},
    {u"therapist"_qs, u"Therapist"_qs},     {u"treatment"_qs, u"Treatment"_qs},
};

// For example, `patient` with capitalised set gives `Patient`, while `prescription` gives
// `prescription` either way because the map has no entry for it.
QString storedName(const QString& table, bool capitalised) {
    const auto it = kCapitalised.find(table);
    return capitalised && it != kCapitalised.end() ? it->second : table;
}

// The current definition of a table under another stored name, less some columns, optionally with one
// nullable column declared NOT NULL.
QString shape(const QString& table, const QStringList& without = {}, const QString& name = {},
              const char* notNull = nullptr) {
    // The pointer is used unchecked, so `table` must be the current name of a defined table, not
    // its capitalised form; that one goes into `name`.
    const TableDef* def = tableDef(table);
    QStringList parts;
    for (const auto& col : def->columns) {
        // Left out by exact, case-sensitive name. A misspelt entry in `without` would silently
        // leave the column in the table, and the case would no longer start from the shape it
        // means.
        if (without.contains(QString::fromLatin1(col.name))) continue;
        QString part = col.definition();
        if (notNull && qstrcmp(col.name, notNull) == 0) part += u" NOT NULL"_qs;
        parts << part;
    }
    // A table-level key has to follow all column definitions in SQL, so it is added after the
    // loop.
    if (def->tableKey) parts << u"PRIMARY KEY (`id`)"_qs;
    // An empty `name` falls back to the table's own name, which lets a caller pass {} for it and
    // still reach the `notNull` argument.
    return u"CREATE TABLE "_qs + quoteIdent(name.isEmpty() ? table : name) + u" ("_qs + parts.join(u", "_qs) + u')';
}

// Inserts a row; the NOT NULL columns not given get 0 or ''.
void insert(SqliteConnection& c, const QString& table, const std::vector<std::pair<QString, QVariant>>& values) {
    // The given values go in first, so the loop below can tell by `contains` which columns still
    // need a filler.
    SqlRow row;
    for (const auto& [k, v] : values) row.set(k, v);
    // Asks the table as it is stored, not the current definition, so the fillers also fit files
    // that lack columns or declare extra ones NOT NULL.
    for (const auto& info : c.query(u"PRAGMA table_info("_qs + quoteIdent(table) + u')')) {
        const QString name = info.text(u"name");
        // Key columns are skipped, so a row without an id does not get id 0 forced on it. Nullable
        // columns that were not given stay out of the insert and take their declared default or
        // null.
        if (info.integer(u"notnull") == 1 && info.integer(u"pk") == 0 && !row.contains(name))
            row.set(name, info.text(u"type").contains(u"TEXT"_qs) ? QVariant(QString()) : QVariant(0));
    }
    c.insertOrReplace(table, row);
}

// The comparison with `=` is case-sensitive, although SQLite itself finds a table under any
// casing. This is what lets the tests tell `Patient` from `patient`, which a plain SELECT could
// not.
bool hasTable(SqliteConnection& c, const QString& name) {
    return !c.query(u"SELECT name FROM sqlite_master WHERE type = 'table' AND name = ?1"_qs, {name}).empty();
}

// Columns that the ladder's steps add explicitly, by table.
const std::map<QString, QStringList> kLadderColumns = {
    {u"patient"_qs,
     {u"image_url"_qs, u"previous_names"_qs, u"created_at"_qs, u"preferred_therapist_gender"_qs,
      u"birthday_greetings_enabled"_qs, u"appointment_reminders_enabled"_qs, u"postal_dispatch"_qs,
      u"anamnesis_form_id"_qs, u"insurer_id"_qs, u"insured_status"_qs, u"co_payment_exempt"_qs, u"beihilfe"_qs,
      u"insured_person"_qs, u"co_payment_exempt_until"_qs, u"review_requests_enabled"_qs, u"recall_emails_enabled"_qs,
      u"newsletter_enabled"_qs}},
    {u"prescription"_qs,
     {u"no_more_appointments_confirmed_at"_qs,
      u"confirm_no_appointments_token"_qs,
      u"type"_qs,
      u"anamnesis_completed_at"_qs,
      u"prescription_category"_qs,
      u"issue_date"_qs,
      u"doctor_bsnr"_qs,
      u"doctor_lanr"_qs,
      u"indication_key"_qs,
      u"icd10_code"_qs,
      u"approval_mark"_qs,
      u"co_payment_status"_qs,
      u"billing_closed_at"_qs,
      u"urgent"_qs,
      u"interruption_mark"_qs,
      u"frequency_per_week_min"_qs,
      u"frequency_per_week_max"_qs,
      u"co_payment_collected_cents"_qs,
      u"co_payment_collected_at"_qs,
      u"co_payment_receipt_number"_qs,
      u"co_payment_reminder_sent_at"_qs,
      u"co_payment_attempts"_qs,
      u"treatment_aborted_at"_qs,
      u"abort_reason"_qs,
      u"imported"_qs}},
    {u"prescription_treatment"_qs, {u"count"_qs}},
    {u"office"_qs,
     {u"dunningFeeCents"_qs,
      u"patientSalutation"_qs,
      u"autoSendDunning"_qs,
      u"created_at"_qs,
      u"dunningAfterReminderDays"_qs,
      u"roomManagementEnabled"_qs,
      u"onlineBookingEnabled"_qs,
      u"onlineBookingAutoConfirm"_qs,
      u"bank_connection_status"_qs,
      u"schedulingMode"_qs,
      u"email_domain"_qs,
      u"email_domain_status"_qs,
      u"ik"_qs,
      u"gkvEnabled"_qs,
      u"onboarding_completed_at"_qs,
      u"homeVisitFeeCents"_qs,
      u"data_reset_at"_qs,
      u"import_running_since"_qs,
      u"no_show_fee_mode"_qs,
      u"no_show_fee_cents"_qs,
      u"no_show_fee_percent"_qs,
      u"scan_engine"_qs,
      u"bank_connection_started_at"_qs}},
    {u"therapist"_qs,
     {u"roles"_qs, u"service_block_ids"_qs, u"scheduling_mode"_qs, u"gender"_qs, u"created_at"_qs,
      u"calendar_feed_token"_qs, u"rotation_weeks"_qs, u"rotation_anchor_date"_qs, u"active"_qs}},
    {u"treatment"_qs, {u"bgPriceCents"_qs, u"positionNumber"_qs, u"initial_consultation"_qs, u"therapy_type"_qs}},
    {u"appointment"_qs, {u"roomId"_qs, u"nonBillable"_qs, u"type"_qs}},
    {u"therapist_working_hours"_qs, {u"week_index"_qs}},
};

// Kept in ascending order, because the upgraded file's watermarks are read with ORDER BY and
// compared as a whole list.
const QStringList kWatermarks = {
    u"appointment"_qs,       u"invoice"_qs,      u"office"_qs,        u"office_document"_qs, u"patient"_qs,
    u"patient_signature"_qs, u"room"_qs,         u"sport_therapy"_qs, u"therapist"_qs,       u"therapist_meetings"_qs,
    u"treatment"_qs,         u"user_profile"_qs,
};

// Needs `sync_state` to exist. The steps under test delete some of these rows to force a reload,
// so the names that remain show which tables were cleared.
void writeWatermarks(SqliteConnection& c) {
    for (const auto& t : kWatermarks)
        insert(c, u"sync_state"_qs, {{u"table_name"_qs, t}, {u"last_sync_at"_qs, u"2024-05-01T10:00:00Z"_qs}});
}

// One row per table where the table exists, under its stored name.
void writeRows(SqliteConnection& c, bool capitalised) {
    // Tables that the file does not have are skipped, so one list of rows serves both kinds of
    // file: an early file has no `letter_dispatch`, a reconciled one does.
    auto put = [&](const char* table, std::vector<std::pair<QString, QVariant>> values) {
        const QString name = storedName(QString::fromLatin1(table), capitalised);
        if (hasTable(c, name)) insert(c, name, values);
    };
    // The ids tie the rows together: patient 5, office 1, therapist 2 and prescription 9 are used
    // again in the rows below and in the expected values.
    put("patient", {{u"id"_qs, 5}, {u"firstName"_qs, u"Anna"_qs}, {u"lastName"_qs, u"Berg"_qs}, {u"officeId"_qs, 1}});
    put("prescription", {{u"id"_qs, 9}});
    put("prescription_treatment", {{u"id"_qs, 1}, {u"prescription_id"_qs, 9}, {u"treatment_id"_qs, 1}});
    put("office", {{u"id"_qs, 1}, {u"name"_qs, u"Praxis am Markt"_qs}});
    put("therapist", {{u"id"_qs, 2}, {u"firstName"_qs, u"Tom"_qs}, {u"lastName"_qs, u"Kern"_qs}});
    // The four treatments exercise the marking of initial consultations. Number 2 qualifies by its
    // short name `erstb` and number 3 by `Erstbefund` in its name, while 1 and 4 do not, so the
    // flags in id order read 0110 after the full ladder.
    put("treatment", {{u"id"_qs, 1}, {u"name"_qs, u"Krankengymnastik"_qs}, {u"shortName"_qs, u"KG"_qs}});
    put("treatment", {{u"id"_qs, 2}, {u"name"_qs, u"Befund"_qs}, {u"shortName"_qs, u"erstb"_qs}});
    put("treatment", {{u"id"_qs, 3}, {u"name"_qs, u"Physio Erstbefund"_qs}, {u"shortName"_qs, QVariant()}});
    put("treatment", {{u"id"_qs, 4}, {u"name"_qs, u"Massage"_qs}, {u"shortName"_qs, QVariant()}});
    put("appointment", {{u"id"_qs, 1}, {u"patientId"_qs, 5}, {u"therapistId"_qs, 2}});
    put("room", {{u"id"_qs, 1}, {u"name"_qs, u"Raum 1"_qs}});
    put("therapist_working_hours", {{u"id"_qs, 1}, {u"therapist_id"_qs, 2}});
    put("letter_dispatch", {{u"id"_qs, 1}, {u"subject"_qs, u"Rechnung"_qs}});
}

// A file from before the ladder's columns: the tables that the ladder alters, without its columns,
// under their older names.
Setup early(std::function<void(SqliteConnection&)> more = {}) {
    // `more` is captured by value because the returned function runs much later, when the test
    // body calls writeFile. It runs after the tables exist but before any row is written, so it
    // can add tables or indexes on them.
    return [more](SqliteConnection& c) {
        // The map's column lists are passed as the columns to leave out, so adding a column there
        // also removes it from each early file.
        for (const auto& [table, columns] : kLadderColumns) c.exec(shape(table, columns, storedName(table, true)));
        // Not part of the map above, but the watermarks written at the end need it.
        c.exec(shape(u"sync_state"_qs));
        if (more) more(c);
        writeRows(c, true);
        writeWatermarks(c);
    };
}

// A file with the current tables, less the given columns, capitalised names optionally.
Setup reconciled(bool capitalised, std::map<QString, QStringList> without = {}) {
    // Both arguments are captured by value, since the function outlives this call. `without` uses
    // current table names even when the tables are stored capitalised.
    return [capitalised, without](SqliteConnection& c) {
        for (const auto& def : creationList()) {
            const QString table = QString::fromLatin1(def.name);
            const auto it = without.find(table);
            c.exec(shape(table, it == without.end() ? QStringList() : it->second, storedName(table, capitalised)));
        }
        writeRows(c, capitalised);
        writeWatermarks(c);
    };
}

// A file of 127: its remembered removals do not name their practice yet.
Setup withRemovalsWithoutPractice() {
    // Two of the four paths carry a numeric practice after `patients/`, namely 12 and 7. The
    // upgrade is expected to keep these two with that number and to drop the logo and the path
    // with `abc`, for which no number can be derived.
    return [](SqliteConnection& c) {
        // Builds the setup and runs it at once on the same connection; the table must exist
        // without `office_id` before the inserts below.
        reconciled(false, {{u"storage_removal_retry"_qs, {u"office_id"_qs}}})(c);
        for (const char* path : {"patients/12/5/a.jpg", "logos/x.png", "patients/7/3/b.pdf", "patients/abc/1/c.jpg"})
            c.execute(
                u"INSERT INTO storage_removal_retry (bucket, path, attempts, created_at) "
                u"VALUES ('images', ?1, 0, 0)"_qs,
                sqlArgs(QString::fromLatin1(path)));
    };
}

// Works on its own copy of `all`, so the constant list passed in stays intact, and keeps the
// order, so the result can still be compared with the sorted query.
QStringList without(QStringList all, const QStringList& cleared) {
    for (const auto& t : cleared) all.removeAll(t);
    return all;
}

// Cleared by the reloads of every upgrade that starts at or below 112.
const QStringList kAfterFullLadder =
    without(kWatermarks, {u"office_document"_qs, u"patient_signature"_qs, u"sport_therapy"_qs, u"treatment"_qs,
                          u"invoice"_qs, u"patient"_qs, u"user_profile"_qs, u"therapist_meetings"_qs});

// What every upgrade from 64 or below gives the rows of an early file.
const Values kLaterValues = {
    {"SELECT firstName FROM patient WHERE id = 5", "Anna"},
    {"SELECT postal_dispatch FROM patient", "0"},
    {"SELECT co_payment_exempt FROM patient", "0"},
    // The first reconcile pass adds these before their own steps (default 1) are reached.
    {"SELECT review_requests_enabled FROM patient", "0"},
    {"SELECT newsletter_enabled FROM patient", "0"},
    {"SELECT active FROM therapist", "0"},
    {"SELECT imported FROM prescription", "1"},
    {"SELECT onboarding_completed_at > 0 AND onboarding_completed_at % 1000 = 0 FROM office", "1"},
    {"SELECT group_concat(initial_consultation, '') FROM (SELECT initial_consultation FROM treatment ORDER BY id)",
     "0110"},
    {"SELECT count(*) FROM treatment WHERE therapy_type = 'physiotherapie'", "4"},
    {"SELECT type || '/' || nonBillable FROM appointment", "physiotherapie/0"},
    {"SELECT week_index FROM therapist_working_hours", "0"},
};

// Appends without replacing: if both lists hold the same query, both expectations are checked. A
// case that expects another value must therefore start from a list without that query, as v64 does
// by using kLaterValues rather than kEarlyValues.
Values plus(Values a, const Values& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// Steps 60 -> 61 on give the patient's flags their own default 1.
const Values kEarlyValues = plus(kLaterValues, {{"SELECT birthday_greetings_enabled FROM patient", "1"},
                                                {"SELECT appointment_reminders_enabled FROM patient", "1"}});

// One upgrade to test: the file to write, and what must hold after it was opened. `watermarks`
// lists the names that must remain, in ascending order, and `values` are checked in the order
// given.
struct VersionCase {
    const char* name;
    int version;
    Setup setup;
    // False for v126 and v130, which start without `provider_mode` and meet no step that would add
    // it. For them the comparison with the definitions is skipped.
    bool current;  // the upgraded file matches the current definitions
    QStringList watermarks;
    Values values;
};

// GoogleTest finds this by its name and argument types and uses it to print the parameter;
// otherwise it would print the bytes of the struct.
void PrintTo(const VersionCase& c, std::ostream* os) { *os << c.name; }

class LadderVersionTest : public testing::TestWithParam<VersionCase> {};

const QStringList kMeetingCols = {u"id"_qs, u"therapist_id"_qs, u"title"_qs};

}  // namespace

TEST_P(LadderVersionTest, OpensAtTheCurrentVersion) {
    const auto& tc = GetParam();
    // Declared before `db`, so it is destroyed after it and the directory outlasts the open
    // database.
    auto dir = tempDir();
    const QString path = dir->filePath(u"old.db"_qs);
    writeFile(path, tc.version, tc.setup);

    // The upgrade happens inside this call; everything after it just reads the result.
    auto db = openTestDatabase(path);
    await(db->core()->run([&](SqliteConnection& c) {
        // Holds for a file from a later version too: v130 runs no step and is stamped back to the
        // current 128.
        EXPECT_EQ(c.userVersion(), kSchemaVersion);
        if (tc.current) {
            for (const auto& def : creationList()) {
                const QString table = QString::fromLatin1(def.name);
                // A failed ASSERT returns from this lambda, not from the test, so the remaining
                // checks of the case are skipped.
                ASSERT_TRUE(hasTable(c, table)) << def.name;
                std::map<QString, SqlRow> info;
                // Indexed by name, because an upgraded table may hold its columns in another order
                // than the definition: added columns come last.
                for (auto& r : c.query(u"PRAGMA table_info("_qs + quoteIdent(table) + u')')) info[r.text(u"name")] = r;
                for (const auto& col : def.columns) {
                    const auto it = info.find(QString::fromLatin1(col.name));
                    ASSERT_NE(it, info.end()) << def.name << "." << col.name;
                    // A column whose definition has no constraint must be nullable in the file as
                    // well. That is why the meetings of v81, stored with a NOT NULL
                    // `therapist_id`, have to be rebuilt and not merely kept.
                    if (!*col.constraint) EXPECT_EQ(it->second.integer(u"notnull"), 0) << def.name << "." << col.name;
                }
            }
            // No temporary table of a rename or rebuild may be left, and no entry whose name ends
            // in `sport_therapy`, which covers both tables that older steps create under such
            // names.
            EXPECT_EQ(
                scalar(c,
                       u"SELECT count(*) FROM sqlite_master WHERE name LIKE '%_tmp' OR name LIKE '%sport_therapy'"_qs),
                u"0"_qs);
        }
        // Compared as a complete list: a watermark cleared too many fails the case just like one
        // that should have been cleared and was not.
        QStringList marks;
        for (const auto& r : c.query(u"SELECT table_name FROM sync_state ORDER BY table_name"_qs))
            marks << r.text(u"table_name");
        EXPECT_EQ(marks, tc.watermarks);
        for (const auto& [sql, expected] : tc.values)
            EXPECT_EQ(scalar(c, QString::fromUtf8(sql)).toStdString(), expected) << sql;
    }));
}

// The start version decides which steps run, and a column's value depends on what reaches it
// first. From 100, a reconcile pass adds `newsletter_enabled` with 0 before its own step; from
// 119, that step comes first and gives 1. The names become part of the test names, so they must be
// unique and use only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Versions, LadderVersionTest,
    testing::Values(
        VersionCase{"v0_new_file",
                    0,
                    {},
                    true,
                    {},
                    {{"SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name <> 'sqlite_sequence'", "39"}}},
        VersionCase{"v20_runs_the_whole_ladder", 20, early(), true, kAfterFullLadder,
                    plus(kEarlyValues, {{"SELECT count FROM prescription_treatment", "1"}})},
        VersionCase{"v39", 39, early(), true, kAfterFullLadder,
                    plus(kEarlyValues, {{"SELECT count FROM prescription_treatment", "1"}})},
        // Step 41 -> 42 does not run: the reconcile pass adds `count` with 0. The invoice is created in
        // its older shape, so the columns that the reconcile pass adds come last.
        VersionCase{
            "v51_creates_the_older_invoice", 51, early(), true, kAfterFullLadder,
            plus(kEarlyValues,
                 {{"SELECT count FROM prescription_treatment", "0"},
                  {"SELECT name FROM pragma_table_info('invoice') ORDER BY cid DESC LIMIT 1", "service_dates"},
                  {"SELECT name FROM pragma_table_info('invoice') ORDER BY cid DESC LIMIT 1 OFFSET 1", "issued_at"},
                  {"SELECT name FROM pragma_table_info('invoice') ORDER BY cid DESC LIMIT 1 OFFSET 2", "deleted"}})},
        // Step 60 -> 61 does not run: the reconcile pass adds the patient's flags with 0.
        VersionCase{
            "v64_creates_older_meetings_and_waitlist", 64, early(), true, kAfterFullLadder,
            plus(kLaterValues,
                 {{"SELECT birthday_greetings_enabled FROM patient", "0"},
                  {"SELECT group_concat(name, ',') FROM (SELECT name FROM pragma_table_info('waitlist_entries') "
                   "ORDER BY cid DESC LIMIT 4)",
                   "appointment_minutes,duration_days,availability_text,deleted"}})},
        // Nothing below 81 runs: no onboarding stamp; the reconcile pass adds the NOT NULL columns with
        // 0 or '' and rebuilds the meetings, whose therapist_id is NOT NULL there.
        VersionCase{"v81_rebuilds_older_meetings",
                    81,
                    early([](SqliteConnection& c) {
                        // Created here because an early file has no such table. The extra NOT NULL
                        // on `therapist_id` is the difference that triggers the rebuild.
                        c.exec(shape(u"therapist_meetings"_qs, {}, {}, "therapist_id"));
                        // The ids 3 and 7 leave gaps, so a rebuild that numbered the rows anew
                        // would show in the expected `3:11:Teamsitzung,7:12:Fallbesprechung`.
                        insert(c, u"therapist_meetings"_qs,
                               {{u"id"_qs, 3}, {u"therapist_id"_qs, 11}, {u"title"_qs, u"Teamsitzung"_qs}});
                        insert(c, u"therapist_meetings"_qs,
                               {{u"id"_qs, 7}, {u"therapist_id"_qs, 12}, {u"title"_qs, u"Fallbesprechung"_qs}});
                    }),
                    true,
                    kAfterFullLadder,
                    {{"SELECT onboarding_completed_at IS NULL FROM office", "1"},
                     {"SELECT birthday_greetings_enabled FROM patient", "0"},
                     {"SELECT type FROM appointment", ""},
                     {"SELECT group_concat(id || ':' || therapist_id || ':' || title, ',') FROM therapist_meetings",
                      "3:11:Teamsitzung,7:12:Fallbesprechung"}}},
        VersionCase{"v97_adds_active_with_its_own_default",
                    97,
                    reconciled(true, {{u"therapist"_qs, {u"active"_qs}}}),
                    true,
                    kAfterFullLadder,
                    {{"SELECT active FROM therapist WHERE id = 2", "1"}}},
        VersionCase{"v100_reconcile_preempts_later_columns",
                    100,
                    reconciled(true, {{u"patient"_qs,
                                       {u"newsletter_enabled"_qs, u"review_requests_enabled"_qs,
                                        u"recall_emails_enabled"_qs}}}),
                    true,
                    kAfterFullLadder,
                    {{"SELECT newsletter_enabled FROM patient", "0"},
                     {"SELECT review_requests_enabled FROM patient", "0"},
                     {"SELECT recall_emails_enabled FROM patient", "0"}}},
        VersionCase{"v102_renames_capitalised_tables",
                    102,
                    reconciled(true),
                    true,
                    kAfterFullLadder,
                    {{"SELECT count(*) FROM sqlite_master WHERE name IN ('Appointment', 'Office', 'Patient', 'Room', "
                      "'Therapist', 'Treatment')",
                      "0"},
                     {"SELECT firstName FROM patient WHERE id = 5", "Anna"},
                     {"SELECT count(*) FROM treatment", "4"},
                     {"SELECT name FROM room", "Raum 1"},
                     {"SELECT name FROM office", "Praxis am Markt"},
                     {"SELECT firstName FROM therapist", "Tom"},
                     {"SELECT patientId FROM appointment", "5"}}},
        VersionCase{"v102_with_lower_case_names",
                    102,
                    reconciled(false),
                    true,
                    kAfterFullLadder,
                    {{"SELECT firstName FROM patient WHERE id = 5", "Anna"}}},
        VersionCase{
            "v119_newsletter_gets_its_own_default",
            119,
            reconciled(false, {{u"patient"_qs, {u"newsletter_enabled"_qs}},
                               {u"user_profile"_qs, {u"confirm_active_prescription"_qs}}}),
            true,
            without(kWatermarks, {u"patient"_qs, u"user_profile"_qs, u"therapist_meetings"_qs}),
            {{"SELECT newsletter_enabled FROM patient", "1"},
             {"SELECT count(*) FROM pragma_table_info('user_profile') WHERE name = 'confirm_active_prescription'",
              "1"}}},
        VersionCase{"v125_runs_one_reconcile_pass",
                    125,
                    reconciled(false, {{u"letter_dispatch"_qs, {u"provider_mode"_qs}}}),
                    true,
                    kWatermarks,
                    {{"SELECT quote(provider_mode) FROM letter_dispatch", "''"},
                     {"SELECT onboarding_completed_at IS NULL FROM office", "1"},
                     {"SELECT imported FROM prescription", "0"},
                     {"SELECT group_concat(initial_consultation, '') FROM treatment", "0000"}}},
        VersionCase{"v126_only_adds_the_removal_retry_table",
                    126,
                    reconciled(false, {{u"letter_dispatch"_qs, {u"provider_mode"_qs}}}),
                    false,
                    kWatermarks,
                    {{"SELECT count(*) FROM pragma_table_info('letter_dispatch') WHERE name = 'provider_mode'", "0"}}},
        VersionCase{"v127_names_the_practice_of_each_remembered_removal",
                    127,
                    withRemovalsWithoutPractice(),
                    true,
                    kWatermarks,
                    {{"SELECT group_concat(office_id || ' ' || path, ', ') FROM (SELECT * FROM storage_removal_retry "
                      "ORDER BY id)",
                      "12 patients/12/5/a.jpg, 7 patients/7/3/b.pdf"}}},
        VersionCase{"v130_runs_nothing_and_is_stamped",
                    130,
                    reconciled(false, {{u"letter_dispatch"_qs, {u"provider_mode"_qs}}}),
                    false,
                    kWatermarks,
                    {{"SELECT count(*) FROM pragma_table_info('letter_dispatch') WHERE name = 'provider_mode'", "0"}}}),
    [](const testing::TestParamInfo<VersionCase>& info) { return std::string(info.param.name); });

namespace {

// Every schema entry and every row, to compare a file before and after a failed open.
QStringList dump(SqliteConnection& c) {
    // The version is part of the dump, so a failed upgrade that still moved the stamp is noticed.
    QStringList out{u"version "_qs + QString::number(c.userVersion())};
    // Sorted, so that two dumps of the same content are equal line by line. The `sql` text is
    // included and reveals a changed column as well as a new or missing entry.
    for (const auto& r : c.query(u"SELECT type, name, sql FROM sqlite_master ORDER BY type, name"_qs)) {
        out << r.text(u"type") + u' ' + r.text(u"name") + u' ' + r.text(u"sql");
        // Indexes and views are compared by their definition alone; rows are read from tables.
        if (r.text(u"type") != u"table") continue;
        for (const auto& row : c.query(u"SELECT * FROM "_qs + quoteIdent(r.text(u"name")) + u" ORDER BY rowid"_qs)) {
            QStringList vals;
            // Column names go in with the values, and text() keeps null apart from an empty
            // string, so a column that was merely filled in also counts as a change.
            for (const auto& [k, v] : row.columns()) vals << k + u'=' + text(v);
            out << vals.join(u',');
        }
    }
    return out;
}

// An upgrade that must fail. `error` is the full message expected from the exception, not a part
// of it.
struct FailureCase {
    const char* name;
    int version;
    Setup setup;
    const char* error;
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class LadderFailureTest : public testing::TestWithParam<FailureCase> {};

}  // namespace

TEST_P(LadderFailureTest, LeavesTheFileAsItWas) {
    const auto& tc = GetParam();
    auto dir = tempDir();
    const QString path = dir->filePath(u"fail.db"_qs);
    writeFile(path, tc.version, tc.setup);
    // The temporary connection closes at the end of this statement, before the open under test
    // starts.
    const QStringList before = dump(*rawOpen(path));

    // Other exception types are not caught here; they leave the test body and GoogleTest reports
    // them as a failure.
    try {
        openTestDatabase(path);
        // Records the failure without throwing or returning, so the comparison of the dumps still
        // runs.
        ADD_FAILURE() << "the open succeeded";
    } catch (const SqliteError& e) {
        EXPECT_EQ(e.message().toStdString(), tc.error);
    }
    // Read with rawOpen again, since the regular open would start the upgrade once more. Equal
    // dumps mean that nothing the upgrade did before the error has stayed.
    EXPECT_EQ(dump(*rawOpen(path)), before);
}

INSTANTIATE_TEST_SUITE_P(
    Failures, LadderFailureTest,
    testing::Values(
        // The create of step 79 -> 80 meets an index of the same name.
        FailureCase{"failing_create", 79, early([](SqliteConnection& c) {
                        // Tables and indexes share one namespace in SQLite, so this index blocks a
                        // table of the same name. The early file already has `Patient` at this
                        // point.
                        c.exec(u"CREATE INDEX gkv_billing_run ON `Patient` (`lastName`)"_qs);
                    }),
                    "there is already an index named gkv_billing_run"},
        // The reconcile pass cannot add `officeId` next to `OfficeId`.
        FailureCase{"failing_reconcile", 125,
                    [](SqliteConnection& c) {
                        // Starts from a complete file, so the replaced `room` is the one thing
                        // that can stop the pass.
                        reconciled(false)(c);
                        c.exec(u"DROP TABLE room"_qs);
                        // SQLite ignores case in column names, so `OfficeId` already occupies the
                        // name `officeId` and adding that column is refused as a duplicate.
                        c.exec(
                            u"CREATE TABLE `room` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `name` TEXT NOT NULL, "
                            "`OfficeId` INTEGER NOT NULL, `deleted` INTEGER NOT NULL)"_qs);
                        // Gives the failed open a row to preserve; `OfficeId` and `deleted` are
                        // filled with 0 because they are NOT NULL.
                        insert(c, u"room"_qs, {{u"id"_qs, 4}, {u"name"_qs, u"Raum 4"_qs}});
                    },
                    "duplicate column name: officeId"}),
    [](const testing::TestParamInfo<FailureCase>& info) { return std::string(info.param.name); });

TEST(LadderTest, HasEightyNineStepsInOrder) {
    const auto& steps = appMigrations();
    // Fatal on purpose of the lines below: `back()` needs a list that is not empty.
    ASSERT_EQ(steps.size(), 89u);
    for (std::size_t i = 0; i < steps.size(); ++i) {
        // Ties each step to its position, which rules out gaps, duplicates and a wrong order at
        // once. The last index 88 gives 39 + 88 = 127, so the ladder ends at 128.
        EXPECT_EQ(steps[i].startVersion, 39 + int(i));
        EXPECT_EQ(steps[i].endVersion, steps[i].startVersion + 1);
    }
    EXPECT_EQ(steps.back().endVersion, kSchemaVersion);
}

TEST(LadderTest, RunnerSelectsFromTheStoredVersionOn) {
    struct Case {
        int from;
        int to;
        std::vector<int> ran;  // empty: the upgrade fails
    };
    // A start below the first step, 20, runs the same steps as 39. The upgrade fails where no step
    // is left to run (42 to 42) and where the steps do not reach the target (20 to 43, as the last
    // one ends at 42).
    const std::vector<Case> cases = {
        {20, 42, {39, 40, 41}}, {39, 42, {39, 40, 41}}, {41, 42, {41}}, {42, 42, {}}, {20, 43, {}},
    };
    auto dir = tempDir();
    SqliteConnection c(dir->filePath(u"r.db"_qs));
    for (const auto& tc : cases) {
        std::vector<int> ran;
        // `v` is copied because it ends with this call, while `ran` is captured by reference so
        // that the steps can record into it. Each case has its own `ran` and starts empty.
        auto step = [&ran](int v) { return Migration{v, v + 1, [&ran, v](SqliteConnection&) { ran.push_back(v); }}; };
        // The list is out of order, so the expected 39, 40, 41 comes out only if the runner orders
        // the steps itself.
        const std::vector<Migration> list = {step(41), step(39), step(40)};
        if (tc.ran.empty()) {
            EXPECT_THROW(runMigrationSteps(c, tc.from, tc.to, list), std::runtime_error) << tc.from;
            // Matters for 20 to 43: three steps could run, but the missing one must be noticed
            // before the first of them does.
            EXPECT_TRUE(ran.empty());
        } else {
            runMigrationSteps(c, tc.from, tc.to, list);
            EXPECT_EQ(ran, tc.ran) << tc.from;
        }
    }
}

TEST(LadderTest, RenameThatCannotProceedKeepsTheTableAndTheUpgradeGoesOn) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"rename.db"_qs);
    writeFile(path, 102, [](SqliteConnection& c) {
        reconciled(true)(c);
        // Takes the temporary name that the rename of `Patient` goes through, so that rename fails
        // while those of the other tables can proceed.
        c.exec(u"CREATE VIEW patient_rename_tmp AS SELECT 1"_qs);
    });
    auto db = openTestDatabase(path);
    await(db->core()->run([](SqliteConnection& c) {
        EXPECT_EQ(c.userVersion(), kSchemaVersion);
        // The exact-case check shows that the table kept its old name. The SELECT from `patient`
        // below still works, because SQLite looks tables up without regard to case.
        EXPECT_TRUE(hasTable(c, u"Patient"_qs));
        EXPECT_TRUE(hasTable(c, u"office"_qs));
        EXPECT_EQ(scalar(c, u"SELECT firstName FROM patient"_qs), u"Anna"_qs);
        // Neither watermark may be gone: a rename that fails or keeps its rows is no reason to
        // reload the data.
        EXPECT_EQ(scalar(c, u"SELECT count(*) FROM sync_state WHERE table_name IN ('appointment', 'room')"_qs),
                  u"2"_qs);
    }));
}

TEST(LadderTest, RenameAndCountHelpers) {
    auto dir = tempDir();
    SqliteConnection c(dir->filePath(u"h.db"_qs));
    // The rename helper works on the watermarks, so their table has to be there even though no
    // upgrade runs in this test.
    c.exec(shape(u"sync_state"_qs));
    insert(c, u"sync_state"_qs, {{u"table_name"_qs, u"room"_qs}, {u"last_sync_at"_qs, u"x"_qs}});
    c.exec(u"CREATE TABLE `Room` (id INTEGER)"_qs);
    c.exec(u"INSERT INTO `Room` VALUES (1), (2)"_qs);
    EXPECT_EQ(migration::countRows(c, u"Room"_qs), 2);
    // A missing table gives -1 and not 0, so a failed count cannot be taken for an empty table.
    EXPECT_EQ(migration::countRows(c, u"missing"_qs), -1);

    // The detour through a temporary name is needed because SQLite treats `Room` and `room` as the
    // same table and refuses the direct rename as a clash.
    migration::renameTableToLowerCase(c, u"Room"_qs, u"room"_qs);
    EXPECT_TRUE(hasTable(c, u"room"_qs));
    EXPECT_FALSE(hasTable(c, u"Room"_qs));
    EXPECT_EQ(migration::countRows(c, u"room"_qs), 2);
    // The table had two rows before and after the rename, so the watermark must still be there.
    EXPECT_EQ(scalar(c, u"SELECT count(*) FROM sync_state"_qs), u"1"_qs);

    // The check is exact: asked for `Room` again, the lower-case table is left alone.
    migration::renameTableToLowerCase(c, u"Room"_qs, u"room"_qs);
    EXPECT_TRUE(hasTable(c, u"room"_qs));
    // There is nothing to compare: the test passes if no exception leaves the call.
    migration::executeDefensively(c, u"THIS IS NOT SQL"_qs);
}

TEST(LadderTest, FailedRebuildInsideTheUpgradeKeepsTheTable) {
    auto dir = tempDir();
    const QString path = dir->filePath(u"rebuild.db"_qs);
    writeFile(path, 125, [](SqliteConnection& c) {
        reconciled(false)(c);
        c.exec(u"DROP TABLE therapist_meetings"_qs);
        // The NOT NULL on `therapist_id` makes the reconcile pass, which runs from 125, attempt
        // the rebuild.
        c.exec(shape(u"therapist_meetings"_qs, {}, {}, "therapist_id"));
        insert(c, u"therapist_meetings"_qs,
               {{u"id"_qs, 3}, {u"therapist_id"_qs, 11}, {u"title"_qs, u"Teamsitzung"_qs}});
        // The view makes the rename after the drop fail.
        c.exec(u"CREATE VIEW meeting_titles AS SELECT title FROM therapist_meetings"_qs);
    });
    // Has to exist before the open, because the message is written during the upgrade.
    DebugLogCapture log;
    auto db = openTestDatabase(path);
    await(db->core()->run([](SqliteConnection& c) {
        // The failed rebuild does not stop the upgrade, unlike the failures in LadderFailureTest,
        // where the open throws.
        EXPECT_EQ(c.userVersion(), kSchemaVersion);
        // Still 1, so the table has its older shape. The column name is quoted because NOTNULL is
        // a keyword in SQLite.
        EXPECT_EQ(
            scalar(c,
                   u"SELECT \"notnull\" FROM pragma_table_info('therapist_meetings') WHERE name = 'therapist_id'"_qs),
            u"1"_qs);
        // The rebuild had already dropped the table when the rename failed, so finding the row
        // shows that the drop was undone too.
        EXPECT_EQ(scalar(c, u"SELECT id || ':' || title FROM therapist_meetings"_qs), u"3:Teamsitzung"_qs);
        EXPECT_EQ(scalar(c, u"SELECT count(*) FROM sqlite_master WHERE name LIKE '%_rebuild_tmp'"_qs), u"0"_qs);
    }));
    // The expected line includes SQLite's own message, which proves that the rename met the view
    // and the rebuild did not fail earlier for another reason.
    EXPECT_TRUE(
        log.contains(u"⚠️ Tabelle therapist_meetings konnte nicht neu aufgebaut werden und bleibt unveraendert: "
                     "error in view meeting_titles: no such table: main.therapist_meetings"_qs))
        << log.lines().join(u'\n').toStdString();
}
