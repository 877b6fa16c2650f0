#pragma once

#include "core/stream.h"
#include "data/entities/db/office.h"

#include <QObject>

#include <optional>

namespace halvex {

enum class Salutation { formal, informal };

// The patient-facing form of address, formal ("Sie") or informal ("du"); informal until the practice
// record says otherwise.
class SalutationService {
public:
    // `practice`: the local practice record as it changes (none while there is none).
    explicit SalutationService(Stream<std::optional<Office>> practice);

    Salutation current() const { return m_current; }
    Stream<Salutation> changes() const { return m_changes; }

    // On the first call follows the practice record and takes the salutation from its patientSalutation
    // text on every change; later calls do nothing.
    void bindToLocalOffice();
    // "formal" (trimmed, any case) is formal; every other text and none are informal.
    void setFromPracticeText(const std::optional<QString>& text);

private:
    Stream<std::optional<Office>> m_practice;
    Salutation m_current = Salutation::informal;
    Stream<Salutation> m_changes = Stream<Salutation>::replaying();
    Subscription m_binding;
    bool m_bound = false;
};

}  // namespace halvex
