// What the wizard's step views call: form and insurance type with the default counts, adding and typing
// drafts, the treatment search, the therapists per type with their priority, and removing a draft.
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// A null roles pointer leaves the roles at their default, which stands for a therapist without any
// role.
Therapist therapist(qint64 id, const char16_t* first, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs;
    if (roles) t.roles = QString::fromUtf16(roles);
    return t;
}

// Without further arguments this gives an ordinary physiotherapy treatment; a null shortName
// leaves the short name at its default.
Treatment treatment(qint64 id, const char16_t* name, const char16_t* shortName = nullptr,
                    const QString& type = u"physiotherapie"_qs, bool initial = false) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = QString::fromUtf16(name), t.priceCents = 2500;
    if (shortName) t.shortName = QString::fromUtf16(shortName);
    t.therapyType = type;
    t.initialConsultation = initial;
    return t;
}

// Builds a view model on streams the test controls. The view model is declared last and so
// destroyed first, while the toasts it points to and the streams still exist.
struct Wizard {
    test::RecordingToasts toasts;
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    Stream<std::vector<Treatment>> treatments = Stream<std::vector<Treatment>>::replaying();
    Stream<std::optional<Office>> practice = Stream<std::optional<Office>>::replaying();
    std::unique_ptr<PatientWizardViewModel> vm;

    // The default team covers two therapy types, which leaves room for a second draft; a team with
    // one type does not.
    explicit Wizard(std::vector<Therapist> team = {therapist(1, u"Katrin", u"physiotherapist"),
                                                   therapist(2, u"Sven", u"sport_therapist")},
                    std::vector<Treatment> catalogue = {}) {
        vm = std::make_unique<PatientWizardViewModel>(
            PatientWizardViewModel::Arguments{.initialName = u"Lea Brandt"_qs},
            PatientWizardViewModel::Dependencies{
                .toast = &toasts, .therapists = therapists, .treatments = treatments, .practice = practice});
        // The data is added after the view model exists. The tests read the state straight after
        // construction without running an event loop, so they rely on these values having arrived
        // by then.
        Office office;
        office.id = 1;
        office.gkvEnabled = true;
        practice.add(office);
        treatments.add(std::move(catalogue));
        therapists.add(std::move(team));
    }
    // The index is the draft's position, which shifts when an earlier draft is removed; the key
    // stays. An index without a draft throws through at().
    const PatientWizardPrescription& draft(std::size_t i = 0) const { return vm->state().prescriptions.at(i); }
    // Reads the text in the draft's input field, not the draft's appointmentCount, so it shows
    // what the user would see.
    QString count(std::size_t i = 0) const { return vm->countControllerFor(draft(i).key)->text(); }
};

QStringList names(const std::vector<Treatment>& list) {
    QStringList out;
    for (const Treatment& t : list) out << t.name;
    return out;
}

// Dereferences each id unchecked, so it is only for therapists that have one, as those built by
// therapist() do.
std::vector<qint64> ids(const std::vector<Therapist>& list) {
    std::vector<qint64> out;
    for (const Therapist& t : list) out.push_back(*t.id);
    return out;
}

