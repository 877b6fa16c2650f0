/*
 * Converts the stored texts for the form of address to enums and back, and settles the form for
 * one patient. The parsers share one folding step and differ in what an unknown text gives.
 */
#include "utils/salutation.h"

namespace halvex {

namespace {

// A missing text folds to an empty string, which matches no stored value, so the parsers need no
// null check.
QString folded(const std::optional<QString>& text) { return text ? text->trimmed().toLower() : QString(); }

}  // namespace

QString toDb(Salutation salutation) { return salutation == Salutation::formal ? u"formal"_qs : u"informal"_qs; }

QString toDb(SalutationPolicy policy) {
    switch (policy) {
    case SalutationPolicy::formal: return u"formal"_qs;
    case SalutationPolicy::ask: return u"ask"_qs;
    case SalutationPolicy::informal: break;
    }
    return u"informal"_qs;
}

SalutationPolicy salutationPolicyFromString(const std::optional<QString>& text) {
    const QString t = folded(text);
    if (t == u"formal") return SalutationPolicy::formal;
    if (t == u"ask") return SalutationPolicy::ask;
    return SalutationPolicy::informal;
}

Salutation salutationFromString(const std::optional<QString>& text) {
    return folded(text) == u"formal" ? Salutation::formal : Salutation::informal;
}

std::optional<Salutation> salutationTryParse(const std::optional<QString>& text) {
    const QString t = folded(text);
    if (t == u"formal") return Salutation::formal;
    if (t == u"informal") return Salutation::informal;
    return std::nullopt;
}

Salutation resolveSalutation(const std::optional<QString>& policy, const std::optional<QString>& patientValue) {
    // The strict parser is needed here: salutationFromString would read "du" as informal and so
    // override a formal policy.
    if (const auto own = salutationTryParse(patientValue)) return *own;
    return salutationPolicyFromString(policy) == SalutationPolicy::formal ? Salutation::formal : Salutation::informal;
}

bool salutationQuestionPending(const std::optional<QString>& policy, const std::optional<QString>& patientValue) {
    return salutationPolicyFromString(policy) == SalutationPolicy::ask && !salutationTryParse(patientValue);
}

}  // namespace halvex
