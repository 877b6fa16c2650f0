/*
 * Reads the setup state of an optional record from its status texts. The issue count adds up the
 * two connection checks, while the pending test stands apart, so a pending bank connection still
 * counts as one issue.
 */
#include "data/utils/office_setup_badge_utils.h"

#include "core/clock.h"

namespace halvex {

namespace {

// 172,800,000,000 microseconds, too large for 32 bits, so the LL keeps the product in 64-bit
// arithmetic.
constexpr qint64 kPendingMicros = 48LL * 3600 * 1000 * 1000;

}  // namespace

bool isBankConnectionPending(const std::optional<Office>& office, const Timestamp& now) {
    if (!office || office->bankConnectionStatus != u"pending"_qs || !office->bankConnectionStartedAt) return false;
    // Strictly less, so exactly 48 hours is no longer pending.
    return now.micros() - office->bankConnectionStartedAt->micros() < kPendingMicros;
}

bool isBankConnectionPending(const std::optional<Office>& office) {
    return isBankConnectionPending(office, Clock::now());
}

bool officeBankNeedsConnection(const std::optional<Office>& office) {
    return office && office->bankConnectionStatus != u"connected"_qs;
}

bool officeEmailDomainNeedsConnection(const std::optional<Office>& office) {
    return office && office->emailDomainStatus != u"connected"_qs;
}

int officeSetupIssueCount(const std::optional<Office>& office) {
    return int(officeBankNeedsConnection(office)) + int(officeEmailDomainNeedsConnection(office));
}

}  // namespace halvex