// Each row picks a form, types a count, then picks another form. Law brings 6 and private 10, but
// only where the field is empty or still holds a default: 10 becomes 6 on the way from private to
// statutory, while 8 stays 8. The row with " 10 " shows that blanks around a default do not make
// it a typed count.
TEST(PatientWizardStepOperationsTest, TheFormTypeSetsTheInsuranceAndReplacesOnlyDefaultCounts) {
    using F = PrescriptionFormType;
    using I = InsuranceType;
    struct Case {
        F before, form;
        QString typed;  // what stands in the count field before the second choice
        std::optional<I> insurance;
        QString count;
    };
    const std::vector<Case> cases{
        {F::private_, F::statutory, u"10"_qs, I::law, u"6"_qs},
        {F::private_, F::statutoryBlanko, u""_qs, I::law, u"6"_qs},
        {F::private_, F::dentist, u" 10 "_qs, I::law, u"6"_qs},
        {F::private_, F::dischargeManagement, u"10"_qs, I::law, u"6"_qs},
        {F::statutory, F::private_, u"6"_qs, I::private_, u"10"_qs},
        {F::statutory, F::professionalAssociation, u"6"_qs, I::professionalAssociation, u"10"_qs},
        // "Sonstiges" implies no insurance: type and count stay.
        {F::statutory, F::other, u"6"_qs, I::law, u"6"_qs},
        {F::private_, F::other, u"10"_qs, I::private_, u"10"_qs},
        // A typed count survives every change.
        {F::private_, F::statutory, u"8"_qs, I::law, u"8"_qs},
        {F::statutory, F::private_, u"8"_qs, I::private_, u"8"_qs},
    };
    for (const Case& c : cases) {
        Wizard w;
        // A second draft shows that the form choice reaches every draft, not just the first.
        w.vm->addPrescription(AppointmentType::sporttherapie);
        w.vm->selectPrescriptionFormType(c.before);
        // Typed after the first choice, so that the defaults which that choice sets cannot
        // overwrite the row's starting text.
        for (std::size_t i = 0; i < 2; ++i) w.vm->countControllerFor(w.draft(i).key)->setText(c.typed);
        w.vm->selectPrescriptionFormType(c.form);
        // Names the row in a failure message, since all rows share the same expectations.
        const std::string label = enumName(c.before).toStdString() + " -> " + enumName(c.form).toStdString() + " / " +
                                  c.typed.toStdString();
        EXPECT_EQ(w.vm->state().insuranceType, c.insurance) << label;
        EXPECT_EQ(w.count(0), c.count) << label;
        EXPECT_EQ(w.count(1), c.count) << label;
        EXPECT_EQ(w.draft(0).formType, c.form) << label;
        EXPECT_EQ(w.draft(1).formType, c.form) << label;
    }
}

// The new draft's field starts at 6 under law. Switching to selfPayer then turns both fields to
// 10, because neither was edited by hand.
TEST(PatientWizardStepOperationsTest, NewCountFieldsStartWithTheInsurancesDefault) {
    Wizard w;
    w.vm->selectInsuranceType(InsuranceType::law);
    w.vm->addPrescription();
    EXPECT_EQ(w.count(1), u"6"_qs);
    w.vm->selectInsuranceType(InsuranceType::selfPayer);
    EXPECT_EQ(w.count(0), u"10"_qs);
    EXPECT_EQ(w.count(1), u"10"_qs);
}

TEST(PatientWizardStepOperationsTest, DraftsAndTypeChoicesFollowTheTeamsTherapyTypes) {
    using T = AppointmentType;
    // Physiotherapy and sport: one draft offers both types, two drafts each only their own.
    {
        Wizard w;
        ASSERT_EQ(w.vm->state().prescriptions.size(), 1u);
        EXPECT_TRUE(w.vm->canAddPrescription());
        EXPECT_TRUE(w.vm->offersTherapyTypes());
        // A draft may choose its own type or one that no other draft has taken; here sport is
        // still free.
        EXPECT_EQ(w.vm->selectableTypesFor(w.draft()), (std::vector<T>{T::physiotherapie, T::sporttherapie}));
        w.vm->addPrescription();
        // Called without a type, addPrescription takes the one not yet used. Both types are then
        // taken, so no third draft can be added.
        EXPECT_EQ(w.draft(1).therapyType, T::sporttherapie);
        EXPECT_FALSE(w.vm->canAddPrescription());
        EXPECT_EQ(w.vm->selectableTypesFor(w.draft(0)), std::vector<T>{T::physiotherapie});
        EXPECT_EQ(w.vm->selectableTypesFor(w.draft(1)), std::vector<T>{T::sporttherapie});
        // Two drafts of the same type both keep their own.
        w.vm->selectTherapyType(w.draft(1).key, T::physiotherapie);
        // With both drafts on physiotherapy, sport is free again, so each is offered its own type
        // plus sport.
        EXPECT_EQ(w.vm->selectableTypesFor(w.draft(0)), (std::vector<T>{T::physiotherapie, T::sporttherapie}));
        EXPECT_EQ(w.vm->selectableTypesFor(w.draft(1)), (std::vector<T>{T::physiotherapie, T::sporttherapie}));
        const QVariantList views = w.vm->draftViews();
        ASSERT_EQ(views.size(), 2);
        // The heading names the type once there are two drafts; the single draft further down has
        // an empty one.
        EXPECT_EQ(views[0].toMap()[u"heading"_qs].toString(), u"Physiotherapie-Rezept"_qs);
    }
    // One therapy type: no type chips, and no second draft once one exists.
    {
        Wizard w({therapist(1, u"Katrin", u"physiotherapist"), therapist(3, u"Jonas", u"physiotherapist")});
        EXPECT_FALSE(w.vm->offersTherapyTypes());
        // The one draft already uses the team's only type, so nothing is left for another.
        EXPECT_FALSE(w.vm->canAddPrescription());
        EXPECT_EQ(w.vm->draftViews()[0].toMap()[u"heading"_qs].toString(), QString());
    }
}

