#pragma once

#include "test_support/db_fixture.h"

#include <gtest/gtest.h>

namespace halvex::test {

// A written row holds exactly the table's columns in their order, each of its declared kind
// (INTEGER, REAL, TEXT) and present where the column is NOT NULL.
inline void expectRowMatchesSchema(DatabaseFixture& f, const QString& tableName, const db::SqlRow& row) {
    const std::string table = tableName.toStdString();
    const auto info = f.sql(u"PRAGMA table_info("_qs + tableName + u')');
    ASSERT_FALSE(info.empty()) << table;
    ASSERT_EQ(row.size(), info.size()) << table;
    for (std::size_t i = 0; i < info.size(); ++i) {
        const QString column = info[i].text(u"name");
        const QString type = info[i].text(u"type");
        const bool notNull = info[i].integer(u"notnull") != 0;
        const auto& [name, value] = row.columns()[i];
        EXPECT_EQ(name, column) << table << " column " << i;
        if (value.isNull()) {
            EXPECT_FALSE(notNull) << table << "." << column.toStdString() << " is NOT NULL";
            continue;
        }
        const QMetaType::Type expected = type == u"INTEGER" ? QMetaType::LongLong
                                         : type == u"REAL"  ? QMetaType::Double
                                                            : QMetaType::QString;
        EXPECT_EQ(value.typeId(), int(expected)) << table << "." << column.toStdString() << " holds " << value.typeName();
    }
}

}  // namespace halvex::test
