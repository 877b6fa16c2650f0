#include "data/services/privacy_consent/privacy_consent_service.h"

#include "core/debug_log.h"

namespace halvex {

bool PrivacyConsentServiceImpl::needsOnboarding() const {
    try {
        return m_preferences.getString(kPreferenceKey).value_or(QString()) != kCurrentVersion;
    } catch (const std::exception& e) {
        // Fails closed: an acceptance that cannot be read is asked for again.
        debugLog(u"⚠️ needsOnboarding fehlgeschlagen: "_qs + QString::fromUtf8(e.what()));
        return true;
    }
}

QCoro::Task<void> PrivacyConsentServiceImpl::markAccepted() {
    m_preferences.setString(kPreferenceKey, kCurrentVersion);
    m_preferences.checkLastWrite();
    co_return;
}

}  // namespace halvex
