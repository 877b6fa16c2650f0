#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// Whose PIN a readable copy belongs to; the wire text is `kind`.
enum class UnlockPinOwner { therapist, user };
QString unlockPinOwnerKind(UnlockPinOwner owner);

// Readable copies of therapist and user PINs, kept by the backend's "unlock_pin" function (which
// decides who may store and reveal them).
class UnlockPinService {
public:
    explicit UnlockPinService(BackendClient& backend) : m_backend(backend) {}
    virtual ~UnlockPinService() = default;
    // Failures are only logged.
    virtual QCoro::Task<void> storeCopy(qint64 id, UnlockPinOwner owner, QString pin);
    // The stored copy; none on any failure or unexpected answer.
    virtual QCoro::Task<std::optional<QString>> reveal(qint64 id, UnlockPinOwner owner);

private:
    BackendClient& m_backend;
};

}  // namespace halvex
