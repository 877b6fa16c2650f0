// The new-patient wizard's pages: which are asked for each way of opening it, the first draft, moving
// on and back, skipping, when a page lets the user go on, and the prefill.
#include "ui/office/screens/patients/wizard/patient_wizard_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using Step = PatientWizardStep;

// The roles text matters more than the names here: a slot of the therapist with "sport_therapist"
// is expected to start the wizard with a sporttherapie draft. Every therapist gets the same last
// name.
Therapist therapist(qint64 id, const char16_t* first, const char16_t* roles) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = QString::fromUtf16(first), t.lastName = u"Thera"_qs;
    t.roles = QString::fromUtf16(roles);
    return t;
}

Treatment treatment(qint64 id, const char16_t* name) {
    Treatment t;
    t.id = id, t.officeId = 1, t.name = QString::fromUtf16(name), t.priceCents = 2500;
    return t;
}

// Passing std::nullopt gives a patient without an insurance type, which is what brings the form
// page back once a draft is added. The availability text is filled so that the prefill can be read
// back.
PatientWithDetails givenPatient(std::optional<QString> insurance = u"law"_qs) {
    PatientWithDetails d;
    d.patient.id = 41, d.patient.officeId = 1, d.patient.firstName = u"Greta"_qs, d.patient.lastName = u"Sommer"_qs;
    d.patient.insuranceType = insurance;
    d.patient.availability = u"vormittags"_qs;
    return d;
}

// The patient id has to stay the 41 of givenPatient(). The 10 appointments show up again in the
// tests through countControllerFor(1).
PrescriptionWithDetails givenPrescription(qint64 id, const char16_t* type, bool withTreatments) {
    PrescriptionWithDetails p;
    p.prescription.id = id, p.prescription.patientId = 41, p.prescription.numberOfAppointments = 10;
    p.prescription.therapyType = QString::fromUtf16(type);
    if (withTreatments) p.treatments = {treatment(7, u"Krankengymnastik")};
    return p;
}

// Holds one view model together with everything it is handed. The toasts and streams are declared
// before vm, so vm is destroyed first and never outlives the toasts it points to. The streams
// replay, so it does not matter whether the view model listens before or after load().
struct Wizard {
    test::RecordingToasts toasts;
    Stream<std::vector<Therapist>> therapists = Stream<std::vector<Therapist>>::replaying();
    Stream<std::vector<Treatment>> treatments = Stream<std::vector<Treatment>>::replaying();
    Stream<std::optional<Office>> practice = Stream<std::optional<Office>>::replaying();
    std::unique_ptr<PatientWizardViewModel> vm;

    // With deliver set to false the streams stay empty, so a test can act before any data has
    // arrived and call load() itself.
    explicit Wizard(PatientWizardViewModel::Arguments args, bool deliver = true) {
        vm = std::make_unique<PatientWizardViewModel>(
            std::move(args),
            PatientWizardViewModel::Dependencies{
                .toast = &toasts, .therapists = therapists, .treatments = treatments, .practice = practice});
        if (deliver) load();
    }
    // The therapists go in last, so the office and the treatments are already there when the list
    // arrives. The tests read the state straight afterwards without running an event loop, so they
    // rely on synchronous delivery.
    void load(std::vector<Therapist> list = {therapist(1, u"Katrin", u"physiotherapist"),
                                             therapist(2, u"Sven", u"sport_therapist")}) {
        Office office;
        office.id = 1;
        office.gkvEnabled = true;
        practice.add(office);
        treatments.add({treatment(7, u"Krankengymnastik"), treatment(8, u"Manuelle Therapie")});
        therapists.add(std::move(list));
    }
    std::vector<Step> steps() const { return vm->activeSteps(); }
};

