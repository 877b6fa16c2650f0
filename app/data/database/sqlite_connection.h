#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <memory>
#include <stdexcept>
#include <unordered_map>
#include <utility>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace halvex::db {

// An SQLite failure: the result code and the library's message.
class SqliteError : public std::runtime_error {
public:
    SqliteError(int code, const QString& message);
    int code() const { return m_code; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_code;
};

// A column value: null QVariant for NULL, qint64, double, QString or QByteArray (blob).
using SqlValue = QVariant;

// One row: column names with their values, in column order.
class SqlRow {
public:
    SqlRow() = default;
    void reserve(std::size_t n) { m_cols.reserve(n); }
    // Sets a column; a row writer sets each column once (a repeated name replaces the earlier value).
    void set(const QString& name, SqlValue value);
    SqlValue value(QStringView name) const;
    bool contains(QStringView name) const;
    bool isNull(QStringView name) const { return value(name).isNull(); }
    const std::vector<std::pair<QString, SqlValue>>& columns() const { return m_cols; }
    std::size_t size() const { return m_cols.size(); }

    // Typed reads; NULL or absent gives the fallback.
    qint64 integer(QStringView name, qint64 fallback = 0) const;
    std::optional<qint64> optInteger(QStringView name) const;
    double real(QStringView name, double fallback = 0) const;
    std::optional<double> optReal(QStringView name) const;
    QString text(QStringView name, const QString& fallback = {}) const;
    std::optional<QString> optText(QStringView name) const;
    bool boolean(QStringView name) const { return integer(name) != 0; }
    std::optional<bool> optBoolean(QStringView name) const;

private:
    std::vector<std::pair<QString, SqlValue>> m_cols;
};

using SqlParams = std::vector<SqlValue>;

// Parameters from values. Use it instead of a braced list inside coroutines (GCC 12 mishandles
// initializer lists in coroutine frames).
template <typename... A>
SqlParams sqlArgs(A&&... values) {
    SqlParams p;
    p.reserve(sizeof...(values));
    (p.push_back(QVariant::fromValue(std::forward<A>(values))), ...);
    return p;
}

// A prepared statement, reset and cleared after each use.
class Statement {
public:
    Statement(sqlite3* db, const QString& sql);
    ~Statement();
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;

    void bind(int index, const SqlValue& value);  // 1-based
    void bindAll(const SqlParams& params);
    bool step();  // true while a row is available
    void reset();
    SqlRow row() const;
    int columnCount() const;
    sqlite3_stmt* handle() const { return m_stmt; }

private:
    sqlite3* m_db;
    sqlite3_stmt* m_stmt = nullptr;
    std::vector<QString> m_names;
};

// One SQLite connection. Not thread-safe: the database worker is its only user.
class SqliteConnection {
public:
    // Opens (creating when missing) the file read-write.
    explicit SqliteConnection(const QString& path);
    ~SqliteConnection();
    SqliteConnection(const SqliteConnection&) = delete;
    SqliteConnection& operator=(const SqliteConnection&) = delete;

    const QString& path() const { return m_path; }
    sqlite3* handle() const { return m_db; }

    // Runs one or more statements without parameters; result rows are read and dropped.
    void exec(const QString& sql);
    // Runs a query with positional parameters ?1, ?2, … and returns its rows.
    std::vector<SqlRow> query(const QString& sql, const SqlParams& params = {});
    // Runs a statement and returns the number of rows it changed.
    int execute(const QString& sql, const SqlParams& params = {});
    // INSERT OR REPLACE of a row into a table; returns the row id.
    qint64 insertOrReplace(const QString& table, const SqlRow& row);
    // The same statement reused while the column names stay the same (batches).
    Statement& cached(const QString& sql);
    // The cached INSERT OR REPLACE of these columns into a table, with parameters ?1..?n in order.
    Statement& insertStatement(const QString& table, const std::vector<QString>& columns);

    bool inTransaction() const;
    int changes() const;
    qint64 lastInsertRowId() const;
    int userVersion();

private:
    QString m_path;
    sqlite3* m_db = nullptr;
    std::unordered_map<QString, std::unique_ptr<Statement>> m_cache;
    // The last INSERT statement and the column names it was built for (batches reuse it).
    QString m_lastInsertTable;
    std::vector<QString> m_lastInsertColumns;
    Statement* m_lastInsert = nullptr;
};

// Runs a function in a transaction: commits on return, rolls back when it throws.
// Joins a transaction that is already open on the connection.
template <typename F>
auto inTransaction(SqliteConnection& c, F&& f, const char* begin = "BEGIN") -> decltype(f()) {
    if (c.inTransaction()) return f();
    c.exec(QString::fromLatin1(begin));
    try {
        if constexpr (std::is_void_v<decltype(f())>) {
            f();
            c.exec(QStringLiteral("COMMIT"));
        } else {
            auto r = f();
            c.exec(QStringLiteral("COMMIT"));
            return r;
        }
    } catch (...) {
        try {
            c.exec(QStringLiteral("ROLLBACK"));
        } catch (...) {
        }
        throw;
    }
}

// The table that a write statement (INSERT, REPLACE, UPDATE, DELETE) changes, in the case written,
// or an empty text for a statement that changes no table.
QString writtenTable(QStringView sql);

// Quotes an identifier in backticks.
QString quoteIdent(QStringView name);

}  // namespace halvex::db
