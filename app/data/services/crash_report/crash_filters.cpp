/*
 * Decides which errors and breadcrumbs are left out of crash reports.
 */
#include "data/services/crash_report/crash_filters.h"

#include "data/services/backend/backend_exception.h"

namespace halvex {

bool isExpectedAuthNoise(const std::exception_ptr& error) {
    // Rethrowing a null pointer is undefined, so it is answered first.
    if (!error) return false;
    try {
        std::rethrow_exception(error);
    } catch (const BackendException& e) {
        // The auth client's requests (refresh, user fetch) fail as network errors without a connection.
        if (e.isNetworkFailure()) return true;
        // The code and the texts count only for auth errors: a Rest error with the code
        // "otp_expired" is still reported. Network failures were accepted above, before this
        // check.
        if (e.kind != BackendException::Kind::Auth) return false;
        if (e.code.value_or(QString()).toLower() == u"otp_expired"_qs) return true;
        const QString message = e.message.toLower();
        return message.contains(u"code verifier could not be found"_qs) ||
               message.contains(u"email link is invalid or has expired"_qs);
    } catch (...) {
        return false;
    }
}

bool isDroppedBreadcrumb(const CrashBreadcrumb& breadcrumb) { return breadcrumb.type == u"http"_qs; }

}  // namespace halvex