TEST(PatientWizardStepsTest, TheFourWaysOfOpeningGiveTheirPagesAndFirstDraft) {
    // From the patient list.
    {
        // The last word of the typed name becomes the last name and the words before it the first
        // name: "Anna Lena Berger" gives "Anna Lena" and "Berger".
        Wizard w({.initialName = u"Anna Lena Berger"_qs});
        EXPECT_EQ(w.steps(), (std::vector<Step>{Step::name, Step::contact, Step::prescriptionForm, Step::prescriptions,
                                                Step::treatments, Step::therapists, Step::availability}));
        EXPECT_EQ(w.vm->state().step, Step::name);
        EXPECT_EQ(w.vm->firstName()->text(), u"Anna Lena"_qs);
        EXPECT_EQ(w.vm->lastName()->text(), u"Berger"_qs);
        ASSERT_EQ(w.vm->state().prescriptions.size(), 1u);
        EXPECT_EQ(w.vm->state().prescriptions[0].therapyType, AppointmentType::physiotherapie);
        // Drafts are addressed by their key, which starts at 1, and not by their index: key 1
        // belongs to prescriptions[0].
        EXPECT_EQ(w.vm->countControllerFor(1)->text(), u"10"_qs);
        // The current page counts as reached, so the first of seven pages gives 1/7 and not 0.
        EXPECT_DOUBLE_EQ(w.vm->progressFraction(), 1.0 / 7.0);
    }
    // Statutory insurance chosen before the therapists arrive: the draft's count field shows 6.
    {
        // A single word is taken as the last name and leaves the first name empty. Nothing is
        // delivered yet, so the insurance type is already set when load() brings the data; without
        // that choice the count above was 10.
        Wizard w({.initialName = u"Berger"_qs}, false);
        EXPECT_EQ(w.vm->lastName()->text(), u"Berger"_qs);
        EXPECT_TRUE(w.vm->firstName()->text().isEmpty());
        w.vm->selectInsuranceType(InsuranceType::law);
        w.load();
        EXPECT_EQ(w.vm->countControllerFor(1)->text(), u"6"_qs);
    }
    // From a calendar slot of a sport therapist: no therapist and no availability page.
    {
        // The slot settles both the time and the therapist, so the seven pages shrink to five. The
        // draft's type follows from the role of therapist 2.
        Wizard w({.initialName = u"Jonas"_qs, .preSelectedStart = QDateTime(QDate(2026, 3, 16), QTime(9, 0)),
                  .preSelectedTherapistId = 2});
        EXPECT_EQ(w.steps(), (std::vector<Step>{Step::name, Step::contact, Step::prescriptionForm, Step::prescriptions,
                                                Step::treatments}));
        ASSERT_EQ(w.vm->state().prescriptions.size(), 1u);
        EXPECT_EQ(w.vm->state().prescriptions[0].therapyType, AppointmentType::sporttherapie);
    }
    // A given patient with a given prescription that has treatments.
    {
        // Name, contact and the prescription pages all drop out, because patient, prescription and
        // treatments are known. The availability page is still asked for although its text is
        // prefilled.
        Wizard w({.patient = givenPatient(), .activePrescriptions = {givenPrescription(5, u"physiotherapie", true)}});
        EXPECT_EQ(w.steps(), (std::vector<Step>{Step::therapists, Step::availability}));
        EXPECT_EQ(w.vm->state().step, Step::therapists);
        EXPECT_EQ(w.vm->availability()->text(), u"vormittags"_qs);
        EXPECT_EQ(w.vm->countControllerFor(1)->text(), u"10"_qs);
    }
    // A given patient without active prescription; "Ohne Rezept" leads to the last remaining page.
    {
        Wizard w({.patient = givenPatient()});
        // Being without an active prescription is a page of its own. Skipping there removes it and
        // the therapists page too, and the current step has to move on to a page that is still in
        // the list.
        EXPECT_EQ(w.vm->state().step, Step::noActivePrescription);
        EXPECT_EQ(w.vm->nextLabel(), u"Neues Rezept erstellen"_qs);
        EXPECT_TRUE(w.vm->canSkip());
        w.vm->skipPrescriptions();
        EXPECT_EQ(w.steps(), (std::vector<Step>{Step::availability}));
        EXPECT_EQ(w.vm->state().step, Step::availability);
        EXPECT_TRUE(w.vm->isLastStep());
    }
    // … and at a slot with a therapist nothing is left to ask.
    {
        Wizard w({.patient = givenPatient(), .preSelectedStart = QDateTime(QDate(2026, 3, 16), QTime(9, 0)),
                  .preSelectedTherapistId = 1});
        w.vm->skipPrescriptions();
        // An empty page list together with loaded() means that there is nothing to ask, as opposed
        // to data that has not arrived yet.
        EXPECT_TRUE(w.vm->state().steps.empty());
        EXPECT_TRUE(w.vm->loaded());
    }
    // At a slot whose therapist's type the given prescription has: nothing to ask at all.
    {
        Wizard w({.patient = givenPatient(), .activePrescriptions = {givenPrescription(5, u"physiotherapie", true)},
                  .preSelectedStart = QDateTime(QDate(2026, 3, 16), QTime(9, 0)), .preSelectedTherapistId = 1});
        EXPECT_TRUE(w.steps().empty());
        // Without pages the progress is defined as complete, where a plain quotient would divide
        // by zero.
        EXPECT_DOUBLE_EQ(w.vm->progressFraction(), 1.0);
    }
}

