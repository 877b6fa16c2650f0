/*
 * Puts C++ types and exceptions over the SQLite C API. A statement is prepared, bound from index
 * 1, stepped until step() returns false, and read with row() while it returns true. query() and
 * execute() finalise their statement on return, whereas one from cached() stays with the
 * connection and has to be reset between uses. insertOrReplace() also keeps a pointer to its last
 * cached statement, which spares a batch building the SQL text. A failed open, prepare, bind or
 * step is thrown as SqliteError.
 */
#include "data/database/sqlite_connection.h"

#include <sqlite3.h>

#include <QRegularExpression>

namespace halvex::db {

SqliteError::SqliteError(int code, const QString& message) : std::runtime_error(message.toStdString()), m_code(code) {}

namespace {
// Reads the message of the connection's latest call, so it has to run before another SQLite call
// replaces it. Without a connection the general text for the code is used.
[[noreturn]] void fail(sqlite3* db, int rc) {
    const char* msg = db ? sqlite3_errmsg(db) : sqlite3_errstr(rc);
    throw SqliteError(rc, QString::fromUtf8(msg ? msg : sqlite3_errstr(rc)));
}
}  // namespace

// ---- SqlRow

void SqlRow::set(const QString& name, SqlValue v) {
    // Writers set columns in order, so a repeat is almost always the last one; search from the back.
    for (auto it = m_cols.rbegin(); it != m_cols.rend(); ++it)
        if (it->first.size() == name.size() && it->first == name) {
            // The column keeps its first position and takes the later value. A join that yields id
            // as 1 and then as 7 gives one id column with 7, so a row can be shorter than
            // columnCount().
            it->second = std::move(v);
            return;
        }
    m_cols.emplace_back(name, std::move(v));
}

// Absent and NULL both come back as a null QVariant; contains() tells them apart. Names are
// compared with their case.
SqlValue SqlRow::value(QStringView name) const {
    for (const auto& [n, v] : m_cols)
        if (n == name) return v;
    return {};
}

bool SqlRow::contains(QStringView name) const {
    for (const auto& [n, v] : m_cols)
        if (n == name) return true;
    return false;
}

// The fallback covers only NULL and absent: text that is no number converts to 0.
qint64 SqlRow::integer(QStringView name, qint64 fallback) const {
    const auto v = value(name);
    return v.isNull() ? fallback : v.toLongLong();
}
std::optional<qint64> SqlRow::optInteger(QStringView name) const {
    const auto v = value(name);
    if (v.isNull()) return std::nullopt;
    return v.toLongLong();
}
double SqlRow::real(QStringView name, double fallback) const {
    const auto v = value(name);
    return v.isNull() ? fallback : v.toDouble();
}
std::optional<double> SqlRow::optReal(QStringView name) const {
    const auto v = value(name);
    if (v.isNull()) return std::nullopt;
    return v.toDouble();
}
QString SqlRow::text(QStringView name, const QString& fallback) const {
    const auto v = value(name);
    return v.isNull() ? fallback : v.toString();
}
std::optional<QString> SqlRow::optText(QStringView name) const {
    const auto v = value(name);
    if (v.isNull()) return std::nullopt;
    return v.toString();
}
std::optional<bool> SqlRow::optBoolean(QStringView name) const {
    const auto v = value(name);
    if (v.isNull()) return std::nullopt;
    return v.toLongLong() != 0;
}

// ---- Statement

Statement::Statement(sqlite3* db, const QString& sql) : m_db(db) {
    const QByteArray utf8 = sql.toUtf8();
    // The null last argument drops the tail, so only the first statement of the text is compiled.
    // On an error m_stmt stays null, so nothing leaks although the destructor won't run.
    const int rc = sqlite3_prepare_v2(db, utf8.constData(), int(utf8.size()), &m_stmt, nullptr);
    if (rc != SQLITE_OK) fail(db, rc);
    const int n = sqlite3_column_count(m_stmt);
    m_names.reserve(n);
    for (int i = 0; i < n; ++i) m_names.push_back(QString::fromUtf8(sqlite3_column_name(m_stmt, i)));
}

Statement::~Statement() { sqlite3_finalize(m_stmt); }

void Statement::bind(int index, const SqlValue& v) {
    int rc;
    if (v.isNull()) {
        rc = sqlite3_bind_null(m_stmt, index);
    } else {
        switch (v.typeId()) {
            case QMetaType::Bool:
                rc = sqlite3_bind_int64(m_stmt, index, v.toBool() ? 1 : 0);
                break;
            case QMetaType::Int:
            case QMetaType::UInt:
            case QMetaType::LongLong:
            case QMetaType::ULongLong:
            case QMetaType::Long:
            case QMetaType::ULong:
                rc = sqlite3_bind_int64(m_stmt, index, v.toLongLong());
                break;
            case QMetaType::Double:
            case QMetaType::Float:
                rc = sqlite3_bind_double(m_stmt, index, v.toDouble());
                break;
            case QMetaType::QByteArray: {
                const QByteArray b = v.toByteArray();
                // SQLITE_TRANSIENT makes SQLite copy the bytes now; b is gone by the time the
                // statement is stepped.
                rc = sqlite3_bind_blob64(m_stmt, index, b.constData(), sqlite3_uint64(b.size()), SQLITE_TRANSIENT);
                break;
            }
            default: {
                const QByteArray s = v.toString().toUtf8();
                rc = sqlite3_bind_text(m_stmt, index, s.constData(), int(s.size()), SQLITE_TRANSIENT);
                break;
            }
        }
    }
    if (rc != SQLITE_OK) fail(m_db, rc);
}

void Statement::bindAll(const SqlParams& params) {
    // SQLite counts parameters from 1, so params[0] fills ?1.
    for (std::size_t i = 0; i < params.size(); ++i) bind(int(i + 1), params[i]);
}

bool Statement::step() {
    const int rc = sqlite3_step(m_stmt);
    if (rc == SQLITE_ROW) return true;
    if (rc == SQLITE_DONE) return false;
    // Ends the failed run so that the statement can be used again. The reset reports the step's
    // error once more, so fail() still finds its message.
    sqlite3_reset(m_stmt);
    fail(m_db, rc);
}

void Statement::reset() {
    // The result is ignored because it only repeats the last step's error. Clearing sets the
    // bindings to NULL, so the next use can't inherit a value it didn't bind.
    sqlite3_reset(m_stmt);
    sqlite3_clear_bindings(m_stmt);
}

int Statement::columnCount() const { return int(m_names.size()); }

SqlRow Statement::row() const {
    SqlRow r;
    r.reserve(m_names.size());
    for (int i = 0; i < int(m_names.size()); ++i) {
        SqlValue v;
        // The type is that of the value in this row, not of the column's declaration, so one
        // column can give an integer in one row and text in the next.
        switch (sqlite3_column_type(m_stmt, i)) {
            case SQLITE_INTEGER:
                v = QVariant::fromValue<qint64>(sqlite3_column_int64(m_stmt, i));
                break;
            case SQLITE_FLOAT:
                v = sqlite3_column_double(m_stmt, i);
                break;
            case SQLITE_TEXT:
                // Copies the text, since SQLite's buffer lasts only until the next step or reset.
                // The length comes in bytes: 10 bytes are 5 UTF-16 units.
                v = QString(reinterpret_cast<const QChar*>(sqlite3_column_text16(m_stmt, i)),
                            sqlite3_column_bytes16(m_stmt, i) / 2);
                break;
            case SQLITE_BLOB:
                v = QByteArray(static_cast<const char*>(sqlite3_column_blob(m_stmt, i)),
                               sqlite3_column_bytes(m_stmt, i));
                break;
            default:
                break;
        }
        r.set(m_names[i], std::move(v));
    }
    return r;
}

// ---- SqliteConnection

SqliteConnection::SqliteConnection(const QString& path) : m_path(path) {
    // NOMUTEX turns off SQLite's own locking for this connection, so two threads must not use it
    // at once. CREATE makes a missing file but not a missing folder.
    const int rc = sqlite3_open_v2(path.toUtf8().constData(), &m_db,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    if (rc != SQLITE_OK) {
        // The message belongs to the handle, so it is copied before the close. The close is needed
        // here because the destructor does not run after a throwing constructor.
        const QString msg = m_db ? QString::fromUtf8(sqlite3_errmsg(m_db)) : QString::fromUtf8(sqlite3_errstr(rc));
        sqlite3_close_v2(m_db);
        m_db = nullptr;
        throw SqliteError(rc, msg);
    }
    // Errors then carry primary codes: a broken unique key gives 19 (SQLITE_CONSTRAINT), not 2067.
    sqlite3_extended_result_codes(m_db, 0);
}

SqliteConnection::~SqliteConnection() {
    // Finalises the cached statements while the connection is still open; the member itself would
    // be destroyed only after this body.
    m_cache.clear();
    if (m_db) sqlite3_close_v2(m_db);
}

void SqliteConnection::exec(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(m_db, sql.toUtf8().constData(), nullptr, nullptr, &err);
    if (rc != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(m_db));
        sqlite3_free(err);
        throw SqliteError(rc, msg);
    }
}

std::vector<SqlRow> SqliteConnection::query(const QString& sql, const SqlParams& params) {
    Statement st(m_db, sql);
    st.bindAll(params);
    std::vector<SqlRow> rows;
    while (st.step()) rows.push_back(st.row());
    return rows;
}

int SqliteConnection::execute(const QString& sql, const SqlParams& params) {
    Statement st(m_db, sql);
    st.bindAll(params);
    while (st.step()) {
    }
    // Counts the latest finished INSERT, UPDATE or DELETE; a statement of another kind leaves the
    // earlier number standing.
    return sqlite3_changes(m_db);
}

Statement& SqliteConnection::cached(const QString& sql) {
    auto it = m_cache.find(sql);
    // The exact SQL text is the key, and entries stay until the connection is destroyed, so the
    // returned reference lives that long.
    if (it == m_cache.end()) it = m_cache.emplace(sql, std::make_unique<Statement>(m_db, sql)).first;
    return *it->second;
}

Statement& SqliteConnection::insertStatement(const QString& table, const std::vector<QString>& columns) {
    QString sql;
    sql.reserve(64 + int(columns.size()) * 24);
    sql += QStringLiteral("INSERT OR REPLACE INTO ") + quoteIdent(table) + QStringLiteral(" (");
    QString values;
    values.reserve(int(columns.size()) * 4);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i) {
            sql += u',';
            values += u',';
        }
        sql += quoteIdent(columns[i]);
        values += u'?' + QString::number(i + 1);
    }
    // For table rooms with id and name: INSERT OR REPLACE INTO `rooms` (`id`,`name`) VALUES
    // (?1,?2).
    sql += QStringLiteral(") VALUES (") + values + u')';
    return cached(sql);
}

