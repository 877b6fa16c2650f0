/*
 * Checks the schema repair against real SQLite tables, from the parsing of single definitions up
 * to a whole repairSchema run. One parameterised suite reconciles a small table `t` directly and
 * covers added columns; another puts therapist_meetings into a different shape, runs the full
 * repair and covers rebuilds. Both judge the result by the statement kept in sqlite_master and by
 * the surviving rows. Tests of the whole repair mostly also check that no change is announced.
 * Each database test makes its own DatabaseFixture, so the tables it drops or reshapes do not
 * affect the others.
 */
#include "data/database/schema_repair.h"

#include "core/debug_log.h"
#include "data/database/schema.h"
#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

using namespace halvex;
using namespace halvex::db;
using namespace halvex::test;

namespace {

std::string str(const QString& s) { return s.toStdString(); }

// Spells out a null so that it differs from an empty text when rows are compared as strings.
QString value(const QVariant& v) { return v.isNull() ? u"NULL"_qs : v.toString(); }

// The stored schema and every row, to show that nothing changed.
QStringList dump(DatabaseFixture& f) {
    QStringList out;
    // The fixed order makes two dumps comparable line by line. SQLite's own sqlite_sequence table
    // is listed here as well, so a moved AUTOINCREMENT counter would show up too.
    for (const auto& r : f.sql(u"SELECT type, name, sql FROM sqlite_master ORDER BY type, name"_qs)) {
        out << r.text(u"type") + u' ' + r.text(u"name") + u' ' + r.text(u"sql");
        // Indexes and views have no rows of their own to list; their definition is enough.
        if (r.text(u"type") != u"table") continue;
        for (const auto& row : f.sql(u"SELECT * FROM "_qs + quoteIdent(r.text(u"name")) + u" ORDER BY rowid"_qs)) {
            QStringList vals;
            for (const auto& [k, v] : row.columns()) vals << k + u'=' + value(v);
            out << vals.join(u',');
        }
    }
    return out;
}

// An empty result means that the table does not exist, which lets a comparison fail with readable
// text instead of reading a missing row.
QString storedSql(DatabaseFixture& f, const QString& table) {
    const auto rows = f.sql(u"SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?1"_qs, {table});
    return rows.empty() ? QString() : rows.front().text(u"sql");
}

// The form in which SQLite stores a definition.
QString stored(const QString& definition) { return QString(definition).replace(u"IF NOT EXISTS "_qs, QString()); }

// Calls the reconcile for a single definition, so a test can use a table that is not in the
// schema. await passes an error on to the caller, which the failing cases rely on.
void reconcile(DatabaseFixture& f, const QString& definition) {
    await(f.db->core()->run([definition](SqliteConnection& c) { reconcileTableWithDdl(c, definition); }));
}

// Left open on purpose: a case closes it with ")" or first appends another column, so that the
// shape before and the definition share the same beginning.
const QString kHead = u"CREATE TABLE IF NOT EXISTS `t` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `a` INTEGER"_qs;

// One reconcile of table `t`. `existing` needs a column `a` unless it is empty, because the test
// inserts a row through it. `after` is compared in failing cases too and then shows that the table
// kept its shape.
struct AddCase {
    const char* name;
    QString existing;    // the table before, or empty when missing
    QString definition;  // what the reconcile works from
    QString after;       // the stored statement afterwards
    // Written as SQL's quote() returns it: NULL, '' with its quotes, or a bare number.
    const char* value;   // `b` of the existing row afterwards (nullptr: no check)
    bool fails = false;
};

// GoogleTest finds this through the argument's namespace and prints the case name instead of the
// raw bytes of the struct.
void PrintTo(const AddCase& c, std::ostream* os) { *os << c.name; }

class ReconcileAddTest : public testing::TestWithParam<AddCase> {};

}  // namespace

TEST_P(ReconcileAddTest, AddsWhatIsMissing) {
    const auto& tc = GetParam();
    DatabaseFixture f;
    if (!tc.existing.isEmpty()) {
        f.sql(tc.existing);
        // The row has to be there before the reconcile: it shows what an added column holds for
        // old data, and it makes SQLite insist on a default for a NOT NULL column.
        f.sql(u"INSERT INTO t (a) VALUES (1)"_qs);
    }
    if (tc.fails)
        EXPECT_ANY_THROW(reconcile(f, tc.definition));
    else
        reconcile(f, tc.definition);
    EXPECT_EQ(str(storedSql(f, u"t"_qs)), str(tc.after));
    if (tc.value) {
        // quote() keeps NULL, an empty text, the number 0 and the text '0' apart, which a plain
        // read as text would blur.
        const auto rows = f.sql(u"SELECT quote(b) AS b FROM t"_qs);
        // Stops the test here if the row is gone, since front() on an empty result is undefined.
        ASSERT_EQ(rows.size(), 1u);
        EXPECT_EQ(str(rows.front().text(u"b")), tc.value);
    }
}

