#pragma once

#include "data/services/crash_report/crash_reporter.h"

#include <exception>

namespace halvex {

// Expected sign-in failures that are never reported: the auth client's network failure (a refresh or
// fetch without a connection), and auth errors with the code "otp_expired" or a message about a missing
// code verifier or an expired e-mail link (compared in lower case).
bool isExpectedAuthNoise(const std::exception_ptr& error);

// Network breadcrumbs ("http") are never recorded.
bool isDroppedBreadcrumb(const CrashBreadcrumb& breadcrumb);

}  // namespace halvex
