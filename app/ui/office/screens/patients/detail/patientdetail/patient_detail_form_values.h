#pragma once

#include "data/entities/enums/patient_enums.h"

#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// The insurer names offered for the insurance company: statutory ones for `law`, private ones for
// `private`, both lists otherwise; with a query those whose lower case contains it, in list order.
std::vector<QString> insuranceCompanySuggestions(std::optional<InsuranceType> type, const QString& query);

// What the form keeps of a stored title, gender or insurance type: the member with exactly that name.
std::optional<TitleType> titleFromStored(const std::optional<QString>& text);
std::optional<GenderType> genderFromStored(const std::optional<QString>& text);

// One field of the profile completeness: whether it is filled, its icon (code point), its label and
// the name of the editor's focus request (empty for none).
struct ProfileField {
    bool filled = false;
    int icon = 0;
    QString label;
    QString focus;
    friend bool operator==(const ProfileField&, const ProfileField&) = default;
};

}  // namespace halvex
