#pragma once

#include <QString>

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// Obtains an invoice's public number from the backend's practice-wide counter.
class InvoiceNumberService {
public:
    explicit InvoiceNumberService(BackendClient& client) : m_client(client) {}

    // The number the backend assigned (and stored on the invoice row); none on failure or an empty
    // answer. Never throws.
    QCoro::Task<std::optional<QString>> assign(qint64 invoiceId);

private:
    BackendClient& m_client;
};

}  // namespace halvex