// In primary_key_column_is_not_added the old table lacks `id` and `b`; the part for `id` contains
// "PRIMARY KEY" and is skipped, so `b` alone is added. Written as "primary key" it passes that
// test and SQLite rejects the ALTER. In lower_case_text_gets_0 the number 0 is chosen, but the
// column has text affinity, so the row holds '0'. The lambda at the end turns the case names into
// test names, so they must be unique and consist of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Columns, ReconcileAddTest,
    testing::Values(AddCase{"missing_table_is_created",
                            {},
                            kHead + u", `b` TEXT NOT NULL)"_qs,
                            stored(kHead + u", `b` TEXT NOT NULL)"_qs),
                            nullptr},
                    AddCase{"nullable_column_as_written", stored(kHead + u')'), kHead + u", `b` TEXT)"_qs,
                            stored(kHead + u", `b` TEXT)"_qs), "NULL"},
                    AddCase{"integer_not_null_gets_0", stored(kHead + u')'), kHead + u", `b` INTEGER NOT NULL)"_qs,
                            stored(kHead + u", `b` INTEGER NOT NULL DEFAULT 0)"_qs), "0"},
                    AddCase{"text_not_null_gets_empty_text", stored(kHead + u')'), kHead + u", `b` TEXT NOT NULL)"_qs,
                            stored(kHead + u", `b` TEXT NOT NULL DEFAULT '')"_qs), "''"},
                    AddCase{"own_default_is_kept", stored(kHead + u')'),
                            kHead + u", `b` INTEGER NOT NULL DEFAULT 7)"_qs,
                            stored(kHead + u", `b` INTEGER NOT NULL DEFAULT 7)"_qs), "7"},
                    // The tests are case-sensitive substring tests: " TEXT" needs the blank and the capitals.
                    AddCase{"lower_case_text_gets_0", stored(kHead + u')'), kHead + u", `b` text NOT NULL)"_qs,
                            stored(kHead + u", `b` text NOT NULL DEFAULT 0)"_qs), "'0'"},
                    AddCase{"lower_case_not_null_gets_no_default", stored(kHead + u')'),
                            kHead + u", `b` INTEGER not null)"_qs, stored(kHead + u')'), nullptr, true},
                    AddCase{"primary_key_column_is_not_added", u"CREATE TABLE `t` (`a` INTEGER)"_qs,
                            kHead + u", `b` INTEGER)"_qs, u"CREATE TABLE `t` (`a` INTEGER, `b` INTEGER)"_qs, "NULL"},
                    AddCase{"lower_case_primary_key_is_tried_and_fails", u"CREATE TABLE `t` (`a` INTEGER)"_qs,
                            u"CREATE TABLE IF NOT EXISTS `t` (`id` INTEGER primary key, `a` INTEGER)"_qs,
                            u"CREATE TABLE `t` (`a` INTEGER)"_qs, nullptr, true},
                    // Names are compared exactly; SQLite sees `A` as the existing `a`.
                    AddCase{"column_in_other_case_fails", stored(kHead + u')'),
                            u"CREATE TABLE IF NOT EXISTS `t` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `A` INTEGER)"_qs,
                            stored(kHead + u')'), nullptr, true},
                    AddCase{"definition_without_table_name_fails", stored(kHead + u')'),
                            u"CREATE TABLE IF NOT EXISTS t (`a` INTEGER, `b` INTEGER)"_qs, stored(kHead + u')'),
                            nullptr, true}),
    [](const testing::TestParamInfo<AddCase>& info) { return std::string(info.param.name); });