// Treatments and therapists belong to a therapy type, so a change of type drops them, while the
// draft's key and typed count survive.
TEST(PatientWizardStepOperationsTest, ChangingTheTherapyTypeEmptiesTheDraftsChoices) {
    Wizard w({therapist(1, u"Katrin", u"physiotherapist"), therapist(2, u"Sven", u"sport_therapist")},
             {treatment(7, u"Krankengymnastik")});
    const int key = w.draft().key;
    w.vm->countControllerFor(key)->setText(u"12"_qs);
    w.vm->next();
    w.vm->toggleTreatment(key, w.vm->state().allTreatments[0]);
    w.vm->toggleTherapist(key, w.vm->state().allTherapists[0]);
    // Makes sure there was a choice to lose; otherwise the empty list below would prove nothing.
    ASSERT_EQ(w.draft().treatments.size(), 1u);
    w.vm->selectTherapyType(key, AppointmentType::sporttherapie);
    EXPECT_EQ(w.draft().therapyType, AppointmentType::sporttherapie);
    EXPECT_TRUE(w.draft().treatments.empty());
    EXPECT_TRUE(w.draft().therapists.empty());
    EXPECT_EQ(w.draft().key, key);
    EXPECT_EQ(w.draft().appointmentCount, u"12"_qs);
}

// The search ignores case and surrounding blanks. "  kg " finds treatments 2 and 3 through their
// short names KG-Bad and KG, as neither full name contains it. "THERAPIE" finds only Manuelle
// Therapie, so the therapy type "physiotherapie" is not searched. Erstbefund is an initial
// consultation and is left out even when the search is empty.
TEST(PatientWizardStepOperationsTest, TheTreatmentSearchMatchesNameOrShortNameWithinTheDraftsType) {
    Wizard w({therapist(1, u"Katrin", u"physiotherapist"), therapist(2, u"Sven", u"sport_therapist")},
             {treatment(1, u"Manuelle Therapie", u"MT"), treatment(2, u"Bewegungsbad", u"KG-Bad"),
              treatment(3, u"krankengymnastik", u"KG"), treatment(4, u"Erstbefund", nullptr, u"physiotherapie"_qs, true),
              treatment(5, u"Gerätetraining", u"KGG", u"sporttherapie"_qs)});
    w.vm->addPrescription(AppointmentType::sporttherapie);
    const struct {
        const char16_t* search;
        QStringList physio, sport;
    } cases[] = {
        {u"", {u"Bewegungsbad"_qs, u"krankengymnastik"_qs, u"Manuelle Therapie"_qs}, {u"Gerätetraining"_qs}},
        {u"  kg ", {u"Bewegungsbad"_qs, u"krankengymnastik"_qs}, {u"Gerätetraining"_qs}},
        {u"THERAPIE", {u"Manuelle Therapie"_qs}, {}},
        {u"befund", {}, {}},
    };
    for (const auto& c : cases) {
        w.vm->treatmentSearch()->setText(QString::fromUtf16(c.search));
        // The state keeps the text as typed, blanks included; trimming affects only the matching.
        EXPECT_EQ(w.vm->state().treatmentSearch, QString::fromUtf16(c.search));
        // The order is by name regardless of case: the lower-case krankengymnastik comes before
        // Manuelle Therapie, where a plain character comparison would put it last.
        EXPECT_EQ(names(w.vm->selectableTreatmentsFor(w.draft(0))), c.physio) << QString::fromUtf16(c.search).toStdString();
        EXPECT_EQ(names(w.vm->selectableTreatmentsFor(w.draft(1))), c.sport) << QString::fromUtf16(c.search).toStdString();
    }
}

