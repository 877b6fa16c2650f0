#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"
#include "utils/salutation.h"

#include <QString>

#include <optional>

namespace halvex {

// The form of address in force for patient-facing texts, formal ("Sie") or informal ("du"): the
// practice's policy, or for the time of a questionnaire the patient's own choice. Informal until the
// practice record says otherwise.
class SalutationService {
public:
    // `practice`: the local practice record as it changes (none while there is none).
    explicit SalutationService(Stream<std::optional<Office>> practice);

    Salutation current() const { return m_current; }
    Stream<Salutation> changes() const { return m_changes; }
    // The practice's policy text as last set (none before the first).
    const std::optional<QString>& policyText() const { return m_policy; }

    // The formal text while the current form is formal, else the informal one.
    QString pick(const QString& informal, const QString& formal) const {
        return m_current == Salutation::formal ? formal : informal;
    }

    // On the first call follows the practice record and sets its patientSalutation text on every change
    // (none without a record); later calls do nothing.
    void bindToLocalOffice();
    // Stores the policy text; formal only for the formal policy ("ask" and everything else: informal).
    void setFromString(const std::optional<QString>& policy);
    // Back to the practice's form after a patient-specific one.
    void resetToOffice() { setFromString(m_policy); }
    // The patient's own stored choice, else the practice's form; becomes current and is returned.
    Salutation applyForPatient(const std::optional<QString>& patientValue);

private:
    void setCurrent(Salutation next);

    Stream<std::optional<Office>> m_practice;
    Salutation m_current = Salutation::informal;
    std::optional<QString> m_policy;
    Stream<Salutation> m_changes = Stream<Salutation>::replaying();
    Subscription m_binding;
    bool m_bound = false;
};

}  // namespace halvex
