#pragma once

#include "data/entities/db/base_entity.h"

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// The answer of a REST request: the rows (an array, an object for single(), null for none) and the
// exact count when asked for.
struct QueryResult {
    int status = 0;
    Json data;
    std::optional<qint64> count;
};

// A REST request in PostgREST's syntax, built by chaining:
//   client.from("patient").select("id,email_hash").eq("office_id", 3).in("email_hash", hashes).execute()
//   client.from("appointment").update({{"prescription_id", nullptr}}).eq("prescription_id", 7).execute()
//   client.from("office_device").upsert(row, "device_key,office_id").select().single().execute()
// Writes return their rows only after select() (Prefer: return=representation). Values are sent as
// PostgREST texts, percent-encoded. execute() throws BackendException.
class QueryBuilder {
public:
    QueryBuilder(BackendClient* client, QString table) : m_client(client), m_table(std::move(table)) {}

    QueryBuilder& select(const QString& columns = QStringLiteral("*"));

    QueryBuilder& eq(const QString& column, const Json& value) { return filter(column, u"eq"_qs, value); }
    QueryBuilder& neq(const QString& column, const Json& value) { return filter(column, u"neq"_qs, value); }
    QueryBuilder& gt(const QString& column, const Json& value) { return filter(column, u"gt"_qs, value); }
    QueryBuilder& gte(const QString& column, const Json& value) { return filter(column, u"gte"_qs, value); }
    QueryBuilder& lt(const QString& column, const Json& value) { return filter(column, u"lt"_qs, value); }
    QueryBuilder& lte(const QString& column, const Json& value) { return filter(column, u"lte"_qs, value); }
    QueryBuilder& like(const QString& column, const QString& pattern) { return filter(column, u"like"_qs, pattern.toStdString()); }
    QueryBuilder& ilike(const QString& column, const QString& pattern) { return filter(column, u"ilike"_qs, pattern.toStdString()); }
    // IS NULL / TRUE / FALSE: value null or a boolean.
    QueryBuilder& is(const QString& column, const Json& value) { return filter(column, u"is"_qs, value); }
    // IN (...): the elements of a JSON array.
    QueryBuilder& in(const QString& column, const Json& values);
    // NOT <operator>: not_("status", "eq", "planned").
    QueryBuilder& not_(const QString& column, const QString& op, const Json& value);
    QueryBuilder& filter(const QString& column, const QString& op, const Json& value);

    QueryBuilder& order(const QString& column, bool ascending = true, std::optional<bool> nullsFirst = std::nullopt);
    QueryBuilder& limit(qint64 n);
    QueryBuilder& offset(qint64 n);
    // Rows from..to inclusive, zero-based (Range header).
    QueryBuilder& range(qint64 from, qint64 to);
    // Asks for the exact number of matching rows; with head() no rows are sent.
    QueryBuilder& count();
    QueryBuilder& head();
    // Exactly one row as an object (406 PGRST116 otherwise).
    QueryBuilder& single();
    // At most one row: an object or null; more than one fails like single().
    QueryBuilder& maybeSingle();

    // An array of rows names the union of its keys (columns=); a key missing in a row then takes the
    // column default (Prefer: missing=default), or null with defaultToNull.
    QueryBuilder& insert(const Json& rowOrRows, bool defaultToNull = false);
    QueryBuilder& update(const Json& fields);
    // Insert, or update the sent columns of the row that conflicts on onConflict (comma-separated
    // columns; the primary key when empty). ignoreDuplicates leaves conflicting rows unchanged.
    QueryBuilder& upsert(const Json& rowOrRows, const QString& onConflict = {}, bool ignoreDuplicates = false,
                         bool defaultToNull = false);
    QueryBuilder& remove();

    QueryBuilder& header(const QByteArray& name, const QByteArray& value);
    // Another served schema (stand-in administration).
    QueryBuilder& schema(const QString& name);

    QCoro::Task<QueryResult> execute() const { return run(m_client, *this); }
    // The rows of execute() (data).
    QCoro::Task<Json> rows() const;

    // PostgREST's text form of a filter value; in-list elements are quoted when needed.
    static QString valueText(const Json& value);
    static QString listText(const Json& values);
    QByteArray encodedQuery() const;

private:
    static QCoro::Task<QueryResult> run(BackendClient* client, QueryBuilder builder);
    static QCoro::Task<Json> runRows(BackendClient* client, QueryBuilder builder);

    BackendClient* m_client;
    QString m_table;
    QByteArray m_method = "GET";
    std::optional<QString> m_select;
    QList<QPair<QString, QString>> m_params;
    QList<QString> m_order;
    std::optional<qint64> m_limit;
    std::optional<qint64> m_offset;
    std::optional<QPair<qint64, qint64>> m_range;
    bool m_count = false;
    bool m_head = false;
    enum class Shape { Rows, Single, MaybeSingle } m_shape = Shape::Rows;
    std::optional<Json> m_body;
    QString m_columns;
    bool m_missingDefault = false;
    QString m_onConflict;
    QString m_resolution;
    QList<QPair<QByteArray, QByteArray>> m_headers;
    QString m_schema;
};

}  // namespace halvex