// Ties the hand-written order in definitionList to the schema. A new table has to be entered in
// both lists, and the count below has to be raised with them.
TEST(SchemaRepairTest, DefinitionListIsTheCreationListWithAnamnesisFirst) {
    const auto& list = definitionList();
    ASSERT_EQ(list.size(), 39);
    QStringList expected;
    for (const auto& t : creationList()) expected << t.createStatement();
    // Exchanging the two entries gives the reconcile order from the creation order; all other
    // tables must keep their places.
    expected.swapItemsAt(expected.indexOf(tableDef(u"accident_insurer")->createStatement()),
                         expected.indexOf(tableDef(u"anamnesis_form")->createStatement()));
    EXPECT_EQ(list, expected);
    // The swap alone would also accept tables standing between the two, so this pins them as
    // direct neighbours.
    EXPECT_EQ(list.indexOf(tableDef(u"anamnesis_form")->createStatement()) + 1,
              list.indexOf(tableDef(u"accident_insurer")->createStatement()));
}

// Uses the real therapist definition, which has a separate table key at its end, so the parsing is
// tried on the form that the schema produces.
TEST(SchemaRepairTest, ParsesDefinitions) {
    const QString therapist = tableDef(u"therapist")->createStatement();
    using namespace schema_repair;
    EXPECT_EQ(tableNameOf(therapist), u"therapist"_qs);
    // Shows that the inner brackets of the table key are not mistaken for the end of the column
    // list.
    EXPECT_EQ(partsOf(therapist).back(), u"PRIMARY KEY (`id`)"_qs);
    // The table key is a part but not a column, so it is not counted.
    EXPECT_EQ(columnsOf(therapist).size(), 22);
    // `id` is in the list because its part has no NOT NULL; that it is a key plays no role at this
    // level.
    EXPECT_TRUE(nullableColumnsOf(therapist).contains(u"id"_qs));
    EXPECT_FALSE(nullableColumnsOf(therapist).contains(u"firstName"_qs));
    // Without IF NOT EXISTS the pattern does not match, and the name comes back empty.
    EXPECT_EQ(tableNameOf(u"CREATE TABLE `x` (`a` INTEGER)"_qs), QString());
}

// A repair of a file that already matches must be a no-op, down to the stored statements and the
// rows.
TEST(SchemaRepairTest, MatchingFileIsLeftUnchangedAndNothingIsAnnounced) {
    DatabaseFixture f;
    // Gives the dump some user data to compare, not just the schema.
    f.sql(u"INSERT INTO room (name, officeId, deleted) VALUES ('Raum 1', 1, 0)"_qs);
    const QStringList before = dump(f);
    ChangeRecorder rec(*f.db);
    await(f.db->repairSchema());
    // Leaves time for change notices that might arrive after the repair, so that the empty list
    // below means something.
    spinFor(20);
    EXPECT_EQ(dump(f), before);
    EXPECT_TRUE(rec.names.isEmpty());
}

// Covers both kinds of gap in one run: room is missing as a whole, while patient_referral exists
// without `phone` and `contacted`.
TEST(SchemaRepairTest, CreatesMissingTablesAndAddsMissingColumns) {
    DatabaseFixture f;
    f.sql(u"DROP TABLE room"_qs);
    f.sql(u"DROP TABLE patient_referral"_qs);
    f.sql(
        u"CREATE TABLE `patient_referral` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `created_at` INTEGER, "
        "`office_id` INTEGER NOT NULL, `patient_id` INTEGER NOT NULL, `name` TEXT NOT NULL, `email` TEXT, "
        "`deleted` INTEGER NOT NULL)"_qs);
    // The explicit id 4 shows later that the row is the same one and was not inserted anew.
    f.sql(u"INSERT INTO patient_referral (id, office_id, patient_id, name, deleted) VALUES (4, 1, 5, 'Eva', 0)"_qs);
    ChangeRecorder rec(*f.db);

    await(f.db->repairSchema());

    EXPECT_EQ(str(storedSql(f, u"room"_qs)), str(stored(tableDef(u"room")->createStatement())));
    // ALTER TABLE appends, so the new columns stand after `deleted` and not where the definition
    // has them. They follow each other in definition order, and `contacted` shows the default that
    // the repair added.
    EXPECT_TRUE(storedSql(f, u"patient_referral"_qs)
                    .endsWith(u"`deleted` INTEGER NOT NULL, `phone` TEXT, `contacted` INTEGER NOT NULL DEFAULT 0)"_qs))
        << str(storedSql(f, u"patient_referral"_qs));
    const auto rows = f.sql(u"SELECT id, name, quote(phone) AS phone, contacted FROM patient_referral"_qs);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front().integer(u"id"), 4);
    EXPECT_EQ(rows.front().text(u"name"), u"Eva"_qs);
    EXPECT_EQ(rows.front().text(u"phone"), u"NULL"_qs);
    EXPECT_EQ(rows.front().integer(u"contacted"), 0);
    spinFor(20);
    EXPECT_TRUE(rec.names.isEmpty());
}

