#pragma once

#include <QStringList>

#include <optional>

namespace halvex {

namespace db {
class AppDatabase;
}

class UniversalEntityService;
class UniversalAssociationService;
class UniversalOneToManyService;

// The synchronised tables with the service that owns each, in registration order: 27 plain tables,
// 3 link tables, 7 child tables. Each record's own fromJson reads the rows and its own DAO stores them.
void registerEntityTables(UniversalEntityService& service, db::AppDatabase& database);
void registerAssociationTables(UniversalAssociationService& service, db::AppDatabase& database);
void registerOneToManyTables(UniversalOneToManyService& service, db::AppDatabase& database);

// The names of the 37 synchronised tables, in registration order.
const QStringList& syncedTableNames();

// The table that a foreign key of `table` on `column` references, for the columns not named after
// the table they reference (`insurer_id` of `patient` → `health_insurer`); none for the others.
std::optional<QString> irregularForeignKeyTarget(const QString& table, const QString& column);

// All 37, each with its service.
void registerSyncTables(UniversalEntityService& entities, UniversalAssociationService& associations,
                        UniversalOneToManyService& children, db::AppDatabase& database);

}  // namespace halvex
