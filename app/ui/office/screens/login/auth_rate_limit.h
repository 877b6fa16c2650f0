#pragma once

#include <QString>
#include <QStringList>

#include <chrono>
#include <exception>
#include <optional>

namespace halvex {

class BackendException;

// Whether a failure is the backend's mail rate limit: an auth failure whose code is
// "over_email_send_rate_limit" or whose message names the wait.
bool isAuthEmailRateLimit(const std::exception_ptr& error);
bool isAuthEmailRateLimit(const BackendException& error);
// The wait a mail rate limit asks for: the first "<n> second|minute|hour" of its message, else 30 s;
// none when the failure is no mail rate limit.
std::optional<std::chrono::milliseconds> authEmailCooldown(const std::exception_ptr& error);
// "noch 30 Sekunden", "noch 1 Sekunde", "noch 2 Minuten" … (rounded up).
QString remainingCooldownLabel(std::chrono::milliseconds duration);
// The password rules a new password breaks, as German phrases in their fixed order.
QStringList missingPasswordRequirements(const QString& password);

}  // namespace halvex