// An error ends the repair at that table: what was done before stays, and later tables are not
// reached.
TEST(SchemaRepairTest, StopsAtTheFirstFailingTable) {
    DatabaseFixture f;
    // First in the list: a missing column. Second: a column in other letter case. Last: a missing column.
    f.sql(u"ALTER TABLE pain_areas DROP COLUMN operated"_qs);
    f.sql(u"DROP TABLE heilpraktiker_service_block"_qs);
    // `Name` is not equal to `name` for the repair, which therefore tries to add `name`; SQLite
    // ignores case in column names and refuses the duplicate.
    f.sql(
        u"CREATE TABLE `heilpraktiker_service_block` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `Name` TEXT NOT NULL, "
        "`office_id` INTEGER NOT NULL, `deleted` INTEGER NOT NULL)"_qs);
    f.sql(u"ALTER TABLE patient_referral DROP COLUMN phone"_qs);

    EXPECT_THROW(await(f.db->repairSchema()), SqliteError);
    // The column added to the first table is still there, so the tables are not repaired as one
    // all-or-nothing step.
    EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM pragma_table_info('pain_areas') WHERE name = 'operated'"_qs)
                  .front()
                  .integer(u"n"),
              1);
    // patient_referral stands behind the failing table in the list and is left as it was.
    EXPECT_EQ(f.sql(u"SELECT count(*) AS n FROM pragma_table_info('patient_referral') WHERE name = 'phone'"_qs)
                  .front()
                  .integer(u"n"),
              0);
}

namespace {

// Set during static initialisation, so tableDef has to work before main runs.
const QString kMeetings = tableDef(u"therapist_meetings")->createStatement();

// `therapist_meetings` in another shape: the current columns with changed parts, plus extra ones.
QString meetings(const QString& therapistId, const QString& title, const QString& extra = {}) {
    // therapistId and title take the type and constraint that follow the column name, such as
    // "INTEGER NOT NULL". extra is appended as it is and must begin with ", ".
    return u"CREATE TABLE `therapist_meetings` (`id` INTEGER PRIMARY KEY AUTOINCREMENT, `created_at` INTEGER NOT NULL, "
           "`therapist_id` "_qs +
           therapistId + u", `office_id` INTEGER NOT NULL, `title` "_qs + title +
           u", `weekday` INTEGER NOT NULL, `start_time` TEXT NOT NULL, `end_time` TEXT NOT NULL, `deleted` INTEGER NOT NULL"_qs +
           extra + u')';
}

// One shape of therapist_meetings and what the repair makes of it. A case with `logged` set
// expects a rebuild that was tried and undone, so `rebuilt` is false there; false with no `logged`
// means that no rebuild was tried.
struct RebuildCase {
    const char* name;
    QString table;           // the shape of therapist_meetings before
    QStringList more;        // further statements before the repair
    bool rebuilt;            // the table afterwards matches the definition
    const char* logged;      // the error of a failed rebuild, or nullptr
    bool nullTitle = false;  // one row holds NULL where the definition says NOT NULL
};

void PrintTo(const RebuildCase& c, std::ostream* os) { *os << c.name; }

class RebuildTest : public testing::TestWithParam<RebuildCase> {};

}  // namespace

