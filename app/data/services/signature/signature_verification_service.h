#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

namespace halvex {

class BackendClient;

// The backend's judgement of a drawn signature: a handwritten signature, a drawing that is none, nothing
// recognisable, or no usable answer.
enum class SignatureVerdict { signature, scribble, empty, unknown };

// "signature", "scribble", "empty" exactly; anything else is `unknown`.
SignatureVerdict signatureVerdictFromText(const QString& text);

// Checks a captured signature through the backend function "verify_signature". Never fails: a check
// that cannot be made is `unknown`.
class SignatureVerificationService {
public:
    explicit SignatureVerificationService(BackendClient& client) : m_client(client) {}
    virtual ~SignatureVerificationService() = default;

    virtual QCoro::Task<SignatureVerdict> verify(QByteArray png);
    // The image laid on white at its own pixel size (the captured layer is transparent); the input when
    // it cannot be decoded or encoded.
    static QCoro::Task<QByteArray> flattenOnWhite(QByteArray png);

private:
    BackendClient& m_client;
};

}  // namespace halvex
