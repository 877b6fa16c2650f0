#pragma once

#include "auth_api.h"
#include "catalogue.h"
#include "pg.h"
#include "realtime_api.h"
#include "rest_api.h"
#include "settings.h"
#include "functions_api.h"
#include "storage_api.h"

#include <QAbstractHttpServer>

#include <memory>

namespace halvex::backend {

// The stand-in's HTTP front: checks the API key, resolves the caller from the bearer token and hands
// /auth/v1 and /rest/v1 to their services. Serves loopback peers only.
class Gateway : public QAbstractHttpServer {
    Q_OBJECT
public:
    Gateway(const Settings& settings, Pg& pg, QObject* parent = nullptr);
    // Starts listening on 127.0.0.1; returns the port, 0 on failure.
    quint16 start(quint16 port);
    Response dispatch(const Request& request);

protected:
    bool handleRequest(const QHttpServerRequest& request, QTcpSocket* socket) override;
    void missingHandler(const QHttpServerRequest& request, QTcpSocket* socket) override;

private:
    // The caller of a REST request, or a refusal.
    std::optional<Caller> resolveCaller(const Request& request, Response& refusal) const;
    bool validApiKey(const Request& request, Response& refusal, bool* service) const;

    const Settings& m_settings;
    Pg& m_pg;
    Catalogue m_catalogue;
    std::unique_ptr<AuthApi> m_auth;
    std::unique_ptr<RestApi> m_rest;
    std::unique_ptr<StorageApi> m_storage;
    std::unique_ptr<FunctionsApi> m_functions;
    std::unique_ptr<RealtimeApi> m_realtime;
};

}  // namespace halvex::backend
