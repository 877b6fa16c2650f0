/*
 * Derives the current form of address from the practice's policy or a patient's choice, and
 * announces it only when it changes.
 */
#include "data/services/salutation/salutation_service.h"

namespace halvex {

SalutationService::SalutationService(Stream<std::optional<Office>> practice) : m_practice(std::move(practice)) {
    // Seeds the replaying stream, so an early listener receives the informal default.
    m_changes.add(m_current);
}

void SalutationService::bindToLocalOffice() {
    if (m_bound) return;
    m_bound = true;
    m_binding = m_practice.listen([this](const std::optional<Office>& office) {
        setFromString(office ? office->patientSalutation : std::nullopt);
    });
}

void SalutationService::setFromString(const std::optional<QString>& policy) {
    // Stored even when the form stays the same, as from "ask" to "informal".
    m_policy = policy;
    setCurrent(salutationPolicyFromString(policy) == SalutationPolicy::formal ? Salutation::formal
                                                                              : Salutation::informal);
}

Salutation SalutationService::applyForPatient(const std::optional<QString>& patientValue) {
    // Leaves m_policy untouched, which lets resetToOffice restore the practice's form.
    const Salutation resolved = resolveSalutation(m_policy, patientValue);
    setCurrent(resolved);
    return resolved;
}

void SalutationService::setCurrent(Salutation next) {
    if (next == m_current) return;
    m_current = next;
    m_changes.add(m_current);
}

}  // namespace halvex
