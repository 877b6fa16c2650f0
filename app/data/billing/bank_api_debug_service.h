#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <qcoro/qcorotask.h>

#include <optional>

namespace halvex {

class BackendClient;

// A saved sample answer of the bank-data provider.
struct BankApiDummy {
    Json payload;
    Timestamp savedAt;  // local time
};

// What one fetch of the bank's transactions did.
struct BankFetchSummary {
    qint64 inserted = 0;
    qint64 skipped = 0;
    qint64 total = 0;
    friend bool operator==(const BankFetchSummary&, const BankFetchSummary&) = default;
};

// Fetches the bank's transactions on demand, and keeps sample answers for test practices. Failures
// reach the caller.
class BankApiDebugService {
public:
    explicit BankApiDebugService(BackendClient& client) : m_client(client) {}

    QCoro::Task<std::optional<BankApiDummy>> loadLatestDummy(qint64 officeId);
#ifdef HALVEX_BANK_API_DUMMY
    // Stores a sample answer (test builds only; the backend accepts them only for test practices).
    QCoro::Task<void> saveDummy(qint64 officeId, Json transactions);
#endif
    QCoro::Task<BankFetchSummary> triggerFetch(qint64 officeId);

    // The counts of a fetch answer: the first of a non-empty "results" array, else zeros.
    static BankFetchSummary summaryOf(const Json& answer);

private:
    BackendClient& m_client;
};

}  // namespace halvex
