#pragma once

#include "data/services/preferences/preferences.h"

#include <QString>

#include <qcoro/qcorotask.h>

namespace halvex {

// Whether this device accepted the current privacy and terms version.
class PrivacyConsentService {
public:
    static inline const QString kPreferenceKey = QStringLiteral("privacy_accepted_version");
    static inline const QString kCurrentVersion = QStringLiteral("2026-09-03|2026-06-23");

    virtual ~PrivacyConsentService() = default;
    // True when the accepted version differs from the current one, and when the read fails.
    virtual bool needsOnboarding() const = 0;
    // Stores the current version as accepted; a failed write reaches the caller.
    virtual QCoro::Task<void> markAccepted() = 0;
    // Forgets the acceptance (the profile screen's reset of onboarding).
    virtual void reset() = 0;
};

class PrivacyConsentServiceImpl : public PrivacyConsentService {
public:
    explicit PrivacyConsentServiceImpl(Preferences& preferences) : m_preferences(preferences) {}
    bool needsOnboarding() const override;
    QCoro::Task<void> markAccepted() override;
    void reset() override { m_preferences.remove(kPreferenceKey); }

private:
    Preferences& m_preferences;
};

}  // namespace halvex