TEST(PatientWizardStepsTest, NextBackAndWhenAPageLetsTheUserGoOn) {
    Wizard w({});
    EXPECT_FALSE(w.vm->canProceed());
    EXPECT_FALSE(w.vm->canGoBack());
    // next() checks the page itself: on a page that cannot proceed it leaves the step where it is.
    w.vm->next();
    EXPECT_EQ(w.vm->state().step, Step::name);
    // The first name alone is not enough. The blanks around it are dropped again in patientName().
    w.vm->firstName()->setText(u" Mia "_qs);
    EXPECT_FALSE(w.vm->canProceed());
    w.vm->lastName()->setText(u"Hahn"_qs);
    EXPECT_EQ(w.vm->patientName(), u"Mia Hahn"_qs);
    // A postcode, when typed, is five digits.
    for (const auto& [zip, passes] : std::vector<std::pair<QString, bool>>{
             {u"7909A"_qs, false}, {u"7909"_qs, false}, {u"790981"_qs, false}, {u" 79098 "_qs, true}, {QString(), true}}) {
        // "7909A" has the right length but a letter, and " 79098 " passes because blanks at the
        // ends do not count. The empty text comes last and passes, so the page can be left after
        // the loop.
        w.vm->zip()->setText(zip);
        EXPECT_EQ(w.vm->canProceed(), passes) << zip.toStdString();
    }
    w.vm->next();
    ASSERT_EQ(w.vm->state().step, Step::contact);

    struct Contact {
        const char16_t* email;
        const char16_t* phone;
        bool passes;
    };
    // Each typed value passes the check of its field's kind; one of both is enough.
    for (const Contact c : {Contact{u"mia@example.de", u"", true}, Contact{u"mia.example.de", u"0171 123", false},
                            Contact{u"  ", u"0171 123", true}, Contact{u"", u"", false},
                            Contact{u"juergen@oeztuerk", u"", false}, Contact{u"juergen@oeztuerk", u"0171 123", false},
                            Contact{u" juergen@oeztuerk.de ", u"", true}, Contact{u"", u"Handy", false}}) {
        // A wrong value blocks the page even beside a good one: "mia.example.de" fails despite the
        // valid phone number, while a blank e-mail counts as not typed. "juergen@oeztuerk" fails
        // for want of a dot in the domain, and "Handy" has no digits.
        w.vm->email()->setText(QString::fromUtf16(c.email));
        w.vm->phone()->setText(QString::fromUtf16(c.phone));
        EXPECT_EQ(w.vm->canProceed(), c.passes) << QString::fromUtf16(c.email).toStdString();
    }
    // The loop ends on a refused pair, so a valid one is set before moving on.
    w.vm->email()->setText(u"mia@example.de"_qs);
    w.vm->phone()->setText(u""_qs);
    w.vm->next();
    ASSERT_EQ(w.vm->state().step, Step::prescriptionForm);
    // No form type is preselected, so the page holds the user until one is chosen.
    EXPECT_FALSE(w.vm->canProceed());
    w.vm->selectPrescriptionFormType(PrescriptionFormType::statutory);
    w.vm->next();
    ASSERT_EQ(w.vm->state().step, Step::prescriptions);
    EXPECT_TRUE(w.vm->canSkip());

    for (const auto& [text, passes] : std::vector<std::pair<QString, bool>>{
             {u"0"_qs, false}, {u"-3"_qs, false}, {u""_qs, false}, {u"zehn"_qs, false}, {u" 12 "_qs, true}}) {
        // Only a whole number above zero passes. The last text, " 12 ", is valid and stays in the
        // field for the next() below.
        w.vm->countControllerFor(1)->setText(text);
        EXPECT_EQ(w.vm->canProceed(), passes) << text.toStdString();
    }
    w.vm->next();
    // Going on writes the field into the draft without its blanks: " 12 " is stored as the text
    // "12".
    EXPECT_EQ(w.vm->state().prescriptions[0].appointmentCount, u"12"_qs);
    EXPECT_EQ(w.vm->state().step, Step::treatments);
    w.vm->back();
    EXPECT_EQ(w.vm->state().step, Step::prescriptions);
    // The last draft cannot be removed: the page keeps it and still lets the user go on.
    w.vm->removePrescription(1);
    ASSERT_EQ(w.vm->state().prescriptions.size(), 1u);
    EXPECT_TRUE(w.vm->canProceed());
    w.vm->addPrescription();
    // The new draft gets the next key, a therapy type the first draft does not use, and the form
    // type chosen earlier. It can proceed at once, so its count field needs no typing.
    EXPECT_EQ(w.vm->state().prescriptions.back().key, 2);
    EXPECT_EQ(w.vm->state().prescriptions.back().therapyType, AppointmentType::sporttherapie);
    EXPECT_EQ(w.vm->state().prescriptions.back().formType, PrescriptionFormType::statutory);
    EXPECT_TRUE(w.vm->canProceed());
}

