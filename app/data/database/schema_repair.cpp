#include "data/database/schema_repair.h"

#include "core/debug_log.h"
#include "data/database/schema.h"

#include <QRegularExpression>

#include <stdexcept>

namespace halvex::db {

// Built once, on the first call. Each name must match a table of the schema exactly, because
// tableDef returns nullptr for an unknown one and the result is dereferenced at once.
const QStringList& definitionList() {
    static const QStringList list = [] {
        static const char* const order[] = {
            "pain_areas",
            "heilpraktiker_service_block",
            "heilpraktiker_service_block_item",
            "appointment_heilpraktiker_item",
            "patient_images",
            "sent_email",
            "sync_state",
            "email_templates",
            "bank_transaction",
            "calendar_day_note",
            "patient",
            "therapist",
            "appointment",
            "appointment_treatment",
            "invoice",
            "invoice_item",
            "office",
            "treatment",
            "therapist_treatment",
            "therapist_absence",
            "therapist_working_hours",
            "therapist_meetings",
            "waitlist_entries",
            "therapist_shifts",
            "prescription",
            "prescription_treatment",
            "user_profile",
            "office_invitation",
            "office_document",
            "patient_signature",
            "room",
            "anamnesis_form",
            "accident_insurer",
            "health_insurer",
            "gkv_tariff",
            "gkv_billing_run",
            "letter_dispatch",
            "patient_referral",
            "storage_removal_retry",
        };
        QStringList l;
        for (const char* name : order) l << tableDef(QString::fromLatin1(name))->createStatement();
        return l;
    }();
    return list;
}

namespace schema_repair {

namespace {

std::vector<SqlRow> tableInfo(SqliteConnection& c, const QString& table) {
    return c.query(u"PRAGMA table_info("_qs + quoteIdent(table) + u')');
}

QString rowName(const SqlRow& r) { return r.text(u"name"); }

}  // namespace

// Taking the last ")" keeps a table key whole: "(`id` INTEGER, PRIMARY KEY (`id`))" gives "`id`
// INTEGER" and "PRIMARY KEY (`id`)". A part must not contain ", " itself, or it is cut in two.
QStringList partsOf(const QString& definition) {
    const auto open = definition.indexOf(u'(');
    const auto close = definition.lastIndexOf(u')');
    if (open < 0 || close <= open) return {};
    return definition.mid(open + 1, close - open - 1).split(u", "_qs);
}

QString columnNameOf(const QString& part) {
    if (!part.startsWith(u'`')) return {};
    const auto end = part.indexOf(u'`', 1);
    return end < 0 ? QString() : part.mid(1, end - 1);
}

QStringList columnsOf(const QString& definition) {
    QStringList names;
    for (const auto& part : partsOf(definition))
        if (part.startsWith(u'`')) names << columnNameOf(part);
    return names;
}

// A key written without NOT NULL, such as `id` INTEGER PRIMARY KEY AUTOINCREMENT, counts as
// nullable here; hasRelaxedNotNullDrift leaves it out by its pk value.
QStringList nullableColumnsOf(const QString& definition) {
    QStringList names;
    for (const auto& part : partsOf(definition))
        if (part.startsWith(u'`') && !part.contains(u"NOT NULL"_qs)) names << columnNameOf(part);
    return names;
}

QString tableNameOf(const QString& definition) {
    static const QRegularExpression re(uR"(CREATE TABLE IF NOT EXISTS `(\w+)`)"_qs);
    const auto m = re.match(definition);
    return m.hasMatch() ? m.captured(1) : QString();
}

// table_info reports pk as 0 for an ordinary column and as its position in the key, from 1, for a
// key column.
bool hasRelaxedNotNullDrift(const QString& definition, const std::vector<SqlRow>& info) {
    const QStringList nullable = nullableColumnsOf(definition);
    for (const auto& r : info)
        if (r.integer(u"notnull") == 1 && r.integer(u"pk") <= 0 && nullable.contains(rowName(r))) return true;
    return false;
}

void rebuildTableFromDdl(SqliteConnection& c, const QString& table, const QString& definition,
                         const std::vector<SqlRow>& info) {
    const QString temp = table + u"_rebuild_tmp"_qs;
    QString tempDefinition = definition;
    const QString head = u"CREATE TABLE IF NOT EXISTS "_qs + quoteIdent(table);
    if (const auto at = tempDefinition.indexOf(head); at >= 0)
        tempDefinition.replace(at, head.size(), u"CREATE TABLE IF NOT EXISTS "_qs + quoteIdent(temp));
    const QStringList columns = columnsOf(definition);
    QStringList copy;
    // The list serves both sides of the INSERT ... SELECT, so each value lands in the column of
    // the same name. Stored columns that the definition lacks are lost with their data.
    for (const auto& r : info)
        if (columns.contains(rowName(r))) copy << quoteIdent(rowName(r));
    const QString copyList = copy.join(u", "_qs);

    inTransaction(
        c,
        [&] {
            c.exec(u"SAVEPOINT table_rebuild"_qs);
            try {
                c.exec(u"DROP TABLE IF EXISTS "_qs + quoteIdent(temp));
                c.exec(tempDefinition);
                if (!copy.isEmpty())
                    c.exec(u"INSERT INTO "_qs + quoteIdent(temp) + u" ("_qs + copyList + u") SELECT "_qs + copyList +
                           u" FROM "_qs + quoteIdent(table));
                // The rename needs the old name to be free; the rows are already in the temporary
                // table by now.
                c.exec(u"DROP TABLE "_qs + quoteIdent(table));
                c.exec(u"ALTER TABLE "_qs + quoteIdent(temp) + u" RENAME TO "_qs + quoteIdent(table));
            } catch (...) {
                try {
                    // ROLLBACK TO undoes the work but leaves the savepoint open, so RELEASE has to
                    // follow. An error in either is swallowed so that the throw below passes on
                    // the original one.
                    c.exec(u"ROLLBACK TO table_rebuild"_qs);
                    c.exec(u"RELEASE table_rebuild"_qs);
                } catch (...) {
                }
                throw;
            }
            c.exec(u"RELEASE table_rebuild"_qs);
        },
        "BEGIN IMMEDIATE");
}

}  // namespace schema_repair

void reconcileTableWithDdl(SqliteConnection& c, const QString& definition) {
    using namespace schema_repair;
    // With IF NOT EXISTS this leaves an existing table alone. A table created here already has its
    // columns, so the steps below find nothing to add.
    c.exec(definition);
    const QString table = tableNameOf(definition);
    if (table.isEmpty()) throw std::runtime_error("Table definition without a table name: " + definition.toStdString());

    QStringList present;
    for (const auto& r : tableInfo(c, table)) present << rowName(r);
    for (QString part : partsOf(definition)) {
        if (!part.startsWith(u'`')) continue;
        if (present.contains(columnNameOf(part))) continue;
        // SQLite cannot add a primary key column with ALTER TABLE.
        if (part.contains(u"PRIMARY KEY"_qs)) continue;
        // SQLite refuses a new NOT NULL column without a default when the table has rows.
        // "`contacted` INTEGER NOT NULL" therefore gets " DEFAULT 0" appended, while a part with
        // its own DEFAULT stays as written.
        if (part.contains(u"NOT NULL"_qs) && !part.contains(u"DEFAULT"_qs))
            part += part.contains(u" TEXT"_qs) ? u" DEFAULT ''"_qs : u" DEFAULT 0"_qs;
        c.exec(u"ALTER TABLE "_qs + quoteIdent(table) + u" ADD COLUMN "_qs + part);
    }

    // Read again so that columns added above are part of a rebuild's copy list.
    const auto info = tableInfo(c, table);
    if (!hasRelaxedNotNullDrift(definition, info)) return;
    try {
        // Columns added above stay even when this fails, since they were added before the
        // rebuild's savepoint.
        rebuildTableFromDdl(c, table, definition, info);
    } catch (const std::exception& e) {
        debugLog(u"⚠️ Tabelle "_qs + table + u" konnte nicht neu aufgebaut werden und bleibt unveraendert: "_qs +
                 QString::fromUtf8(e.what()));
    }
}

}  // namespace halvex::db
