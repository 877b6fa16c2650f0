/*
 * Collects a table request through chained calls and translates it into a PostgREST request and
 * its answer into a QueryResult. The setters just record state and return the builder;
 * encodedQuery() turns that state into the query string, and run() adds the headers, sends the
 * request and decodes the reply. The method is set by insert, update, remove and head, so the last
 * of these calls decides it. Failures leave run() as BackendException.
 */
#include "data/services/backend/query_builder.h"

#include "core/safe_json.h"

#include "data/services/backend/backend_client.h"

#include <QUrl>

namespace halvex {

// Strings are used without quotes and other values in their JSON form, so 5 gives 5 and true gives
// true. The string "null" and a JSON null produce the same text.
QString QueryBuilder::valueText(const Json& value) {
    if (value.is_string()) return QString::fromStdString(value.get<std::string>());
    if (value.is_null()) return u"null"_qs;
    return QString::fromStdString(value.dump());
}

// Builds the list for the in operator: "a", "b,c" and an empty string become (a,"b,c",""). An
// empty array gives ().
QString QueryBuilder::listText(const Json& values) {
    QString out = u"("_qs;
    bool first = true;
    for (const auto& v : values) {
        if (!first) out += u',';
        first = false;
        QString t = valueText(v);
        static const QString reserved = u",()\":\\ "_qs;
        // An empty string needs quotes, or it would vanish between the commas.
        bool quote = t.isEmpty();
        for (QChar c : t)
            if (reserved.contains(c)) quote = true;
        if (quote) {
            // Backslashes go first; otherwise those added for the quotes would be doubled as well.
            t.replace(u'\\', u"\\\\"_qs);
            t.replace(u'"', u"\\\""_qs);
            t = u'"' + t + u'"';
        }
        out += t;
    }
    return out + u')';
}

QueryBuilder& QueryBuilder::select(const QString& columns) {
    m_select = columns;
    return *this;
}

// Filters are appended, not keyed by column, so a lower and an upper bound on one column both
// reach the server.
QueryBuilder& QueryBuilder::filter(const QString& column, const QString& op, const Json& value) {
    m_params.append({column, op + u'.' + (op == u"in" ? listText(value) : valueText(value))});
    return *this;
}

QueryBuilder& QueryBuilder::in(const QString& column, const Json& values) { return filter(column, u"in"_qs, values); }

QueryBuilder& QueryBuilder::not_(const QString& column, const QString& op, const Json& value) {
    return filter(column, u"not."_qs + op, value);
}

// Repeated calls add further sort keys in call order. Without nullsFirst the server decides where
// nulls go.
QueryBuilder& QueryBuilder::order(const QString& column, bool ascending, std::optional<bool> nullsFirst) {
    QString term = column + (ascending ? u".asc"_qs : u".desc"_qs);
    if (nullsFirst) term += *nullsFirst ? u".nullsfirst"_qs : u".nullslast"_qs;
    m_order.append(term);
    return *this;
}

QueryBuilder& QueryBuilder::limit(qint64 n) {
    m_limit = n;
    return *this;
}

QueryBuilder& QueryBuilder::offset(qint64 n) {
    m_offset = n;
    return *this;
}

// Both ends are included: 0 and 9 ask for ten rows. The pair is sent as a Range header, not as
// limit and offset.
QueryBuilder& QueryBuilder::range(qint64 from, qint64 to) {
    m_range = QPair<qint64, qint64>(from, to);
    return *this;
}

QueryBuilder& QueryBuilder::count() {
    m_count = true;
    return *this;
}

QueryBuilder& QueryBuilder::head() {
    m_head = true;
    m_method = "HEAD";
    return *this;
}

// Leaves the check to the server, which answers with an error unless exactly one row matches.
QueryBuilder& QueryBuilder::single() {
    m_shape = Shape::Single;
    return *this;
}

// Still requests an array; run() reduces it, so that no match can become null instead of an error.
QueryBuilder& QueryBuilder::maybeSingle() {
    m_shape = Shape::MaybeSingle;
    return *this;
}

namespace {

// The keys of an array's rows in first-seen order, each in double quotes.
QString columnsOf(const Json& rows) {
    // A single object gives no column list, so insert() sends neither the columns parameter nor
    // the preference for defaults.
    if (!rows.is_array()) return {};
    QStringList names;
    for (const Json& row : rows) {
        if (!row.is_object()) continue;
        for (const auto& [key, _] : row.items()) {
            QString name = QString::fromStdString(key);
            name.replace(u'\\', u"\\\\"_qs).replace(u'"', u"\\\""_qs);
            name = u'"' + name + u'"';
            if (!names.contains(name)) names << name;
        }
    }
    return names.join(u',');
}

}  // namespace

// Rows of an array may have different keys, so the union of them is sent as columns. Unless
// defaultToNull is set, a key missing from a row then takes the column's default.
QueryBuilder& QueryBuilder::insert(const Json& rowOrRows, bool defaultToNull) {
    m_method = "POST";
    m_body = rowOrRows;
    m_columns = columnsOf(rowOrRows);
    m_missingDefault = !m_columns.isEmpty() && !defaultToNull;
    return *this;
}

// Has no condition of its own; the filters on the builder decide which rows are changed.
QueryBuilder& QueryBuilder::update(const Json& fields) {
    m_method = "PATCH";
    m_body = fields;
    return *this;
}

// An insert with a conflict rule. With an empty onConflict the parameter is left out and the
// server goes by the primary key.
QueryBuilder& QueryBuilder::upsert(const Json& rowOrRows, const QString& onConflict, bool ignoreDuplicates, bool defaultToNull) {
    insert(rowOrRows, defaultToNull);
    m_onConflict = onConflict;
    m_resolution = ignoreDuplicates ? u"ignore-duplicates"_qs : u"merge-duplicates"_qs;
    return *this;
}

QueryBuilder& QueryBuilder::remove() {
    m_method = "DELETE";
    return *this;
}

QueryBuilder& QueryBuilder::header(const QByteArray& name, const QByteArray& value) {
    m_headers.append({name, value});
    return *this;
}

QueryBuilder& QueryBuilder::schema(const QString& name) {
    m_schema = name;
    return *this;
}

QByteArray QueryBuilder::encodedQuery() const {
    QList<QPair<QString, QString>> params;
    const bool write = m_method != "GET" && m_method != "HEAD";
    // A write returns all columns by default, so the star is redundant here. run() still sees that
    // select() was called and asks for the rows.
    if (m_select && !(write && *m_select == u"*")) params.append({u"select"_qs, *m_select});
    params += m_params;
    if (!m_order.isEmpty()) params.append({u"order"_qs, m_order.join(u',')});
    if (m_limit) params.append({u"limit"_qs, QString::number(*m_limit)});
    if (m_offset) params.append({u"offset"_qs, QString::number(*m_offset)});
    if (!m_columns.isEmpty()) params.append({u"columns"_qs, m_columns});
    if (!m_onConflict.isEmpty()) params.append({u"on_conflict"_qs, m_onConflict});
    QByteArray q;
    for (const auto& [k, v] : params) {
        if (!q.isEmpty()) q += '&';
        // Names and values are encoded separately, so an & or = inside a value cannot split the
        // query.
        q += QUrl::toPercentEncoding(k) + '=' + QUrl::toPercentEncoding(v);
    }
    return q;
}

QCoro::Task<Json> QueryBuilder::rows() const { return runRows(m_client, *this); }

// Takes the builder by value so that the coroutine owns it, as the chained temporary may be gone
// before the reply arrives. The client is a plain pointer and has to outlive the task.
QCoro::Task<Json> QueryBuilder::runRows(BackendClient* client, QueryBuilder builder) {
    const QueryResult r = co_await run(client, std::move(builder));
    co_return r.data;
}

QCoro::Task<QueryResult> QueryBuilder::run(BackendClient* client, QueryBuilder b) {
    HttpRequest r;
    r.method = b.m_method;
    r.path = u"/rest/v1/"_qs + b.m_table;
    r.query = b.encodedQuery();
    if (b.m_body) r.body = QByteArray::fromStdString(b.m_body->dump());

    const bool write = b.m_method != "GET" && b.m_method != "HEAD";
    QStringList prefer;
    // Without select() a write asks for no rows back, and the result data is then null.
    if (write) prefer << (b.m_select ? u"return=representation"_qs : u"return=minimal"_qs);
    if (b.m_count) prefer << u"count=exact"_qs;
    if (!b.m_resolution.isEmpty()) prefer << u"resolution="_qs + b.m_resolution;
    if (b.m_missingDefault) prefer << u"missing=default"_qs;
    if (!prefer.isEmpty()) r.headers.append(qMakePair(QByteArray("Prefer"), prefer.join(u',').toUtf8()));
    if (b.m_shape == Shape::Single) r.headers.append(qMakePair(QByteArray("Accept"), QByteArray("application/vnd.pgrst.object+json")));
    if (b.m_range) {
        r.headers.append(qMakePair(QByteArray("Range-Unit"), QByteArray("items")));
        r.headers.append(qMakePair(QByteArray("Range"), QByteArray::number(b.m_range->first) + '-' + QByteArray::number(b.m_range->second)));
    }
    // PostgREST reads the schema from a different header for writes than for reads.
    if (!b.m_schema.isEmpty()) r.headers.append(qMakePair(QByteArray(write ? "Content-Profile" : "Accept-Profile"), b.m_schema.toUtf8()));
    r.headers += b.m_headers;

    const HttpResponse res = co_await client->send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Rest, res.status, res.body);

