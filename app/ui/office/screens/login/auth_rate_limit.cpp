/*
 * Recognises the backend's mail rate limit in a failure, works out how long to wait, and checks
 * new passwords. An exception pointer is first unpacked into a backend exception, then judged by
 * kind, code and message, and only then searched for a waiting time. The label and password
 * functions depend on their argument alone.
 */
#include "ui/office/screens/login/auth_rate_limit.h"

#include "data/services/backend/backend_exception.h"

#include <QRegularExpression>

namespace halvex {

namespace {

constexpr std::chrono::milliseconds kDefaultCooldown{30000};

// The result points into holder, so the caller must keep holder alive while using it. A null error
// or an exception of another type gives nullptr; the kind is left for the caller to check.
const BackendException* authFailureOf(const std::exception_ptr& error, std::optional<BackendException>& holder) {
    try {
        if (error) std::rethrow_exception(error);
    } catch (const BackendException& e) {
        holder = e;
        return &*holder;
    } catch (...) {
    }
    return nullptr;
}

}  // namespace

bool isAuthEmailRateLimit(const BackendException& e) {
    if (e.kind != BackendException::Kind::Auth) return false;
    if (e.code.value_or(QString()).toLower() == u"over_email_send_rate_limit"_qs) return true;
    const QString message = e.message.toLower();
    return message.contains(u"you can only request this after"_qs) || message.contains(u"email rate limit"_qs);
}

bool isAuthEmailRateLimit(const std::exception_ptr& error) {
    std::optional<BackendException> holder;
    const BackendException* e = authFailureOf(error, holder);
    return e && isAuthEmailRateLimit(*e);
}

std::optional<std::chrono::milliseconds> authEmailCooldown(const std::exception_ptr& error) {
    std::optional<BackendException> holder;
    const BackendException* e = authFailureOf(error, holder);
    if (!e || !isAuthEmailRateLimit(*e)) return std::nullopt;
    static const QRegularExpression pattern(u"(\\d+)\\s*(second|minute|hour)"_qs);
    // The unit is matched by its stem, so "42 seconds" yields 42 and "second", hence 42000 ms.
    const QRegularExpressionMatch m = pattern.match(e->message.toLower());
    if (!m.hasMatch()) return kDefaultCooldown;
    bool ok = false;
    const qlonglong n = m.captured(1).toLongLong(&ok);
    // Zero, and a number too large for qlonglong, fall back to the default wait.
    if (!ok || n <= 0) return kDefaultCooldown;
    const QString unit = m.captured(2);
    namespace chrono = std::chrono;
    if (unit == u"hour"_qs) return chrono::duration_cast<chrono::milliseconds>(chrono::hours(n));
    if (unit == u"minute"_qs) return chrono::duration_cast<chrono::milliseconds>(chrono::minutes(n));
    return chrono::duration_cast<chrono::milliseconds>(chrono::seconds(n));
}

QString remainingCooldownLabel(std::chrono::milliseconds duration) {
    const qint64 ms = duration.count();
    // 1200 ms gives 2199 / 1000 = 2 seconds; 59500 ms gives 60 and so is shown as one minute.
    const qint64 seconds = ms >= 1 ? (ms + 999) / 1000 : 0;
    if (seconds < 60) return seconds > 1 ? u"noch %1 Sekunden"_qs.arg(seconds) : u"noch 1 Sekunde"_qs;
    const qint64 minutes = (seconds + 59) / 60;
    return minutes > 1 ? u"noch %1 Minuten"_qs.arg(minutes) : u"noch 1 Minute"_qs;
}

QStringList missingPasswordRequirements(const QString& password) {
    // Compares UTF-16 units with ASCII ranges, so "ä" does not count as a lowercase letter.
    auto any = [&](char16_t from, char16_t to) {
        return std::any_of(password.begin(), password.end(), [&](QChar c) { return c.unicode() >= from && c.unicode() <= to; });
    };
    QStringList missing;
    if (password.size() < 8) missing << u"mindestens 8 Zeichen"_qs;
    if (!any(u'a', u'z')) missing << u"einen Kleinbuchstaben"_qs;
    if (!any(u'A', u'Z')) missing << u"einen Großbuchstaben"_qs;
    if (!any(u'0', u'9')) missing << u"eine Ziffer"_qs;
    return missing;
}

}  // namespace halvex
