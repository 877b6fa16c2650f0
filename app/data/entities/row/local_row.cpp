/*
 * Carries values between the program's types and SQLite rows. LocalRowWriter either collects them
 * in a SqlRow or, when given a BoundInsert, binds each one directly into a prepared statement.
 * BoundInsert must first see a whole row through insertRow(), which fixes the columns; after that
 * each row is beginRow(), the set() calls and finishRow(), which share the position m_next and the
 * flag m_mismatch. LocalRowReader goes the other way and checks the kind of a value before
 * converting it.
 */
#include "data/entities/row/local_row.h"

#include "core/errors.h"
#include "data/database/converters.h"

#include <sqlite3.h>

namespace halvex::db {

// ---- BoundInsert

namespace {

// UTF-16 to UTF-8 into a buffer that keeps its capacity from row to row.
void encodeUtf8(QStringView text, std::string& out) {
    const char16_t* p = text.utf16();
    const qsizetype n = text.size();
    // Three bytes for each UTF-16 unit is the upper bound: one unit needs at most three, and a
    // surrogate pair needs four for its two units. The writes through d below rely on this, as
    // they check no limit.
    out.resize(std::size_t(n) * 3);
    char* d = out.data();
    for (qsizetype i = 0; i < n; ++i) {
        const char32_t c = p[i];
        if (c < 0x80) {
            *d++ = char(c);
        } else if (c < 0x800) {
            *d++ = char(0xC0 | (c >> 6));
            *d++ = char(0x80 | (c & 0x3F));
        } else if (c >= 0xD800 && c < 0xDC00 && i + 1 < n && p[i + 1] >= 0xDC00 && p[i + 1] < 0xE000) {
            // Joins both halves and steps over the second. For D83D DE00: 0x10000 + (0x3D << 10) +
            // 0x200 = 0x1F600, written as four bytes.
            const char32_t u = 0x10000 + ((c - 0xD800) << 10) + (char32_t(p[++i]) - 0xDC00);
            *d++ = char(0xF0 | (u >> 18));
            *d++ = char(0x80 | ((u >> 12) & 0x3F));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        } else {
            // Half a pair has no UTF-8 form, so the replacement character takes its place; at
            // three bytes it still fits the buffer.
            const char32_t u = (c >= 0xD800 && c < 0xE000) ? 0xFFFD : c;  // a lone surrogate
            *d++ = char(0xE0 | (u >> 12));
            *d++ = char(0x80 | ((u >> 6) & 0x3F));
            *d++ = char(0x80 | (u & 0x3F));
        }
    }
    out.resize(std::size_t(d - out.data()));
}

// For calls that succeed with SQLITE_OK only. sqlite3_step() reports success with other codes, so
// finishRow() tests its result itself.
void check(SqliteConnection& c, int rc) {
    if (rc != SQLITE_OK) throw SqliteError(rc, QString::fromUtf8(sqlite3_errmsg(c.handle())));
}

}  // namespace

void BoundInsert::insertRow(const SqlRow& row) {
    // Only the first row prepares the statement and fixes m_columns; later rows must match them in
    // finishRow(), or come through here again.
    if (!m_statement) {
        m_columns.clear();
        for (const auto& [name, value] : row.columns()) m_columns.push_back(name);
        m_texts.assign(m_columns.size(), std::string());
        m_statement = &m_connection.insertStatement(m_table, m_columns);
    }
    // The first row is also inserted this way; the statement prepared above serves the rows that
    // are bound afterwards.
    m_connection.insertOrReplace(m_table, row);
}

// Has to run before each bound row: otherwise slot() would go on from the end of the previous one
// and a mismatch would stick.
void BoundInsert::beginRow() {
    m_next = 0;
    m_mismatch = false;
}

bool BoundInsert::finishRow() {
    sqlite3_stmt* st = m_statement->handle();
    // A row that set too few columns must not run: SQLite keeps bindings across a reset, so the
    // unset parameters would still hold values of the row before.
    if (m_mismatch || m_next != m_columns.size()) {
        sqlite3_clear_bindings(st);
        return false;
    }
    const int rc = sqlite3_step(st);
    // Reset at once, on failure too, because SQLite refuses new bindings on a statement that has
    // been stepped and not reset.
    sqlite3_reset(st);
    if (rc != SQLITE_DONE && rc != SQLITE_ROW)
        throw SqliteError(rc, QString::fromUtf8(sqlite3_errmsg(m_connection.handle())));
    return true;
}

// Writers that set columns in the prepared order need one comparison per value. With the columns
// id, flag, at: id gives 1, flag gives 2, and id again gives 1 without moving m_next. Setting at
// before flag gives 0 and marks the row as mismatched.
int BoundInsert::slot(QStringView column) {
    if (m_next < m_columns.size() && m_columns[m_next] == column) return int(++m_next);
    // A column set again: the later value replaces the earlier one.
    for (std::size_t i = m_next; i-- > 0;)
        if (m_columns[i] == column) return int(i + 1);
    m_mismatch = true;
    return 0;
}

void BoundInsert::bindNull(QStringView column) {
    if (const int i = slot(column)) check(m_connection, sqlite3_bind_null(m_statement->handle(), i));
}

void BoundInsert::bindInteger(QStringView column, qint64 value) {
    if (const int i = slot(column)) check(m_connection, sqlite3_bind_int64(m_statement->handle(), i, value));
}

void BoundInsert::bindReal(QStringView column, double value) {
    if (const int i = slot(column)) check(m_connection, sqlite3_bind_double(m_statement->handle(), i, value));
}

void BoundInsert::bindText(QStringView column, QStringView value) {
    const int i = slot(column);
    if (!i) return;
    // SQLITE_STATIC makes SQLite keep the pointer instead of copying, so the bytes must stay
    // unchanged until finishRow() has stepped. That is why each column has its own buffer; one
    // shared buffer would overwrite the texts bound earlier in the row.
    std::string& buffer = m_texts[std::size_t(i - 1)];
    encodeUtf8(value, buffer);
    check(m_connection, sqlite3_bind_text(m_statement->handle(), i, buffer.data(), int(buffer.size()), SQLITE_STATIC));
}

// ---- LocalRowWriter

LocalRowWriter& LocalRowWriter::set(QStringView column, qint64 value) {
    if (m_bound)
        m_bound->bindInteger(column, value);
    else
        m_row.set(column.toString(), QVariant::fromValue(value));
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, bool value) { return set(column, qint64(value ? 1 : 0)); }
LocalRowWriter& LocalRowWriter::set(QStringView column, const QString& value) {
    if (m_bound)
        m_bound->bindText(column, value);
    else
        m_row.set(column.toString(), value);
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<qint64>& value) {
    if (!value) {
        if (m_bound)
            m_bound->bindNull(column);
        else
            m_row.set(column.toString(), QVariant());
        return *this;
    }
    return set(column, *value);
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<QString>& value) {
    if (!value) {
        if (m_bound)
            m_bound->bindNull(column);
        else
            m_row.set(column.toString(), QVariant());
        return *this;
    }
    return set(column, *value);
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<bool>& value) {
    // The typed empty optional selects the overload that writes NULL; a bare std::nullopt would be
    // ambiguous between the optional overloads.
    if (!value) return set(column, std::optional<qint64>());
    return set(column, qint64(*value ? 1 : 0));
}
LocalRowWriter& LocalRowWriter::set(QStringView column, double value) {
    if (m_bound)
        m_bound->bindReal(column, value);
    else
        m_row.set(column.toString(), value);
    return *this;
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<double>& value) {
    if (!value) return set(column, std::optional<qint64>());
    return set(column, *value);
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const Timestamp& value) {
    return set(column, DateTimeConverter::encode(value));
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const std::optional<Timestamp>& value) {
    if (!value) return set(column, std::optional<qint64>());
    return set(column, DateTimeConverter::encode(*value));
}
LocalRowWriter& LocalRowWriter::set(QStringView column, const QStringList& value) {
    return set(column, JsonStringListConverter::encode(value));
}

// Builds messages such as "patient.two: expected a text, got qlonglong", with Qt's name of the
// type found.
void LocalRowReader::fail(QStringView column, const QVariant& value, const char* expected) const {
    const QString got = value.isNull() ? u"NULL"_qs : QString::fromLatin1(value.typeName());
    throw TypeError(m_table.toString() + u'.' + column.toString() + u": expected "_qs + QString::fromLatin1(expected) +
                    u", got "_qs + got);
}

qint64 LocalRowReader::integer(QStringView column) const {
    const QVariant v = m_row.value(column);
    // Without this check toLongLong() would quietly turn the text "12" into 12 and "abc" into 0.
    if (v.typeId() != QMetaType::LongLong) fail(column, v, "an integer");
    return v.toLongLong();
}

std::optional<qint64> LocalRowReader::optInteger(QStringView column) const {
    const QVariant v = m_row.value(column);
    // NULL has to be sorted out before the kind is checked, since an empty QVariant is no LongLong
    // and would throw.
    if (v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::LongLong) fail(column, v, "an integer");
    return v.toLongLong();
}

QString LocalRowReader::text(QStringView column) const {
    const QVariant v = m_row.value(column);
    // toString() would also accept an integer and give its digits, hiding a column of the wrong
    // kind.
    if (v.typeId() != QMetaType::QString) fail(column, v, "a text");
    return v.toString();
}

std::optional<QString> LocalRowReader::optText(QStringView column) const {
    const QVariant v = m_row.value(column);
    if (v.isNull()) return std::nullopt;
    if (v.typeId() != QMetaType::QString) fail(column, v, "a text");
    return v.toString();
}

// Inherits the failures of integer(): NULL throws instead of reading as false.
bool LocalRowReader::boolean(QStringView column) const { return integer(column) != 0; }

Timestamp LocalRowReader::dateTime(QStringView column) const { return DateTimeConverter::decode(integer(column)); }

std::optional<Timestamp> LocalRowReader::optDateTime(QStringView column) const {
    const auto ms = optInteger(column);
    if (!ms) return std::nullopt;
    return DateTimeConverter::decode(*ms);
}

QStringList LocalRowReader::textList(QStringView column) const { return JsonStringListConverter::decode(text(column)); }

}  // namespace halvex::db
