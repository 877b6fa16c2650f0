#pragma once

#include "core/timestamp.h"
#include "data/database/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>
#include <string>
#include <vector>

namespace halvex::db {

class LocalRowWriter;

// A prepared INSERT OR REPLACE of one table that rows are bound into value by value (no row object, no
// text conversion beyond UTF-8 into buffers it keeps). The first row fixes the columns; a row whose
// writer sets other columns is reported by finishRow() and must be inserted another way.
class BoundInsert {
public:
    BoundInsert(SqliteConnection& connection, QString table) : m_connection(connection), m_table(std::move(table)) {}

    bool prepared() const { return m_statement != nullptr; }
    // Prepares the statement for the columns of `row` (when not prepared yet) and inserts it; a row
    // with other columns goes through the connection's generic insert.
    void insertRow(const SqlRow& row);

    // The fast path: beginRow(), the writer's set() calls, then finishRow() inserts. False (nothing
    // inserted) when the columns differed from the prepared ones.
    void beginRow();
    bool finishRow();

private:
    friend class LocalRowWriter;
    int slot(QStringView column);  // 1-based parameter index, 0 for a column out of place
    void bindNull(QStringView column);
    void bindInteger(QStringView column, qint64 value);
    void bindReal(QStringView column, double value);
    void bindText(QStringView column, QStringView value);

    SqliteConnection& m_connection;
    QString m_table;
    Statement* m_statement = nullptr;
    std::vector<QString> m_columns;
    std::vector<std::string> m_texts;  // UTF-8 of the text values of the current row, by column
    std::size_t m_next = 0;
    bool m_mismatch = false;
};

// Builds a local row column by column in the order written: integers and texts as they are,
// booleans as 1 and 0, date-times as milliseconds through the date-time converters, lists of texts
// as JSON array text. Absent values are written as NULL.
class LocalRowWriter {
public:
    explicit LocalRowWriter(int columns = 0) { m_row.reserve(std::size_t(columns)); }
    // Binds every value straight into a prepared insert instead of building a row.
    explicit LocalRowWriter(BoundInsert& target) : m_bound(&target) {}

    LocalRowWriter& set(QStringView column, qint64 value);
    LocalRowWriter& set(QStringView column, int value) { return set(column, qint64(value)); }
    LocalRowWriter& set(QStringView column, bool value);  // 1 or 0
    LocalRowWriter& set(QStringView column, const QString& value);
    LocalRowWriter& set(QStringView column, const std::optional<qint64>& value);
    LocalRowWriter& set(QStringView column, const std::optional<QString>& value);
    LocalRowWriter& set(QStringView column, const std::optional<bool>& value);
    LocalRowWriter& set(QStringView column, double value);
    LocalRowWriter& set(QStringView column, const std::optional<double>& value);
    LocalRowWriter& set(QStringView column, const Timestamp& value);                 // DateTimeConverter
    LocalRowWriter& set(QStringView column, const std::optional<Timestamp>& value);  // DateTimeConverterNullable
    LocalRowWriter& set(QStringView column, const QStringList& value);               // JsonStringListConverter
    LocalRowWriter& set(QStringView column, const char* value) = delete;             // would bind to bool

    // The row built (empty for a writer that binds).
    SqlRow take() { return std::move(m_row); }

private:
    SqlRow m_row;
    BoundInsert* m_bound = nullptr;
};

// Reads a local row. The plain readers are for NOT NULL columns: NULL or a value of another kind
// fails with TypeError; the opt readers give none for NULL. Booleans are true for any integer but 0.
class LocalRowReader {
public:
    // `table` names the row in error messages.
    LocalRowReader(const SqlRow& row, QStringView table) : m_row(row), m_table(table) {}

    qint64 integer(QStringView column) const;
    std::optional<qint64> optInteger(QStringView column) const;
    QString text(QStringView column) const;
    std::optional<QString> optText(QStringView column) const;
    bool boolean(QStringView column) const;
    Timestamp dateTime(QStringView column) const;                    // DateTimeConverter
    std::optional<Timestamp> optDateTime(QStringView column) const;  // DateTimeConverterNullable
    QStringList textList(QStringView column) const;                  // JsonStringListConverter

private:
    [[noreturn]] void fail(QStringView column, const QVariant& value, const char* expected) const;

    const SqlRow& m_row;
    QStringView m_table;
};

}  // namespace halvex::db
