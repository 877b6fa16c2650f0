/*
 * Maps stored text to the form's title and gender values and proposes insurer names for the text
 * typed so far. Both conversions share one template, which falls back from the exact member name
 * to a looser comparison and gives no value when nothing fits.
 */
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_form_values.h"

#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_view_model.h"

namespace halvex {

namespace {

template <typename E>
std::optional<E> fromNameOrLabel(const std::optional<QString>& text) {
    // The exact name wins, so the loop below serves text in another case or text that holds the
    // label instead of the name.
    if (auto exact = fromNameExact<E>(text)) return exact;
    const QString t = trimmedLower(text);
    if (t.isEmpty()) return std::nullopt;
    for (E e : enumMembers<E>())
        if (enumName(e).toLower() == t || label(e).toLower() == t) return e;
    return std::nullopt;
}

}  // namespace

std::vector<QString> insuranceCompanySuggestions(std::optional<InsuranceType> type, const QString& query) {
    std::vector<QString> candidates;
    // An empty type differs from both members, so both conditions hold and the statutory names
    // come before the private ones; `law` passes the first alone, `private_` the second alone.
    if (type != InsuranceType::private_)
        candidates.insert(candidates.end(), statutoryInsurerNames().begin(), statutoryInsurerNames().end());
    if (type != InsuranceType::law)
        candidates.insert(candidates.end(), privateInsurerNames().begin(), privateInsurerNames().end());
    const QString q = query.trimmed().toLower();
    if (q.isEmpty()) return candidates;
    std::vector<QString> out;
    for (const QString& name : candidates)
        if (name.toLower().contains(q)) out.push_back(name);
    return out;
}

std::optional<TitleType> titleFromStored(const std::optional<QString>& text) { return fromNameOrLabel<TitleType>(text); }
std::optional<GenderType> genderFromStored(const std::optional<QString>& text) {
    return fromNameOrLabel<GenderType>(text);
}

}  // namespace halvex
