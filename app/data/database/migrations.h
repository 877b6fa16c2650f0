#pragma once

#include "data/database/app_database.h"
#include "data/database/sqlite_connection.h"

#include <QString>

#include <vector>

namespace halvex::db {

// The migration ladder: 88 steps from 39 -> 40 up to 126 -> 127, in ascending order.
const std::vector<Migration>& appMigrations();

namespace migration {

// Runs one statement and ignores any failure.
void executeDefensively(SqliteConnection& c, const QString& sql);
// Renames a table whose stored name is exactly `oldName` to `newName` through a temporary name; clears
// every sync watermark when the row count changed. Never fails.
void renameTableToLowerCase(SqliteConnection& c, const QString& oldName, const QString& newName);
// The table's row count; 0 when the query gives no value, -1 when it fails.
qint64 countRows(SqliteConnection& c, const QString& table);

// Table shapes that older steps create (they differ from the current definitions).
QString olderInvoiceDefinition();
QString olderTherapistMeetingsDefinition();
QString olderWaitlistEntriesDefinition();
QString sportTherapyDefinition();
QString therapistSportTherapyDefinition();

}  // namespace migration

}  // namespace halvex::db
