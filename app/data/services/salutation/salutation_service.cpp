#include "data/services/salutation/salutation_service.h"

namespace halvex {

SalutationService::SalutationService(Stream<std::optional<Office>> practice) : m_practice(std::move(practice)) {
    m_changes.add(m_current);
}

void SalutationService::bindToLocalOffice() {
    if (m_bound) return;
    m_bound = true;
    m_binding = m_practice.listen([this](const std::optional<Office>& office) {
        setFromPracticeText(office ? office->patientSalutation : std::nullopt);
    });
}

void SalutationService::setFromPracticeText(const std::optional<QString>& text) {
    const Salutation next = text && text->trimmed().toLower() == u"formal"_qs ? Salutation::formal : Salutation::informal;
    if (next == m_current) return;
    m_current = next;
    m_changes.add(m_current);
}

}  // namespace halvex
