#pragma once

#include <QString>
#include <QStringView>

#include <vector>

namespace halvex::db {

struct ColumnDef {
    const char* name;
    const char* type;        // INTEGER, TEXT or REAL
    const char* constraint;  // "", "NOT NULL" or "PRIMARY KEY AUTOINCREMENT"

    QString definition() const;  // "`name` TYPE[ constraint]"
    bool notNull() const;
};

struct TableDef {
    const char* name;
    std::vector<ColumnDef> columns;
    bool tableKey;  // ", PRIMARY KEY (`id`)" after the last column

    QString createStatement() const;
    const ColumnDef* column(QStringView name) const;
    bool hasDeletedColumn() const { return column(u"deleted") != nullptr; }
};

constexpr int kSchemaVersion = 128;

// The 39 tables at the current version, in creation order.
const std::vector<TableDef>& creationList();
// The definition of a table by its exact name, or nullptr.
const TableDef* tableDef(QStringView name);

}  // namespace halvex::db