    QueryResult out;
    out.status = res.status;
    // The total follows the slash: 0-9/57 gives 57. An unknown total, written as *, does not parse
    // and leaves count unset.
    if (b.m_count) {
        const QByteArray range = res.header("Content-Range");
        const int slash = range.indexOf('/');
        bool ok = false;
        const qint64 total = slash >= 0 ? range.mid(slash + 1).toLongLong(&ok) : 0;
        if (ok) out.count = total;
    }
    // An empty body is a normal answer to HEAD and minimal writes and must not reach the JSON
    // parser.
    if (b.m_head || res.body.trimmed().isEmpty()) {
        out.data = nullptr;
        co_return out;
    }
    out.data = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    if (out.data.is_discarded()) throw BackendException(BackendException::Kind::Rest, res.status, std::nullopt, u"invalid JSON answer"_qs);
    if (b.m_shape == Shape::MaybeSingle && out.data.is_array()) {
        // Raises the error the server would give for single(), although the HTTP reply itself was
        // a success.
        if (out.data.size() > 1)
            throw BackendException(BackendException::Kind::Rest, 406, u"PGRST116"_qs,
                                   u"JSON object requested, multiple (or no) rows returned"_qs,
                                   u"The result contains "_qs + QString::number(out.data.size()) + u" rows"_qs);
        // The row is copied before the assignment, since it lives inside the array being replaced.
        out.data = out.data.empty() ? Json(nullptr) : Json(out.data[0]);
    }
    co_return out;
}

}  // namespace halvex
