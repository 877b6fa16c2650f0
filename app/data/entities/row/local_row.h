#pragma once

#include "core/timestamp.h"
#include "data/database/sqlite_connection.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace halvex::db {

// Builds a local row column by column in the order written: integers and texts as they are,
// booleans as 1 and 0, date-times as milliseconds through the date-time converters, lists of texts
// as JSON array text. Absent values are written as NULL.
class LocalRowWriter {
public:
    explicit LocalRowWriter(int columns = 0) { m_row.reserve(std::size_t(columns)); }

    LocalRowWriter& set(QStringView column, qint64 value);
    LocalRowWriter& set(QStringView column, int value) { return set(column, qint64(value)); }
    LocalRowWriter& set(QStringView column, bool value);  // 1 or 0
    LocalRowWriter& set(QStringView column, const QString& value);
    LocalRowWriter& set(QStringView column, const std::optional<qint64>& value);
    LocalRowWriter& set(QStringView column, const std::optional<QString>& value);
    LocalRowWriter& set(QStringView column, const std::optional<bool>& value);
    LocalRowWriter& set(QStringView column, const Timestamp& value);                 // DateTimeConverter
    LocalRowWriter& set(QStringView column, const std::optional<Timestamp>& value);  // DateTimeConverterNullable
    LocalRowWriter& set(QStringView column, const QStringList& value);               // JsonStringListConverter
    LocalRowWriter& set(QStringView column, const char* value) = delete;             // would bind to bool

    SqlRow take() { return std::move(m_row); }

private:
    SqlRow m_row;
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
