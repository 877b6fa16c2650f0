#pragma once

#include "data/database/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace halvex::db {

// The 38 current table definitions in reconcile order (the creation order, but `anamnesis_form`
// before `accident_insurer`). Shared by the repair and the migration ladder.
const QStringList& definitionList();

// Brings one table in line with its definition: creates it when missing, adds missing columns
// (a NOT NULL column without DEFAULT gets DEFAULT '' or 0) and rebuilds the table when it holds a
// column as NOT NULL that the definition declares nullable. Extra and tightened columns stay.
// Throws when the definition names no table or a statement other than the rebuild fails; a failed
// rebuild is rolled back to its savepoint, logged and passed over.
void reconcileTableWithDdl(SqliteConnection& c, const QString& definition);

namespace schema_repair {

// The parts between the definition's first "(" and last ")", split at ", ".
QStringList partsOf(const QString& definition);
// The name between a column part's first two backquotes; empty for a table constraint.
QString columnNameOf(const QString& part);
// The names of the column parts, in order.
QStringList columnsOf(const QString& definition);
// The names of the column parts that do not contain "NOT NULL".
QStringList nullableColumnsOf(const QString& definition);
// The table name of "CREATE TABLE IF NOT EXISTS `name`", or an empty text.
QString tableNameOf(const QString& definition);
// True when a non-key column that the table holds as NOT NULL is nullable in the definition.
bool hasRelaxedNotNullDrift(const QString& definition, const std::vector<SqlRow>& tableInfo);
// Replaces the table by one made from the definition and copies the shared columns, inside its own
// savepoint: on failure the table is as before and the error is rethrown.
void rebuildTableFromDdl(SqliteConnection& c, const QString& table, const QString& definition,
                         const std::vector<SqlRow>& tableInfo);

}  // namespace schema_repair

}  // namespace halvex::db