TEST(PatientWizardStepOperationsTest, TherapistsAreOfferedByTheirFirstRoleAndKeepTheOrderOfChoice) {
    Wizard w({therapist(1, u"Anna", u"physiotherapist"), therapist(2, u"Ben", u"sport_therapist,physiotherapist"),
              therapist(3, u"Cem", nullptr), therapist(4, u"Dora", u"physiotherapist,sport_therapist")});
    w.vm->addPrescription(AppointmentType::sporttherapie);
    // Only the first role counts: Ben (2) appears under sport and Dora (4) under physiotherapy,
    // though both hold both roles. Cem (3) has no role and is offered for either type.
    EXPECT_EQ(ids(w.vm->selectableTherapistsFor(w.draft(0))), (std::vector<qint64>{1, 3, 4}));
    EXPECT_EQ(ids(w.vm->selectableTherapistsFor(w.draft(1))), (std::vector<qint64>{2, 3}));

    const int key = w.draft(0).key;
    const auto& team = w.vm->state().allTherapists;
    // Copied out of the state, so the toggles below do not depend on references into it while it
    // changes.
    const Therapist a = team[0], b = team[3];
    w.vm->toggleTherapist(key, b);
    w.vm->toggleTherapist(key, a);
    EXPECT_EQ(ids(w.draft(0).therapists), (std::vector<qint64>{4, 1}));
    // The first toggle removes Dora and the second adds her at the end, so {4, 1} becomes {1} and
    // then {1, 4}: choosing again costs a therapist the earlier priority.
    w.vm->toggleTherapist(key, b);
    w.vm->toggleTherapist(key, b);
    EXPECT_EQ(ids(w.draft(0).therapists), (std::vector<qint64>{1, 4}));
    // A toggle changes only the draft whose key was passed.
    EXPECT_TRUE(w.draft(1).therapists.empty());
}

TEST(PatientWizardStepOperationsTest, RemovingADraftKeepsTheLastAndReleasesItsCountField) {
    Wizard w;
    const int first = w.draft().key;
    // The only draft cannot be removed; the call leaves the list as it is.
    w.vm->removePrescription(first);
    ASSERT_EQ(w.vm->state().prescriptions.size(), 1u);

    w.vm->addPrescription();
    const int second = w.draft(1).key;
    // A QPointer turns null when its object is destroyed, so the test can look at the field after
    // removal without touching freed memory.
    QPointer<TextController> field = w.vm->countControllerFor(second);
    field->setText(u"7"_qs);
    w.vm->removePrescription(second);
    // Deferred deletions normally wait for an event loop, and none runs here, so they are
    // delivered by hand before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(field.isNull());
    ASSERT_EQ(w.vm->state().prescriptions.size(), 1u);
    EXPECT_EQ(w.draft().key, first);
    // Removing the second draft frees its therapy type, so a draft can be added again.
    EXPECT_TRUE(w.vm->canAddPrescription());

    QPointer<TextController> kept = w.vm->countControllerFor(first);
    // The view model itself lives until the end of the test, so a null pointer below shows that
    // dispose, not the destructor, released the field.
    w.vm->dispose();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(kept.isNull());
}

// Positions 0 to 69 hold the 70 statutory insurers and 70 to 95 the 26 private ones. Checking both
// sides of the border catches an entry added to or dropped from either group.
TEST(PatientWizardStepOperationsTest, TheInsurerFieldOffersStatutoryThenPrivateInsurers) {
    Wizard w;
    const QStringList names = w.vm->insurerNames();
    ASSERT_EQ(names.size(), 96);
    EXPECT_EQ(names.front(), u"AOK Baden-Württemberg"_qs);
    EXPECT_EQ(names[69], u"vivida bkk"_qs);
    EXPECT_EQ(names[70], u"Allianz"_qs);
    EXPECT_EQ(names.back(), u"WÜRZBURGER Versicherungs-AG"_qs);
    // Near-duplicates stay.
    EXPECT_TRUE(names.contains(u"Techniker"_qs) && names.contains(u"Die Techniker"_qs));
    // QStringList::contains is case-sensitive by default, so this needs both spellings to be
    // present; removing duplicates regardless of case would fail it.
    EXPECT_TRUE(names.contains(u"Universa"_qs) && names.contains(u"uniVersa"_qs));
}

}  // namespace
}  // namespace halvex
