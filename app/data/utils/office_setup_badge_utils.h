#pragma once

#include "core/timestamp.h"
#include "data/entities/db/office.h"

#include <optional>

namespace halvex {

// A bank connection started less than 48 hours ago (or in the future) whose status is exactly "pending".
bool isBankConnectionPending(const std::optional<Office>& office, const Timestamp& now);
bool isBankConnectionPending(const std::optional<Office>& office);
// Whether the bank account or the sender domain is not exactly "connected"; false without a record.
bool officeBankNeedsConnection(const std::optional<Office>& office);
bool officeEmailDomainNeedsConnection(const std::optional<Office>& office);
// The open setup steps of the two; 0 without a record.
int officeSetupIssueCount(const std::optional<Office>& office);

}  // namespace halvex