qint64 SqliteConnection::insertOrReplace(const QString& table, const SqlRow& row) {
    const auto& cols = row.columns();
    bool same = m_lastInsert && table == m_lastInsertTable && cols.size() == m_lastInsertColumns.size();
    // Order counts as well as names, because values are bound by position: a row of id, name after
    // one of name, id gets another statement.
    for (std::size_t i = 0; same && i < cols.size(); ++i) same = cols[i].first == m_lastInsertColumns[i];
    if (!same) {
        m_lastInsertColumns.clear();
        m_lastInsertColumns.reserve(cols.size());
        for (const auto& c : cols) m_lastInsertColumns.push_back(c.first);
        m_lastInsert = &insertStatement(table, m_lastInsertColumns);
        m_lastInsertTable = table;
    }
    Statement& st = *m_lastInsert;
    try {
        int i = 0;
        for (const auto& [name, v] : cols) st.bind(++i, v);
        while (st.step()) {
        }
    } catch (...) {
        // Later calls share this statement, so it is reset on the error path too.
        st.reset();
        throw;
    }
    st.reset();
    return sqlite3_last_insert_rowid(m_db);
}

bool SqliteConnection::inTransaction() const { return sqlite3_get_autocommit(m_db) == 0; }
int SqliteConnection::changes() const { return sqlite3_changes(m_db); }
qint64 SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(m_db); }

