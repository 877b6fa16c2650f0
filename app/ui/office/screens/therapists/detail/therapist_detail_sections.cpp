// The values of the therapist page's header and sections.
#include "ui/office/screens/therapists/detail/therapist_detail_sections.h"

#include "data/billing/treatment_rules.h"
#include "data/services/avatar_generator/avatar_generator.h"
#include "ui/office/screens/therapists/detail/therapist_detail_view_model.h"

#include <QColor>
#include <QVariantList>

#include <algorithm>
#include <array>

namespace halvex {

namespace {

// Turns the therapist detail state into maps and lists of plain values for QML and reads without
// changing anything, so the results can be compared to detect a change. therapistSectionValues()
// puts them together: flags, roles, treatments and service blocks are there in every case, while
// header, colour, admin and weekday values need a loaded record. Stored values come from the
// record and values being edited from the state or the text controllers, so the two can differ
// during an edit. The palette functions serve the colour choice and share one numbering, the
// position in the palette.
constexpr std::array<const char16_t*, 10> kPaletteNames{u"Grün",  u"Petrol",  u"Teal",   u"Blau",   u"Lila",
                                                        u"Rosé",  u"Amber",   u"Koralle", u"Indigo", u"Pflaume"};

struct RoleLook {
    int icon;
    bool rounded;
};
RoleLook roleLook(TherapistRole role) {
    switch (role) {
        case TherapistRole::physiotherapist: return {0xE11E, true};
        case TherapistRole::heilpraktiker: return {0xF7FE, false};
        case TherapistRole::sportTherapist: return {0xF6E6, false};
    }
    // Reached for a value outside the enumerators; the role is then drawn with icon 0.
    return {0, false};
}

// Lists the practice's selectable treatments of one therapy type and marks those the therapist
// offers. An offered treatment that fails the filters gets no row.
QVariantList treatmentRows(const std::vector<Treatment>& all, AppointmentType type,
                           const std::vector<Treatment>& offered) {
    QVariantList rows;
    for (const Treatment& t : selectableTreatments(treatmentsForTherapyType(all, type))) {
        // The test for t.id comes first because two missing ids compare equal, which would mark an
        // unsaved treatment as offered.
        const bool on = t.id && std::any_of(offered.begin(), offered.end(), [&](const Treatment& o) { return o.id == t.id; });
        rows << QVariantMap{{u"id"_qs, t.id ? QVariant(*t.id) : QVariant()}, {u"name"_qs, t.name}, {u"offered"_qs, on}};
    }
    return rows;
}

// A PIN counts as set when hash and salt are both present and not empty; one without the other
// reads as no PIN.
bool hasPin(const Therapist& t) {
    return t.unlockPinHash && !t.unlockPinHash->isEmpty() && t.unlockPinSalt && !t.unlockPinSalt->isEmpty();
}

// Roles come from the state, so a tick shows at once, while name, gender and picture come from the
// stored record and stay unchanged while the form is edited.
QVariantMap headerValues(const TherapistDetailState& s, const Therapist& t) {
    const bool female = isFemaleGender(t.gender);
    QVariantList pills;
    for (TherapistRole role : s.roles) {
        const RoleLook look = roleLook(role);
        // The pills know two forms: a gender that isFemaleGender() does not accept, an unset one
        // included, gets the male label.
        pills << QVariantMap{{u"label"_qs, labelForGender(role, female ? GenderType::female : GenderType::male)},
                             {u"icon"_qs, look.icon},
                             {u"rounded"_qs, look.rounded}};
    }
    const QString image = t.imageUrl.value_or(QString());
    return {{u"name"_qs, t.formattedName()},
            {u"person"_qs, QVariantMap{{u"firstName"_qs, t.firstName}, {u"lastName"_qs, t.lastName}, {u"imageUrl"_qs, image}}},
            {u"imageUrl"_qs, image},
            {u"borderColor"_qs, therapistPaletteColor(t.color).name(QColor::HexArgb)},
            {u"pills"_qs, pills},
            {u"pillTooltip"_qs, female ? u"Rolle der Therapeutin"_qs : u"Rolle des Therapeuten"_qs}};
}

QVariantMap adminValues(const TherapistDetailViewModel& vm, const Therapist& t) {
    // The button text depends on this and on the practice: empty in a test practice, otherwise
    // "PIN ändern" with a PIN and "PIN vergeben" without.
    const bool pin = hasPin(t);
    // Read from the text field and not from the record, so the row follows the typing: " 28 " is
    // shown as "28" and a blank field as a dash.
    const QString vacation = vm.vacationDaysController.text().trimmed();
    return {{u"vacationText"_qs, vacation.isEmpty() ? u"–"_qs : vacation},
            // The row tells only whether a PIN is set, in a test practice too.
            {u"pinText"_qs, pin ? u"• • • •"_qs : u"Noch kein PIN"_qs},
            {u"pinButton"_qs, vm.isTestPractice() ? QString() : pin ? u"PIN ändern"_qs : u"PIN vergeben"_qs},
            {u"active"_qs, t.active},
            {u"activeLabel"_qs, t.active ? u"Therapeut deaktivieren"_qs : u"Therapeut aktivieren"_qs},
            {u"activeIcon"_qs, t.active ? 0xE510 : 0xF565},
            {u"recordId"_qs, t.id ? QVariant(*t.id) : QVariant()},
            {u"deleteQuestion"_qs, u"Soll der Therapeut "_qs + t.formattedName() + u" wirklich gelöscht werden?"_qs}};
}

// Gives a row for each role in the table, held or not, so that missing roles can be ticked. Labels
// follow the gender chosen in the form, unlike the header's pills, which follow the stored one.
QVariantList roleRows(const TherapistDetailState& s) {
    const bool female = s.gender == GenderType::female;
    QVariantList rows;
    for (const auto& entry : EnumTable<TherapistRole>::entries) {
        const TherapistRole role = entry.member;
        const RoleLook look = roleLook(role);
        const bool held = s.hasRole(role);
        // The role is passed on under its stored name, the same text the database uses.
        rows << QVariantMap{{u"role"_qs, entry.stored.toString()},
                            {u"label"_qs, labelForGender(role, s.gender)},
                            {u"subtitle"_qs, description(role)},
                            {u"icon"_qs, look.icon},
                            {u"rounded"_qs, look.rounded},
                            {u"held"_qs, held},
                            {u"tooltip"_qs, (female ? u"Die Therapeutin"_qs : u"Der Therapeut"_qs) +
                                                (held ? u" hat diese Rolle."_qs : u" hat diese Rolle nicht."_qs)}};
    }
    return rows;
}

}  // namespace

// Accepts any index and wraps it into the ten palette entries. Index 12 gives entry 2 with the
// name "Farbe 13"; index -1 gives entry 9, "Pflaume".
QVariantMap therapistPaletteEntry(qint64 index) {
    // The remainder of a negative number is negative or zero in C++, so 10 is added before the
    // second remainder: -1 becomes 9, and 3 stays 3.
    const std::size_t at = std::size_t(((index % 10) + 10) % 10);
    const QColor color = therapistPaletteColor(index);
    const QString name = index > 9 ? u"Farbe "_qs + QString::number(index + 1) : QString::fromUtf16(kPaletteNames[at]);
    return {{u"index"_qs, qint64(at)},
            {u"name"_qs, name},
            {u"colorText"_qs, color.name(QColor::HexRgb).toUpper()},
            {u"color"_qs, color.name(QColor::HexArgb)}};
}

QVariantList TherapistPalette::pickerIndexes() const {
    QVariantList out;
    // The picker leaves out 1 and 2. Those entries keep their names, so a therapist already stored
    // with one of them is still shown properly.
    for (int i : {0, 3, 4, 5, 6, 7, 8, 9}) out << i;
    return out;
}

int TherapistPalette::indexOf(const QColor& color) const {
    for (std::size_t i = 0; i < kTherapistPalette.size(); ++i)
        if (QColor::fromRgba(kTherapistPalette[i]).rgba() == color.rgba()) return int(i);
    return -1;
}

QString TherapistPalette::generatorColorText(const QColor& color) const { return AvatarGenerator::accentText(color); }

QVariantMap therapistSectionValues(const TherapistDetailViewModel& vm) {
    const TherapistDetailState& s = vm.state();
    const Therapist* t = s.therapist ? &s.therapist->therapist : nullptr;
    // The feed is shown to users without the therapist role and to a therapist on their own page.
    // An unset gender is passed as "notSpecified", and a missing link as an empty text.
    QVariantMap v{{u"editMode"_qs, s.editMode},
                  {u"assignmentEditMode"_qs, s.assignmentEditMode},
                  {u"saving"_qs, vm.isSaving()},
                  {u"isAdmin"_qs, vm.isAdmin()},
                  {u"canManage"_qs, vm.canManageThisTherapist()},
                  {u"canEditImage"_qs, vm.canEditImage()},
                  {u"canSeePersonal"_qs, vm.canSeePersonalSections()},
                  {u"showFeed"_qs, !vm.isTherapistRole() || vm.isOwnTherapist()},
                  {u"requestOnly"_qs, vm.absencesAreRequestOnly()},
                  {u"canModerate"_qs, vm.canModerateAbsences()},
                  {u"rosterMode"_qs, vm.rosterMode()},
                  {u"showWeekends"_qs, vm.showWeekends()},
                  {u"isTestPractice"_qs, vm.isTestPractice()},
                  {u"feedUrl"_qs, vm.calendarFeedUrl().value_or(QString())},
                  {u"gender"_qs, s.gender ? enumName(*s.gender) : u"notSpecified"_qs},
                  {u"roles"_qs, roleRows(s)},
                  {u"firstNameSuggestions"_qs, s.firstNameSuggestion ? QStringList{*s.firstNameSuggestion} : QStringList{}}};
    QVariantList genders;
    for (GenderType g : {GenderType::male, GenderType::female, GenderType::diverse})
        genders << QVariantMap{{u"value"_qs, enumName(g)}, {u"label"_qs, label(g)}};
    v[u"genders"_qs] = genders;

    // Without a record nothing is offered, but the treatments are still listed, each marked as not
    // offered.
    const std::vector<Treatment> offered = s.therapist ? s.therapist->treatments : std::vector<Treatment>{};
    // Rows are filled even when the role is not held; `shown` alone tells the view whether to draw
    // the section, so ticking the role reveals it with its content ready.
    v[u"physio"_qs] = QVariantMap{{u"shown"_qs, s.hasRole(TherapistRole::physiotherapist)},
                                  {u"rows"_qs, treatmentRows(s.treatments, AppointmentType::physiotherapie, offered)}};
    v[u"sport"_qs] = QVariantMap{{u"shown"_qs, s.hasRole(TherapistRole::sportTherapist)},
                                 {u"rows"_qs, treatmentRows(s.treatments, AppointmentType::sporttherapie, offered)}};
    QVariantList blocks;
    // Assignment is read from the ids in the state, where open ticks already lie over the stored
    // record. A block without an id counts as not assigned.
    for (const HeilpraktikerServiceBlock& b : s.serviceBlocks)
        blocks << QVariantMap{{u"id"_qs, b.id ? QVariant(*b.id) : QVariant()},
                              {u"name"_qs, b.name},
                              {u"assigned"_qs, b.id && s.hasServiceBlock(*b.id)}};
    v[u"serviceBlocks"_qs] = blocks;

    // Without a record these keys are missing from the map altogether, so the view must test
    // `hasTherapist` or the key before reading them.
    if (t) {
        v[u"header"_qs] = headerValues(s, *t);
        // The palette entry describes the stored index, wrapped where needed; `current` is added
        // separately from the record's own getColor().
        QVariantMap color = therapistPaletteEntry(t->color);
        color[u"firstName"_qs] = t->firstName;
        color[u"formattedName"_qs] = t->formattedName();
        color[u"current"_qs] = QColor::fromRgba(t->getColor()).name(QColor::HexArgb);
        v[u"color"_qs] = color;
        v[u"admin"_qs] = adminValues(vm, *t);
        QVariantList weekdays;
        for (int d : workingWeekdays(*s.therapist)) weekdays << d;
        v[u"workingWeekdays"_qs] = weekdays;
    }
    return v;
}

}  // namespace halvex