// Runs the full repair on a reshaped therapist_meetings. Whatever the outcome, both rows must
// survive and no temporary table may remain.
TEST_P(RebuildTest, RebuildsOnlyForARelaxedColumnAndKeepsTheRows) {
    const auto& tc = GetParam();
    DatabaseFixture f;
    f.sql(u"DROP TABLE therapist_meetings"_qs);
    f.sql(tc.table);
    // The extra column is NOT NULL without a default, so the inserts below have to give it a
    // value. It is recognised by its name, which a new case must therefore keep.
    const bool extra = tc.table.contains(u"legacy"_qs);
    const QString cols =
        extra ? u"id, created_at, therapist_id, office_id, title, weekday, start_time, end_time, deleted, legacy"_qs
              : u"id, created_at, therapist_id, office_id, title, weekday, start_time, end_time, deleted"_qs;
    const QString tail = extra ? u", 9)"_qs : u")"_qs;
    // The ids 3 and 7 leave a gap, so a copy that numbered the rows anew would be noticed.
    f.sql(u"INSERT INTO therapist_meetings ("_qs + cols +
          u") VALUES (3, 100, 11, 1, 'Teamsitzung', 1, '08:00', '09:00', 0"_qs + tail);
    f.sql(u"INSERT INTO therapist_meetings ("_qs + cols + u") VALUES (7, 200, 12, 1, "_qs +
          (tc.nullTitle ? u"NULL"_qs : u"'Fallbesprechung'"_qs) + u", 3, '13:00', '14:30', 1"_qs + tail);
    // Run after the inserts, and before the stored statement is read, so that `before` is the
    // state the repair really meets.
    for (const auto& s : tc.more) f.sql(s);
    const QString before = storedSql(f, u"therapist_meetings"_qs);
    // Opened just before the repair, so that the setup above adds no lines to the exact comparison
    // of the log.
    DebugLogCapture log;
    ChangeRecorder rec(*f.db);

    await(f.db->repairSchema());

    // A rename stores the new name in double quotes: compare the column lists.
    auto columnList = [](const QString& sql) { return str(sql.mid(sql.indexOf(u'('))); };
    const QString after = storedSql(f, u"therapist_meetings"_qs);
    // Comparing from the first "(" also leaves out IF NOT EXISTS, which kMeetings has and SQLite
    // does not store.
    EXPECT_EQ(columnList(after), columnList(tc.rebuilt ? kMeetings : before));
    // An untouched table keeps its statement to the letter, including the quoting of its name, so
    // this also rules out a rebuild that gave the same columns.
    if (!tc.rebuilt) EXPECT_EQ(str(after), str(before));
    QStringList rows;
    for (
        const auto& r : f.sql(
            u"SELECT id, created_at, therapist_id, title, start_time, end_time, deleted FROM therapist_meetings ORDER BY id"_qs)) {
        QStringList vals;
        for (const auto& [k, v] : r.columns()) vals << value(v);
        rows << vals.join(u'|');
    }
    // The same rows are expected with and without a rebuild. With nullTitle the NULL is still
    // there, because the failed copy was undone.
    EXPECT_EQ(rows, (QStringList{u"3|100|11|Teamsitzung|08:00|09:00|0"_qs,
                                 tc.nullTitle ? u"7|200|12|NULL|13:00|14:30|1"_qs
                                              : u"7|200|12|Fallbesprechung|13:00|14:30|1"_qs}));
    // After a success the temporary table has taken the real name; after a failure the rollback
    // has removed it.
    EXPECT_TRUE(f.sql(u"SELECT name FROM sqlite_master WHERE name = 'therapist_meetings_rebuild_tmp'"_qs).empty());
    if (tc.logged)
        EXPECT_EQ(
            log.lines(),
            QStringList{
                u"⚠️ Tabelle therapist_meetings konnte nicht neu aufgebaut werden und bleibt unveraendert: "_qs +
                QString::fromUtf8(tc.logged)});
    else
        EXPECT_TRUE(log.lines().isEmpty()) << str(log.lines().join(u'\n'));
    // The statement text alone does not show that the constraint is gone in practice, so an insert
    // tries it.
    if (tc.rebuilt) {
        // therapist_id takes NULL now.
        f.sql(
            u"INSERT INTO therapist_meetings (created_at, therapist_id, office_id, title, weekday, start_time, "
            u"end_time, deleted) "
            "VALUES (1, NULL, 1, 'x', 1, '', '', 0)"_qs);
    }
    spinFor(20);
    EXPECT_TRUE(rec.names.isEmpty());
}

