#pragma once

#include "core/stream.h"
#include "data/services/app_lock/app_lock_service.h"
#include "data/services/backend/backend_client.h"

#include <QObject>

#include <memory>

namespace halvex {

// Names the person acting on the shared device on every request to the backend, for its audit log:
// "x-actor-name-b64" (the name's UTF-8 bytes in Base64) and "x-actor-role". The backend records them
// beside the signed-in account and never grants anything on them.
class AuditActorService : public QObject {
    Q_OBJECT
public:
    AuditActorService(AppLockService& lock, BackendClient& backend, QObject* parent = nullptr);
    ~AuditActorService() override;

    // Applies the headers of the current state, then of every state that follows.
    void start();
    // The headers of a lock state.
    static HeaderList headersFor(const AppLockState& state);
    // The acting person's name: a therapist's first and last name, else the signed-in account's e-mail.
    static QString actorName(const AppLockState& state);

    // The request options that mark a write as a patient's own questionnaire entry. Only the requests
    // that carry them are marked; other work running at the same time is not.
    static RequestOptions questionnaireSource();
    // Runs an operation with those options, which it passes to each of its requests; its result and its
    // failure reach the caller unchanged.
    template <typename F>
    static auto withSource(F&& operation) {
        return std::forward<F>(operation)(questionnaireSource());
    }

private:
    void apply(const AppLockState& state);

    AppLockService& m_lock;
    BackendClient& m_backend;
    std::shared_ptr<HeaderList> m_headers = std::make_shared<HeaderList>();
    Subscription m_sub;
};

}  // namespace halvex
