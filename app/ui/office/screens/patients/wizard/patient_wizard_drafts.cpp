// The draft prescriptions: their appointment counts, form type and insurance, therapy types, treatments
// and therapists, and the values the step views draw of them.
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "data/billing/treatment_rules.h"

#include <QQmlEngine>

#include <algorithm>

namespace halvex {

// Returns the count field of a draft and creates it on first use. The initial text matters only
// then: for a known key it is ignored, so a typed count survives later calls.
TextController& PatientWizardViewModel::countField(int key, const QString& initialText) {
    auto it = m_countControllers.find(key);
    if (it != m_countControllers.end()) return *it->second;
    auto field = std::make_unique<TextController>(initialText);
    // Handed to QML by countControllerFor: the map owns it, never the script engine.
    QQmlEngine::setObjectOwnership(field.get(), QQmlEngine::CppOwnership);
    // Typing does not touch the draft itself; it only tells the views to refresh. commitCounts
    // carries the text over.
    connect(field.get(), &TextController::textChanged, this, [this] { notifyStateChanged(); });
    return *m_countControllers.emplace(key, std::move(field)).first->second;
}

// A new field starts at 6 with statutory insurance and at 10 otherwise, also while no insurance is
// chosen.
TextController* PatientWizardViewModel::countControllerFor(int key) {
    return &countField(key, state().insuranceType == InsuranceType::law ? u"6"_qs : u"10"_qs);
}

// Copies the field texts into the drafts. Until this runs, a draft's appointmentCount can differ
// from what the screen shows, so it has to be called before the counts are read from the state. A
// text of " 12 " is stored as "12".
void PatientWizardViewModel::commitCounts() {
    PatientWizardState next = state();
    for (PatientWizardPrescription& d : next.prescriptions) d.appointmentCount = countControllerFor(d.key)->text().trimmed();
    setState(std::move(next));
}

// Without a given type the new draft takes the first of the practice's therapy types that no draft
// uses yet. With types A and B and one draft on A, it gets B; when all are used, it gets the
// default type.
void PatientWizardViewModel::addPrescription(std::optional<AppointmentType> type) {
    std::vector<AppointmentType> free;
    for (AppointmentType t : state().therapyTypes)
        if (std::none_of(state().prescriptions.begin(), state().prescriptions.end(),
                         [t](const PatientWizardPrescription& d) { return d.therapyType == t; }))
            free.push_back(t);
    const AppointmentType chosen = type ? *type : (free.empty() ? defaultTherapyType() : free.front());
    // Keys count upwards and are not handed out again after a removal, so a new draft never picks
    // up the count field of a removed one.
    const int key = m_nextPrescriptionKey++;
    // Creates the field now, with the default for the insurance chosen at this moment.
    countControllerFor(key);
    PatientWizardState next = state();
    // The count given here is only a start value: with statutory insurance the field already shows
    // 6, and commitCounts replaces the 10 with the field's text.
    next.prescriptions.push_back(
        {.key = key, .therapyType = chosen, .appointmentCount = u"10"_qs, .formType = effectiveFormType()});
    setState(std::move(next));
    m_asksTreatments = true;
    recomputeSteps();
}

void PatientWizardViewModel::ensureFirstPrescription() {
    if (state().prescriptions.empty()) {
        addPrescription(slotTherapyType());
        return;
    }
    const auto slotType = slotTherapyType();
    // With drafts already present, the slot's therapy type is looked for once only. If the user
    // removes or changes that draft later, another call does not bring it back.
    if (m_slotPrescriptionEnsured || !slotType) return;
    m_slotPrescriptionEnsured = true;
    if (std::none_of(state().prescriptions.begin(), state().prescriptions.end(),
                     [&](const PatientWizardPrescription& d) { return d.therapyType == *slotType; }))
        addPrescription(slotType);
}

void PatientWizardViewModel::selectPrescriptionFormType(std::optional<PrescriptionFormType> type) {
    m_entered = true;
    m_selectedFormType = type;
    PatientWizardState next = state();
    // Drafts with an existingId keep the form type they came with; only new ones follow the
    // choice.
    for (PatientWizardPrescription& d : next.prescriptions)
        if (!d.existingId) d.formType = type;
    setState(std::move(next));
    // Some form types imply an insurance, which is then selected as well and may change the
    // default counts. That call notifies the views itself, so the explicit notification is needed
    // only on the other path.
    const std::optional<InsuranceType> insurance = type ? defaultInsuranceType(*type) : std::nullopt;
    if (insurance) selectInsuranceType(insurance);
    else notifyStateChanged();
}

void PatientWizardViewModel::selectInsuranceType(std::optional<InsuranceType> type) {
    PatientWizardState next = state();
    next.insuranceType = type;
    setState(std::move(next));
    // Clearing the insurance leaves the counts as they are, since there is no default to follow.
    if (!type) return;
    // Only counts that are still a default or empty follow the insurance; a typed one stays.
    const QString count = *type == InsuranceType::law ? u"6"_qs : u"10"_qs;
    for (const PatientWizardPrescription& d : state().prescriptions) {
        TextController* field = countControllerFor(d.key);
        // The decision rests on the text alone. With counts of "6", "12" and an empty field, a
        // switch to private insurance gives "10", "12" and "10".
        const QString current = field->text().trimmed();
        if (current == u"6" || current == u"10" || current.isEmpty()) field->setText(count);
    }
    notifyStateChanged();
}

// The common path for edits of one draft: it changes a copy of the state and sets it as a whole.
// An unknown key changes no draft but still marks the wizard as entered.
void PatientWizardViewModel::updateDraft(int key, const std::function<void(PatientWizardPrescription&)>& change) {
    m_entered = true;
    PatientWizardState next = state();
    for (PatientWizardPrescription& d : next.prescriptions)
        if (d.key == key) change(d);
    setState(std::move(next));
}

// Treatments and therapists are offered by therapy type, so the ones picked for the old type are
// dropped with it.
void PatientWizardViewModel::selectTherapyType(int key, AppointmentType type) {
    updateDraft(key, [type](PatientWizardPrescription& d) {
        d.therapyType = type;
        d.treatments.clear();
        d.therapists.clear();
    });
}

void PatientWizardViewModel::removePrescription(int key) {
    // The last draft cannot be removed; the wizard keeps at least one.
    if (state().prescriptions.size() <= 1) return;
    m_entered = true;
    PatientWizardState next = state();
    std::erase_if(next.prescriptions, [key](const PatientWizardPrescription& d) { return d.key == key; });
    setState(std::move(next));
    if (auto it = m_countControllers.find(key); it != m_countControllers.end()) {
        // The views may still hold the field while this call runs, so it is cut off from the view
        // model and deleted later by the event loop. Erasing the entry without release() would
        // delete it at once.
        it->second->disconnect(this);
        it->second.release()->deleteLater();
        m_countControllers.erase(it);
    }
    recomputeSteps();
}

void PatientWizardViewModel::toggleTreatment(int key, const Treatment& treatment) {
    updateDraft(key, [&](PatientWizardPrescription& d) {
        // Treatments are compared by id, so a copy loaded at another time still switches the
        // picked one off.
        const auto it = std::find_if(d.treatments.begin(), d.treatments.end(),
                                     [&](const Treatment& t) { return t.id == treatment.id; });
        if (it != d.treatments.end()) d.treatments.erase(it);
        else d.treatments.push_back(treatment);
    });
}

void PatientWizardViewModel::toggleTherapist(int key, const Therapist& therapist) {
    updateDraft(key, [&](PatientWizardPrescription& d) {
        const auto it = std::find_if(d.therapists.begin(), d.therapists.end(),
                                     [&](const Therapist& t) { return t.id == therapist.id; });
        if (it != d.therapists.end()) d.therapists.erase(it);
        else d.therapists.push_back(therapist);
    });
}

bool PatientWizardViewModel::canAddPrescription() const {
    const PatientWizardState& s = state();
    // One draft for each therapy type is the limit: with two types a second draft is allowed, a
    // third is not. The first draft is allowed even when no types are known.
    return s.prescriptions.empty() || s.prescriptions.size() < s.therapyTypes.size();
}

// Leaves out the types used by other drafts but keeps this draft's own. With types A, B and C,
// this draft on A and another on B, the result is A and C.
std::vector<AppointmentType> PatientWizardViewModel::selectableTypesFor(const PatientWizardPrescription& draft) const {
    std::vector<AppointmentType> taken;
    for (const PatientWizardPrescription& d : state().prescriptions)
        if (d.key != draft.key) taken.push_back(d.therapyType);
    std::vector<AppointmentType> out;
    for (AppointmentType t : state().therapyTypes)
        if (t == draft.therapyType || std::find(taken.begin(), taken.end(), t) == taken.end()) out.push_back(t);
    return out;
}

std::vector<Treatment> PatientWizardViewModel::selectableTreatmentsFor(const PatientWizardPrescription& draft) const {
    const QString term = state().treatmentSearch.trimmed().toLower();
    std::vector<Treatment> list =
        selectableTreatments(treatmentsForTherapyType(std::vector<Treatment>(state().allTreatments.begin(),
                                                                             state().allTreatments.end()),
                                                      draft.therapyType));
    // Sorted without regard to case, and before the search, so filtering keeps the order.
    std::stable_sort(list.begin(), list.end(),
                     [](const Treatment& a, const Treatment& b) { return a.name.toLower() < b.name.toLower(); });
    if (term.isEmpty()) return list;
    std::erase_if(list, [&](const Treatment& t) {
        // A treatment stays when its name or its short name contains the term. A missing short
        // name counts as empty and cannot match, as the term is not empty here.
        return !t.name.toLower().contains(term) && !t.shortName.value_or(QString()).toLower().contains(term);
    });
    return list;
}

std::vector<Therapist> PatientWizardViewModel::selectableTherapistsFor(const PatientWizardPrescription& draft) const {
    std::vector<Therapist> out;
    for (const Therapist& t : state().allTherapists) {
        const auto roles = t.roleList();
        // Therapists without any role are offered for every therapy type, the others only for the
        // type their roles map to.
        if (roles.empty() || appointmentTypeFromTherapistRoles(roles) == draft.therapyType) out.push_back(t);
    }
    return out;
}

void PatientWizardViewModel::chooseFormType(const QString& name) {
    // An unknown name is ignored and leaves the selection as it was.
    if (const auto type = fromNameExact<PrescriptionFormType>(name)) selectPrescriptionFormType(type);
}

void PatientWizardViewModel::chooseTherapyType(int key, const QString& name) {
    if (const auto type = fromNameExact<AppointmentType>(name)) selectTherapyType(key, *type);
}

void PatientWizardViewModel::toggleTreatmentId(int key, qint64 id) {
    // All known treatments are searched first, then those picked in this draft, so a picked one
    // that is no longer in the list can still be switched off. A copy is passed on, independent of
    // the state that the toggle replaces.
    for (const Treatment& t : state().allTreatments)
        if (t.id == id) return toggleTreatment(key, Treatment(t));
    for (const PatientWizardPrescription& d : state().prescriptions)
        for (const Treatment& t : d.treatments)
            if (d.key == key && t.id == id) return toggleTreatment(key, Treatment(t));
}

// Works like toggleTreatmentId: a picked therapist missing from the list can still be removed.
void PatientWizardViewModel::toggleTherapistId(int key, qint64 id) {
    for (const Therapist& t : state().allTherapists)
        if (t.id == id) return toggleTherapist(key, Therapist(t));
    for (const PatientWizardPrescription& d : state().prescriptions)
        for (const Therapist& t : d.therapists)
            if (d.key == key && t.id == id) return toggleTherapist(key, Therapist(t));
}

QVariantList PatientWizardViewModel::formTypeOptions() const {
    QVariantList out;
    // While no form type is selected, the comparison is false for each entry and none is marked.
    for (PrescriptionFormType t : prescriptionFormTypes())
        out << QVariantMap{{u"name"_qs, enumName(t)}, {u"label"_qs, label(t)}, {u"selected"_qs, m_selectedFormType == t}};
    return out;
}

QString PatientWizardViewModel::formTypeHint() const {
    if (!m_selectedFormType) return {};
    switch (*m_selectedFormType) {
    case PrescriptionFormType::statutoryBlanko:
        return u"Blankoverordnung: Heilmittel, Menge und Frequenz wählt die Praxis. Gültig 16 Wochen ab Ausstellungsdatum."_qs;
    case PrescriptionFormType::dischargeManagement:
        return u"Entlassmanagement: Behandlung muss innerhalb von 7 Kalendertagen nach der Entlassung beginnen und ist "
               u"nach 12 Kalendertagen abgeschlossen. Ausstellungsdatum = Entlassdatum."_qs;
    case PrescriptionFormType::dentist:
        return u"Zahnärztliche Verordnung: kein ICD-10-Code, die Indikation steht im Indikationsschlüssel."_qs;
    case PrescriptionFormType::professionalAssociation:
        return u"Berufsgenossenschaft (Formular F 2400): Unfalltag und Aktenzeichen des Unfallversicherungsträgers "
               u"gehören dazu."_qs;
    default:
        return {};
    }
}

QVariantList PatientWizardViewModel::draftViews() const {
    const PatientWizardState& s = state();
    const bool several = s.prescriptions.size() > 1;
    QVariantList out;
    for (const PatientWizardPrescription& d : s.prescriptions) {
        QVariantList types, treatments, therapists;
        for (AppointmentType t : selectableTypesFor(d))
            types << QVariantMap{{u"name"_qs, enumName(t)}, {u"label"_qs, label(t)}, {u"selected"_qs, t == d.therapyType}};
        // The search narrows only what is shown: a picked treatment that does not match disappears
        // from this list but stays in the draft.
        for (const Treatment& t : selectableTreatmentsFor(d)) {
            const bool on = std::any_of(d.treatments.begin(), d.treatments.end(),
                                        [&](const Treatment& x) { return x.id == t.id; });
            treatments << QVariantMap{{u"id"_qs, t.id.value_or(0)}, {u"label"_qs, t.name}, {u"selected"_qs, on}};
        }
        for (const Therapist& t : selectableTherapistsFor(d)) {
            const bool on = std::any_of(d.therapists.begin(), d.therapists.end(),
                                        [&](const Therapist& x) { return x.id == t.id; });
            therapists << QVariantMap{{u"id"_qs, t.id.value_or(0)},
                                      {u"label"_qs, (t.firstName + u' ' + t.lastName).trimmed()},
                                      {u"selected"_qs, on}};
        }
        // The key lets the views name the draft in later calls such as toggleTreatmentId. The
        // heading stays empty for a single draft, where there is nothing to tell apart.
        out << QVariantMap{{u"key"_qs, d.key},
                           {u"heading"_qs, several ? label(d.therapyType) + u"-Rezept"_qs : QString()},
                           {u"types"_qs, types},
                           {u"treatments"_qs, treatments},
                           {u"therapists"_qs, therapists}};
    }
    return out;
}

QString PatientWizardViewModel::noPrescriptionText() const {
    const QString name = m_args.patient ? m_args.patient->patient.formattedName() : QString();
    const QString tail = u" läuft gerade kein Rezept. Erstelle ein neues — oder plane den Termin ohne Rezept."_qs;
    // Without a patient, or with an empty name, the sentence speaks of "diesen Patienten" instead.
    return name.isEmpty() ? u"Für diesen Patienten"_qs + tail : u"Für "_qs + name + tail;
}

}  // namespace halvex
