#pragma once

#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/treatment.h"
#include "data/entities/enums/patient_enums.h"
#include "data/entities/enums/staff_enums.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantList>

#include <algorithm>
#include <optional>
#include <vector>

namespace halvex {

// The screen state of one therapist's page, or of the form that creates one: the loaded therapist, the
// practice's treatments and service blocks, and what the form selects beyond its texts. `roles` and
// `assignedServiceBlockIds` are sets kept in insertion order; equality compares them by membership and
// everything else field by field (lists element by element, in order).
struct TherapistDetailState {
    Q_GADGET
    Q_PROPERTY(bool hasTherapist READ hasTherapist)
    Q_PROPERTY(bool editMode MEMBER editMode)
    Q_PROPERTY(bool assignmentEditMode MEMBER assignmentEditMode)
    Q_PROPERTY(int initialColorIndex MEMBER initialColorIndex)
    Q_PROPERTY(QString firstNameSuggestion READ firstNameSuggestionText)
    // Stored texts of the selected roles, in selection order.
    Q_PROPERTY(QStringList roles READ roleTexts)
    // The member name of the selected gender; empty for none.
    Q_PROPERTY(QString gender READ genderName)
    Q_PROPERTY(QVariantList assignedServiceBlockIds READ assignedServiceBlockIdList)
public:
    std::optional<TherapistWithDetails> therapist;
    std::vector<Treatment> treatments;
    std::vector<TherapistWithDetails> existingTherapists;
    bool editMode = false;
    bool assignmentEditMode = false;
    int initialColorIndex = 0;
    std::optional<QString> firstNameSuggestion;
    std::vector<TherapistRole> roles;
    std::optional<GenderType> gender;
    std::vector<HeilpraktikerServiceBlock> serviceBlocks;
    std::vector<qint64> assignedServiceBlockIds;

    bool hasTherapist() const { return therapist.has_value(); }
    std::optional<qint64> therapistId() const { return therapist ? therapist->therapist.id : std::nullopt; }
    bool hasRole(TherapistRole role) const;
    bool hasServiceBlock(qint64 id) const;
    // The treatments and the Heilpraktiker tab follow the selected roles.
    bool showsTreatments() const {
        return hasRole(TherapistRole::physiotherapist) || hasRole(TherapistRole::sportTherapist);
    }
    bool showsHeilpraktiker() const { return hasRole(TherapistRole::heilpraktiker); }

    QString firstNameSuggestionText() const { return firstNameSuggestion.value_or(QString()); }
    QStringList roleTexts() const;
    QString genderName() const;
    QVariantList assignedServiceBlockIdList() const;

    friend bool operator==(const TherapistDetailState& a, const TherapistDetailState& b);
};

// A set kept in insertion order: the value added at the end or removed.
template <typename T>
std::vector<T> withMember(std::vector<T> set, const T& value, bool member) {
    const auto it = std::find(set.begin(), set.end(), value);
    if (member && it == set.end()) set.push_back(value);
    if (!member && it != set.end()) set.erase(it);
    return set;
}

// Whether two sets kept in insertion order hold the same members.
template <typename T>
bool sameSet(const std::vector<T>& a, const std::vector<T>& b) {
    if (a.size() != b.size()) return false;
    return std::all_of(a.begin(), a.end(), [&](const T& v) { return std::find(b.begin(), b.end(), v) != b.end(); });
}

// A field's value as the form shows it: an absent one as the empty text.
inline QString formText(const std::optional<QString>& value) { return value.value_or(QString()); }
inline QString formText(const std::optional<qint64>& value) { return value ? QString::number(*value) : QString(); }

// The first palette index of 0, 3, 4 … 9 that none of the therapists uses; 0 when all of them are used.
int nextFreeTherapistColorIndex(const std::vector<TherapistWithDetails>& therapists);

// The roles of a stored roles text, each once, in the text's order.
std::vector<TherapistRole> therapistRoleSet(const std::optional<QString>& roles);

// The gender whose member name is exactly the stored text; none for any other text.
std::optional<GenderType> genderByMemberName(const std::optional<QString>& text);

}  // namespace halvex
