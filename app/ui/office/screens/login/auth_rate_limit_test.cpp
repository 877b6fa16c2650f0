/*
 * Checks the rate limit detection, the waiting label and the password rules with tables of inputs
 * and expected results. Failures are built as exception pointers, the form in which a caller
 * catches them, and go through the detection and the wait calculation together. No backend is
 * contacted.
 */
#include "ui/office/screens/login/auth_rate_limit.h"

#include "data/services/backend/backend_exception.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace std::chrono_literals;

// Kind and status are the same for each failure built here, so the cases differ only in code and
// message, which the functions read.
std::exception_ptr authError(std::optional<QString> code, QString message) {
    return std::make_exception_ptr(BackendException(BackendException::Kind::Auth, 429, std::move(code), std::move(message)));
}

TEST(AuthRateLimitTest, RateLimitsAndTheirWaits) {
    struct Case {
        const char* name;
        std::exception_ptr error;
        bool rateLimit;
        std::optional<std::chrono::milliseconds> wait;
    };
    // The last two cases carry the limiting phrase and still must not count, because exception
    // type and kind are decided before the message is read. "code in capitals" has no limiting
    // phrase, so its code alone qualifies it, while the 5 seconds still come from the message.
    const std::vector<Case> cases = {
        {"42 seconds", authError(std::nullopt, u"For security purposes, you can only request this after 42 seconds."_qs), true, 42s},
        {"no number", authError(std::nullopt, u"Email rate limit exceeded"_qs), true, 30s},
        {"two minutes", authError(std::nullopt, u"You can only request this after 2 minutes"_qs), true, 120s},
        {"one hour", authError(std::nullopt, u"email rate limit: wait 1 hour"_qs), true, 3600s},
        {"zero counts as none", authError(std::nullopt, u"you can only request this after 0 seconds"_qs), true, 30s},
        {"code alone", authError(u"over_email_send_rate_limit"_qs, u"Too many"_qs), true, 30s},
        {"code in capitals", authError(u"OVER_EMAIL_SEND_RATE_LIMIT"_qs, u"after 5 seconds"_qs), true, 5s},
        {"other auth failure", authError(u"invalid_credentials"_qs, u"Invalid login credentials"_qs), false, std::nullopt},
        {"network failure", std::make_exception_ptr(BackendException::network(u"email rate limit"_qs)), false, std::nullopt},
        {"not a backend failure", std::make_exception_ptr(std::runtime_error("email rate limit")), false, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(isAuthEmailRateLimit(c.error), c.rateLimit);
        // A wait is expected exactly where rateLimit is true; the other cases expect nullopt, not
        // zero.
        EXPECT_EQ(authEmailCooldown(c.error), c.wait);
    }
}

TEST(AuthRateLimitTest, RemainingLabelsRoundUp) {
    // The pairs sit around the rounding edges: 61 s gives (61 + 59) / 60 = 2 minutes, while 60 s
    // gives 119 / 60 = 1. Zero still reads as one second.
    const std::vector<std::pair<std::chrono::milliseconds, QString>> cases = {
        {30s, u"noch 30 Sekunden"_qs},   {1200ms, u"noch 2 Sekunden"_qs},  {400ms, u"noch 1 Sekunde"_qs},
        {0ms, u"noch 1 Sekunde"_qs},     {59500ms, u"noch 1 Minute"_qs},   {61s, u"noch 2 Minuten"_qs},
        {3600s, u"noch 60 Minuten"_qs},  {1s, u"noch 1 Sekunde"_qs},       {60s, u"noch 1 Minute"_qs},
    };
    for (const auto& [duration, label] : cases) EXPECT_EQ(remainingCooldownLabel(duration), label) << duration.count();
}

TEST(AuthRateLimitTest, PasswordRulesInTheirOrder) {
    // Holds the phrases in output order, so the cases can name a broken rule by its index; the
    // comparison fails if the order changes.
    const QStringList all = {u"mindestens 8 Zeichen"_qs, u"einen Kleinbuchstaben"_qs, u"einen Großbuchstaben"_qs, u"eine Ziffer"_qs};
    const std::vector<std::pair<QString, QStringList>> cases = {
        {u"Geheim123"_qs, {}},
        {u""_qs, all},
        {u"abcdefgh"_qs, {all[2], all[3]}},
        {u"abc"_qs, {all[0], all[2], all[3]}},
        {u"kurz1"_qs, {all[0], all[2]}},
        {u"ÄÖÜäöüß1"_qs, {all[1], all[2]}},  // umlauts are no ASCII letters
        {u"ABCDEFG1"_qs, {all[1]}},
    };
    for (const auto& [password, missing] : cases) EXPECT_EQ(missingPasswordRequirements(password), missing) << password.toStdString();
}

}  // namespace
}  // namespace halvex
