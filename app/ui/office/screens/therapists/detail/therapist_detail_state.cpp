/*
 * Compares and reads the screen state of a therapist's page, and turns stored texts and palette
 * use into values for it. Equality works from the inside out: fields() ties a record's compared
 * fields into a tuple, sameRows() walks two lists with it, sameDetails() joins the lists of one
 * therapist, and operator== adds the form's selections. A field left out of a step is a difference
 * that equality does not see.
 */
#include "ui/office/screens/therapists/detail/therapist_detail_state.h"

#include <array>
#include <tuple>

namespace halvex {

namespace {

// The records around a therapist carry no equality of their own: compared by their fields.
auto fields(const TherapistAbsence& a) {
    // std::tie holds references into the record, not copies, so the tuple may only be used while
    // the record lives; sameRows() compares and drops it at once.
    return std::tie(a.id, a.therapistId, a.officeId, a.createdAt, a.startDate, a.endDate, a.reason, a.status,
                    a.deleted);
}
auto fields(const TherapistWorkingHour& h) {
    return std::tie(h.id, h.createdAt, h.therapistId, h.weekday, h.startTime, h.endTime, h.officeId, h.weekIndex);
}
auto fields(const TherapistShift& s) {
    return std::tie(s.id, s.createdAt, s.therapistId, s.date, s.startTime, s.endTime, s.officeId);
}
auto fields(const TherapistMeeting& m) {
    return std::tie(m.id, m.createdAt, m.therapistId, m.officeId, m.title, m.weekday, m.startTime, m.endTime,
                    m.deleted);
}
auto fields(const HeilpraktikerServiceBlock& b) { return std::tie(b.id, b.name, b.officeId, b.deleted); }

template <typename T>
bool sameRows(const std::vector<T>& a, const std::vector<T>& b) {
    // The form with both end iterators also compares the lengths, so a list that gained or lost a
    // row is unequal rather than read past its end.
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const T& x, const T& y) { return fields(x) == fields(y); });
}

bool sameDetails(const TherapistWithDetails& a, const TherapistWithDetails& b) {
    return a.therapist == b.therapist && a.treatments == b.treatments && sameRows(a.absences, b.absences) &&
           sameRows(a.workingHours, b.workingHours) && sameRows(a.shifts, b.shifts) && sameRows(a.meetings, b.meetings);
}

bool sameDetails(const std::optional<TherapistWithDetails>& a, const std::optional<TherapistWithDetails>& b) {
    // One present and one absent are unequal; past this line both are present or both absent, so
    // testing `a` alone is enough before dereferencing both.
    if (a.has_value() != b.has_value()) return false;
    return !a || sameDetails(*a, *b);
}

}  // namespace

bool operator==(const TherapistDetailState& a, const TherapistDetailState& b) {
    // Roles and assigned blocks go through sameSet(), so ticking the same members in another order
    // is no difference, while the lists of records must match in order. A field added to the state
    // needs a term here.
    return sameDetails(a.therapist, b.therapist) && a.treatments == b.treatments &&
           std::equal(a.existingTherapists.begin(), a.existingTherapists.end(), b.existingTherapists.begin(),
                      b.existingTherapists.end(), [](const auto& x, const auto& y) { return sameDetails(x, y); }) &&
           a.editMode == b.editMode && a.assignmentEditMode == b.assignmentEditMode &&
           a.initialColorIndex == b.initialColorIndex && a.firstNameSuggestion == b.firstNameSuggestion &&
           sameSet(a.roles, b.roles) && a.gender == b.gender && sameRows(a.serviceBlocks, b.serviceBlocks) &&
           sameSet(a.assignedServiceBlockIds, b.assignedServiceBlockIds);
}

bool TherapistDetailState::hasRole(TherapistRole role) const {
    return std::find(roles.begin(), roles.end(), role) != roles.end();
}

bool TherapistDetailState::hasServiceBlock(qint64 id) const {
    return std::find(assignedServiceBlockIds.begin(), assignedServiceBlockIds.end(), id) !=
           assignedServiceBlockIds.end();
}

QStringList TherapistDetailState::roleTexts() const {
    QStringList out;
    for (TherapistRole r : roles) out << storedText(r);
    return out;
}

// Without a selection this is the empty text, which setGender() of the view model takes back as no
// gender.
QString TherapistDetailState::genderName() const { return gender ? enumName(*gender) : QString(); }

QVariantList TherapistDetailState::assignedServiceBlockIdList() const {
    QVariantList out;
    for (qint64 id : assignedServiceBlockIds) out << id;
    return out;
}

int nextFreeTherapistColorIndex(const std::vector<TherapistWithDetails>& therapists) {
    // Petrol and teal (1 and 2) are never handed out to a new therapist.
    static constexpr std::array<int, 8> kOffered{0, 3, 4, 5, 6, 7, 8, 9};
    // The order of kOffered decides the result: with 0, 3 and 5 in use the answer is 4, and a
    // therapist who has colour 1 or 2 blocks nothing.
    for (int index : kOffered) {
        const bool used = std::any_of(therapists.begin(), therapists.end(),
                                      [index](const TherapistWithDetails& t) { return t.therapist.color == index; });
        if (!used) return index;
    }
    // Reached when all eight offered colours are taken, or would be for no smaller reason; from
    // then on new therapists share colour 0.
    return 0;
}

std::vector<TherapistRole> therapistRoleSet(const std::optional<QString>& roles) {
    std::vector<TherapistRole> out;
    // The view borrows the caller's string without copying it, so it is used only inside this
    // call.
    const OptText text = roles ? OptText(QStringView(*roles)) : std::nullopt;
    // withMember() appends a role only when it is not in the list yet, so a repeated role keeps
    // its first position. sameSet() relies on this: it compares sizes and membership and does not
    // count duplicates.
    for (TherapistRole r : parseTherapistRoleList(text)) out = withMember(std::move(out), r, true);
    return out;
}

std::optional<GenderType> genderByMemberName(const std::optional<QString>& text) {
    return text ? fromNameExact<GenderType>(QStringView(*text)) : std::nullopt;
}

}  // namespace halvex
