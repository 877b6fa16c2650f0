#pragma once

#include "data/entities/db/base_entity.h"
#include "data/services/backend/backend_config.h"
#include "data/services/backend/backend_exception.h"
#include "data/services/backend/query_builder.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

namespace halvex {

class AuthClient;
class RealtimeClient;
class SecureStorage;

using HeaderList = QList<QPair<QByteArray, QByteArray>>;

struct HttpRequest {
    QByteArray method = "GET";
    QString path;       // below the base address, e.g. "/rest/v1/patient"
    QByteArray query;   // percent-encoded "a=b&c=d"
    HeaderList headers;
    QByteArray body;
    // Authorization: the session's access token (or the publishable key without a session); a given
    // bearer overrides it; none sends only the API key.
    enum class Authorization { Session, Given, None } authorization = Authorization::Session;
    QString bearer;
};

struct HttpResponse {
    int status = 0;
    QByteArray body;
    HeaderList headers;
    QByteArray header(const QByteArray& name) const;
    bool ok() const { return status >= 200 && status < 300; }
};

struct RequestOptions {
    HeaderList headers;  // extra headers of this request only
};

// The client of the backend's public protocols. It owns the auth client; REST reads and writes go
// through from(table), procedures through rpc(). Every request carries the API key, the session's token
// and the headers of the header provider (the acting person on a shared device).
class BackendClient : public QObject {
    Q_OBJECT
public:
    BackendClient(BackendConfig config, SecureStorage& storage, QObject* parent = nullptr);
    ~BackendClient() override;

    const BackendConfig& config() const { return m_config; }
    AuthClient& auth() { return *m_auth; }
    // The one realtime socket of this client, created on first use.
    RealtimeClient& realtime();
    QNetworkAccessManager& network() { return m_network; }

    // Headers added to every request (x-actor-name-b64, x-actor-role).
    void setHeaderProvider(std::function<HeaderList()> provider) { m_headerProvider = std::move(provider); }
    HeaderList providedHeaders() const { return m_headerProvider ? m_headerProvider() : HeaderList{}; }

    QueryBuilder from(const QString& table) { return QueryBuilder(this, table); }

    // Calls a remote procedure with named arguments; its JSON result (null for none). Throws
    // BackendException.
    QCoro::Task<Json> rpc(QString name, Json args = Json::object(), RequestOptions options = {});

    // One request; throws BackendException::network when the backend is not reached, returns every
    // HTTP answer.
    QCoro::Task<HttpResponse> send(HttpRequest request);

    // Request timeout in milliseconds (a load attempt may take 90 s).
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }
    int timeoutMs() const { return m_timeoutMs; }

    // Runs before every request and may throw or wait: tests put a failing or stalling transport here.
    using SendInterceptor = std::function<QCoro::Task<void>(const HttpRequest&)>;
    void setSendInterceptor(SendInterceptor interceptor) { m_interceptor = std::move(interceptor); }
    // Sees every HTTP answer before it is handed back: tests put a damaged answer here.
    using ReplyInterceptor = std::function<void(const HttpRequest&, HttpResponse&)>;
    void setReplyInterceptor(ReplyInterceptor interceptor) { m_replyInterceptor = std::move(interceptor); }

private:
    BackendConfig m_config;
    QNetworkAccessManager m_network;
    std::unique_ptr<AuthClient> m_auth;
    std::unique_ptr<RealtimeClient> m_realtime;  // after m_auth: it listens to the auth events
    std::function<HeaderList()> m_headerProvider;
    int m_timeoutMs = 90000;
    SendInterceptor m_interceptor;
    ReplyInterceptor m_replyInterceptor;
};

}  // namespace halvex
