#include "onboarding_fixture.h"

#include "ui/shared/main/onboarding_overlay_model.h"

#include <stdexcept>

namespace halvex::tools {

QObject* OnboardingFixture::create(QObject* parent) {
    m_baseLoadDone = false;
    m_privacyNeeded = true;
    m_acceptances = 0;
    Office practice;
    practice.id = 4;
    m_office.add(practice);
    m_therapists.add({});
    OnboardingOverlayModel::Sources s;
    s.authenticated = [] { return true; };
    s.office = m_office;
    s.therapists = m_therapists;
    s.baseLoadDone = [this] { return m_baseLoadDone; };
    s.baseLoadChanges = m_baseLoadChanges;
    s.needsPrivacy = [this] { return m_privacyNeeded; };
    s.acceptPrivacy = [this]() -> QCoro::Task<void> {
        ++m_acceptances;
        Q_EMIT acceptancesChanged();
        const std::optional<bool> stored = co_await m_answers.first();
        if (!stored.value_or(false)) throw std::runtime_error("the preferences file could not be written");
        m_privacyNeeded = false;
    };
    s.markOnboardingCompleted = [](Office) -> QCoro::Task<void> { co_return; };
    return new OnboardingOverlayModel(std::move(s), parent);
}

void OnboardingFixture::finishLoad() {
    m_baseLoadDone = true;
    m_baseLoadChanges.add(true);
}

void OnboardingFixture::answerAcceptance(bool stored) { m_answers.add(stored); }

}  // namespace halvex::tools
