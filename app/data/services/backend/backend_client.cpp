#include "data/services/backend/backend_client.h"

#include "core/safe_json.h"

#include "data/services/backend/auth_client.h"
#include "data/services/backend/realtime_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

#include <qcoro/qcoronetworkreply.h>

namespace halvex {

QByteArray HttpResponse::header(const QByteArray& name) const {
    for (const auto& [k, v] : headers)
        if (k.compare(name, Qt::CaseInsensitive) == 0) return v;
    return {};
}

BackendClient::BackendClient(BackendConfig config, SecureStorage& storage, QObject* parent)
    : QObject(parent), m_config(std::move(config)), m_auth(std::make_unique<AuthClient>(*this, storage)) {
    while (m_config.url.endsWith(u'/')) m_config.url.chop(1);
}

BackendClient::~BackendClient() = default;

RealtimeClient& BackendClient::realtime() {
    if (!m_realtime) m_realtime = std::make_unique<RealtimeClient>(*this);
    return *m_realtime;
}

QCoro::Task<HttpResponse> BackendClient::send(HttpRequest r) {
    if (m_interceptor) {
        QPointer<BackendClient> self(this);
        const SendInterceptor interceptor = m_interceptor;
        co_await interceptor(r);
        if (!self) throw BackendException::network(u"backend client closed"_qs);
    }
    QString bearer;
    if (r.authorization == HttpRequest::Authorization::Session) {
        QPointer<BackendClient> self(this);
        const QString token = co_await m_auth->accessToken();
        if (!self) throw BackendException::network(u"backend client closed"_qs);
        bearer = token.isEmpty() ? m_config.publishableKey : token;
    } else if (r.authorization == HttpRequest::Authorization::Given) {
        bearer = r.bearer;
    }

    QByteArray url = m_config.url.toUtf8() + QUrl::toPercentEncoding(r.path, "/");
    if (!r.query.isEmpty()) url += '?' + r.query;
    QNetworkRequest req(QUrl::fromEncoded(url, QUrl::StrictMode));
    req.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    req.setTransferTimeout(m_timeoutMs);
    req.setRawHeader("apikey", m_config.publishableKey.toUtf8());
    if (!bearer.isEmpty()) req.setRawHeader("Authorization", "Bearer " + bearer.toUtf8());
    req.setRawHeader("Accept", "application/json");
    req.setRawHeader("X-Client-Info", "halvex-praxis");
    if (!r.body.isEmpty() || r.method == "POST" || r.method == "PATCH" || r.method == "PUT")
        req.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("application/json"));
    if (m_headerProvider)
        for (const auto& [k, v] : m_headerProvider()) req.setRawHeader(k, v);
    for (const auto& [k, v] : r.headers) req.setRawHeader(k, v);

    QNetworkReply* raw = nullptr;
    if (r.method == "GET") raw = m_network.get(req);
    else if (r.method == "HEAD") raw = m_network.head(req);
    else if (r.method == "DELETE" && r.body.isEmpty()) raw = m_network.deleteResource(req);
    else raw = m_network.sendCustomRequest(req, r.method, r.body);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply*)> reply(raw, [](QNetworkReply* p) { p->deleteLater(); });

    co_await reply.get();

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid()) throw BackendException::network(reply->errorString());
    HttpResponse out;
    out.status = status.toInt();
    out.body = reply->readAll();
    for (const auto& pair : reply->rawHeaderPairs()) out.headers.append(pair);
    if (m_replyInterceptor) m_replyInterceptor(r, out);
    co_return out;
}

QCoro::Task<Json> BackendClient::rpc(QString name, Json args, RequestOptions options) {
    HttpRequest r;
    r.method = "POST";
    r.path = u"/rest/v1/rpc/"_qs + name;
    r.body = QByteArray::fromStdString(args.dump());
    r.headers = options.headers;
    const HttpResponse res = co_await send(std::move(r));
    if (!res.ok()) throw BackendException::fromResponse(BackendException::Kind::Rest, res.status, res.body);
    if (res.body.trimmed().isEmpty()) co_return Json(nullptr);
    Json j = parseJsonLimited<Json>(res.body.toStdString(), kMaxJsonReplyBytes);
    if (j.is_discarded()) throw BackendException(BackendException::Kind::Rest, res.status, std::nullopt, u"invalid JSON answer"_qs);
    co_return j;
}

}  // namespace halvex