TEST(PatientWizardStepsTest, TheFormPageBecomingActiveTakesTheUserBackToIt) {
    // A given patient without insurance type whose prescription is given: no form page until a new draft.
    Wizard w({.patient = givenPatient(std::nullopt),
              .activePrescriptions = {givenPrescription(5, u"physiotherapie", true)}});
    EXPECT_EQ(w.steps(), (std::vector<Step>{Step::therapists, Step::availability}));
    // Moves to the last page first, so that the three pages added next are inserted in front of
    // the current one.
    w.vm->next();
    ASSERT_EQ(w.vm->state().step, Step::availability);
    w.vm->addPrescription();
    EXPECT_EQ(w.steps(), (std::vector<Step>{Step::prescriptionForm, Step::prescriptions, Step::treatments,
                                            Step::therapists, Step::availability}));
    // The step does not stay on the availability page: the form page is now open and unanswered,
    // so the user is sent back to it.
    EXPECT_EQ(w.vm->state().step, Step::prescriptionForm);
    EXPECT_EQ(w.vm->state().prescriptions.back().therapyType, AppointmentType::sporttherapie);
}

TEST(PatientWizardStepsTest, FirstNamesSuggestTitleAndGenderUntilSetByHand) {
    Wizard w({});
    w.vm->firstName()->setText(u"Thomas"_qs);
    EXPECT_EQ(w.vm->title(), TitleType::herr);
    EXPECT_EQ(w.vm->gender(), GenderType::male);
    w.vm->firstName()->setText(u"Xyzzy"_qs);
    // An unknown name takes back the earlier suggestion, so a title derived from "Thomas" does not
    // stick to "Xyzzy".
    EXPECT_EQ(w.vm->title(), std::nullopt);
    EXPECT_EQ(w.vm->gender(), std::nullopt);
    w.vm->firstName()->setText(u"Kat"_qs);
    EXPECT_TRUE(w.vm->firstNameSuggestion().has_value());
    // From here on the title counts as set by hand, and the unknown name below no longer clears
    // it.
    w.vm->updateTitle(TitleType::dr);
    w.vm->firstName()->setText(u"Xyzzy"_qs);
    EXPECT_EQ(w.vm->title(), TitleType::dr);
}

// Finds a locality for a complete postal code only; streets are not looked up.
struct FiveDigitAddresses : AddressService {
    Stream<QList<Locality>> localities = Stream<QList<Locality>>::replaying();
    Stream<QList<Street>> streets = Stream<QList<Street>>::replaying();
    // Counts real selections only; a null locality, which clears the choice, adds nothing.
    int selections = 0;
    void setPostalCodeInput(const QString& text) override {
        // Any other length adds an empty list, which replaces an earlier hit: "7909" finds
        // nothing, "79098" exactly one place. Only the length is looked at, not whether the
        // characters are digits.
        localities.add(text.size() == 5 ? QList<Locality>{{text, u"Freiburg im Breisgau"_qs}} : QList<Locality>{});
    }
    void setStreetQueryInput(const QString&) override {}
    void setSelectedLocalityObject(LocalityRef locality) override { selections += locality ? 1 : 0; }
    Stream<QList<Locality>> localityResults() const override { return localities; }
    Stream<QList<Street>> streetResults() const override { return streets; }
};

TEST(PatientWizardStepsTest, ACompletePostalCodeFillsTheCityAndMovesOnToTheStreet) {
    test::RecordingToasts toasts;
    FiveDigitAddresses addresses;
    // Therapists, treatments and practice are left out, since filling in the address does not
    // depend on them.
    PatientWizardViewModel vm({}, PatientWizardViewModel::Dependencies{.address = &addresses, .toast = &toasts});
    vm.zip()->setText(u"7909"_qs);
    EXPECT_TRUE(vm.city()->text().isEmpty());
    EXPECT_EQ(addresses.selections, 0);
    vm.zip()->setText(u"79098"_qs);
    EXPECT_EQ(vm.city()->text(), u"Freiburg im Breisgau"_qs);
    EXPECT_EQ(vm.zip()->text(), u"79098"_qs);
    EXPECT_EQ(addresses.selections, 1);
    // The city is filled at once, but the jump to the street field comes later: the count is still
    // 0 here and reaches 1 only while the event loop runs.
    EXPECT_EQ(vm.streetFocusRequest()->count(), 0);
    EXPECT_TRUE(test::spinUntil([&] { return vm.streetFocusRequest()->count() == 1; }, 20000));
}

}  // namespace
}  // namespace halvex