int SqliteConnection::userVersion() {
    try {
        const auto rows = query(QStringLiteral("PRAGMA user_version"));
        if (rows.empty() || rows.front().columns().empty()) return 0;
        return int(rows.front().columns().front().second.toLongLong());
    } catch (const SqliteError&) {
        throw;
    }
}

// ---- helpers

QString writtenTable(QStringView sql) {
    // Leading blanks and a WITH clause are skipped, then one of four groups takes the name by its
    // quoting. UPDATE OR IGNORE "rooms" SET fills group 2, delete from rooms fills group 4; both
    // give rooms.
    static const QRegularExpression re(
        QStringLiteral(
            R"re(^\s*(?:WITH\b.*?\)\s*)?(?:(?:INSERT|REPLACE)(?:\s+OR\s+\w+)?\s+INTO|UPDATE(?:\s+OR\s+\w+)?|DELETE\s+FROM)\s+(?:`([^`]+)`|"([^"]+)"|\[([^\]]+)\]|([A-Za-z_][A-Za-z0-9_]*)))re"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::DotMatchesEverythingOption);
    const auto m = re.match(sql.toString());
    if (!m.hasMatch()) return {};
    for (int i = 1; i <= 4; ++i)
        if (m.capturedLength(i) > 0) return m.captured(i);
    return {};
}

QString quoteIdent(QStringView name) {
    QString n = name.toString();
    // A backtick inside the name is doubled so that it doesn't end the quoting: a`b becomes
    // `a``b`.
    n.replace(u'`', u"``"_qs);
    return u'`' + n + u'`';
}

}  // namespace halvex::db