// A rebuild starts when therapist_id is "INTEGER NOT NULL", as the definition leaves it nullable.
// An extra `legacy` column is in no definition and starts none by itself, but is lost when
// therapist_id causes one. A `title` without NOT NULL is looser than the definition and is also
// left alone. The two failing cases break at different points: the NULL title stops the copy while
// the old table still exists, and the view stops the rename when it is already dropped, so the
// savepoint has to bring it back.
INSTANTIATE_TEST_SUITE_P(
    Shapes, RebuildTest,
    testing::Values(
        RebuildCase{
            "relaxed_column_is_rebuilt", meetings(u"INTEGER NOT NULL"_qs, u"TEXT NOT NULL"_qs), {}, true, nullptr},
        RebuildCase{"extra_not_null_column_alone_is_kept",
                    meetings(u"INTEGER"_qs, u"TEXT NOT NULL"_qs, u", `legacy` INTEGER NOT NULL"_qs),
                    {},
                    false,
                    nullptr},
        RebuildCase{"extra_column_goes_with_a_rebuild",
                    meetings(u"INTEGER NOT NULL"_qs, u"TEXT NOT NULL"_qs, u", `legacy` INTEGER NOT NULL"_qs),
                    {},
                    true,
                    nullptr},
        RebuildCase{"tightened_column_is_kept", meetings(u"INTEGER"_qs, u"TEXT"_qs), {}, false, nullptr},
        RebuildCase{"leftover_temporary_table_is_replaced",
                    meetings(u"INTEGER NOT NULL"_qs, u"TEXT NOT NULL"_qs),
                    {u"CREATE TABLE therapist_meetings_rebuild_tmp (junk INTEGER)"_qs,
                     u"INSERT INTO therapist_meetings_rebuild_tmp VALUES (1)"_qs},
                    true,
                    nullptr},
        // The copy meets NULL in a column that the definition declares NOT NULL.
        RebuildCase{"failed_copy_keeps_the_table",
                    meetings(u"INTEGER NOT NULL"_qs, u"TEXT"_qs),
                    {},
                    false,
                    "NOT NULL constraint failed: therapist_meetings_rebuild_tmp.title",
                    true},
        // The view makes the rename fail after the old table has been dropped.
        RebuildCase{"failure_after_the_drop_keeps_the_table",
                    meetings(u"INTEGER NOT NULL"_qs, u"TEXT NOT NULL"_qs),
                    {u"CREATE VIEW meeting_titles AS SELECT title FROM therapist_meetings"_qs},
                    false,
                    "error in view meeting_titles: no such table: main.therapist_meetings"}),
    [](const testing::TestParamInfo<RebuildCase>& info) { return std::string(info.param.name); });

// Tests the drift check on hand-made table_info rows, without a database. `id` has no NOT NULL in
// its own part, so the pk value is what keeps it out.
TEST(SchemaRepairTest, DriftIgnoresKeysAndTightenedColumns) {
    using schema_repair::hasRelaxedNotNullDrift;
    const QString def =
        u"CREATE TABLE IF NOT EXISTS `t` (`id` INTEGER, `a` INTEGER, `b` INTEGER NOT NULL, PRIMARY KEY (`id`))"_qs;
    // Each entry is name, notnull and pk. pk is a QVariant so that a case can also pass a null.
    auto info = [](std::vector<std::tuple<const char*, int, QVariant>> cols) {
        std::vector<SqlRow> rows;
        for (const auto& [name, notnull, pk] : cols) {
            SqlRow r;
            r.set(u"name"_qs, QString::fromLatin1(name));
            r.set(u"notnull"_qs, notnull);
            r.set(u"pk"_qs, pk);
            rows.push_back(r);
        }
        return rows;
    };
    // `id` is stored as NOT NULL and looks nullable in the definition, but pk 1 exempts it; `a`
    // and `b` match.
    EXPECT_FALSE(hasRelaxedNotNullDrift(def, info({{"id", 1, 1}, {"a", 0, 0}, {"b", 1, 0}})));
    // `b` is nullable in the table and NOT NULL in the definition. That is the opposite direction
    // and no reason for a rebuild.
    EXPECT_FALSE(hasRelaxedNotNullDrift(def, info({{"id", 0, 1}, {"a", 0, 0}, {"b", 0, 0}})));
    // Names are compared exactly: `A` is not the nullable `a`, and `x` is not in the definition at
    // all.
    EXPECT_FALSE(hasRelaxedNotNullDrift(def, info({{"id", 0, 1}, {"A", 1, 0}, {"x", 1, 0}})));
    // `a` is stored as NOT NULL, is no key and is nullable in the definition, so it alone makes
    // the result true.
    EXPECT_TRUE(hasRelaxedNotNullDrift(def, info({{"id", 0, 1}, {"a", 1, 0}, {"b", 1, 0}})));
    EXPECT_TRUE(hasRelaxedNotNullDrift(def, info({{"id", 0, 1}, {"a", 1, QVariant()}})));  // a missing pk counts as 0
}
