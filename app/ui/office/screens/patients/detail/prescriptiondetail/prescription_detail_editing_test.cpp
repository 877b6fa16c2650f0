// Editing the prescription form: the default number of appointments, form and insurance types, treatments
// and their counts, the insurer and address suggestions, the unsaved-changes test, edit mode and the
// billed guard, and the saves that stop before writing.
#include "ui/office/screens/patients/detail/prescriptiondetail/prescription_detail_test_harness.h"

#include "data/database/daos/invoice_dao.h"

#include <gtest/gtest.h>

namespace halvex::prescription_detail_test {
namespace {

// The steps run in order on one view model, and each starts from the field the previous one left.
TEST(PrescriptionDetailViewModelTest, TheDefaultNumberOfAppointmentsFollowsTheInsuranceUntilTyped) {
    Harness h;
    auto vm = h.openNew();
    struct Step {
        std::function<void()> act;
        QString expected;
    };
    // law gives 6, private_ gives 10, and statutoryBlanko leads back to 6 because it implies law.
    // The typed 8 then survives a change of type, while an emptied field takes the default again.
    const Step steps[] = {
        {[&] { vm->updateInsuranceType(InsuranceType::law); }, u"6"_qs},
        {[&] { vm->updateInsuranceType(InsuranceType::private_); }, u"10"_qs},
        {[&] { vm->setFormType(PrescriptionFormType::statutoryBlanko); }, u"6"_qs},
        {[&] { vm->numberOfAppointmentsController.setText(u"8"_qs); }, u"8"_qs},
        {[&] { vm->updateInsuranceType(InsuranceType::other); }, u"8"_qs},
        {[&] { vm->numberOfAppointmentsController.setText(u""_qs); }, u""_qs},
        {[&] { vm->updateInsuranceType(InsuranceType::law); }, u"6"_qs},
        {[&] {
             // A number marked as scanned is kept like a typed one. The 12 survives the removal of
             // the type and then the statutory form, where the default would be 6.
             vm->appointmentCountFromScan = true;
             vm->numberOfAppointmentsController.setText(u"12"_qs);
             vm->updateInsuranceType(std::nullopt);
             vm->setFormType(PrescriptionFormType::statutory);
         },
         u"12"_qs},
    };
    for (const Step& s : steps) {
        s.act();
        EXPECT_EQ(vm->numberOfAppointmentsController.text(), s.expected);
    }
    // A stored prescription keeps its number.
    auto stored = h.openStored();
    // For a new form private_ would put 10 here; the stored 6 shows that the default is skipped.
    stored->updateInsuranceType(InsuranceType::private_);
    EXPECT_EQ(stored->numberOfAppointmentsController.text(), u"6"_qs);
}

TEST(PrescriptionDetailViewModelTest, TheFormTypeSetsTheInsuranceType) {
    Harness h;
    auto vm = h.openNew();
    // The insurance type before the call, the form type that is set, and the insurance type
    // expected afterwards.
    struct Case {
        std::optional<InsuranceType> before;
        std::optional<PrescriptionFormType> form;
        std::optional<InsuranceType> after;
    };
    // Three form types bring their own insurance type. The form type other and a removed form type
    // bring none, so selfPayer and private_ stay.
    const Case cases[] = {{InsuranceType::private_, PrescriptionFormType::statutoryBlanko, InsuranceType::law},
                          {InsuranceType::law, PrescriptionFormType::private_, InsuranceType::private_},
                          {InsuranceType::selfPayer, PrescriptionFormType::other, InsuranceType::selfPayer},
                          {InsuranceType::law, PrescriptionFormType::professionalAssociation,
                           InsuranceType::professionalAssociation},
                          {InsuranceType::private_, std::nullopt, InsuranceType::private_}};
    for (const Case& c : cases) {
        // Sets the state directly, so no default count or suggestion runs in between. No case uses
        // dentist, so the form type has to change in each of them.
        vm->setState(vm->state().copyWith({.insuranceType = c.before, .formType = PrescriptionFormType::dentist}));
        vm->setFormType(c.form);
        EXPECT_EQ(vm->state().formType, c.form);
        EXPECT_EQ(vm->state().insuranceType, c.after);
    }
}

TEST(PrescriptionDetailViewModelTest, TreatmentsTheirCountsAndTheTherapyType) {
    Harness h;
    auto vm = h.openNew();
    // One treatment for each rule: 11 is an ordinary one, 12 is an initial consultation, and 13
    // belongs to another therapy type.
    const Treatment kg = treatment(11, u"Krankengymnastik"), first = treatment(12, u"Befund", u"physiotherapie", true),
                    sport = treatment(13, u"Gerätetraining", u"sporttherapie");
    vm->updateTreatments({kg, first});
    // Nothing is stored for 11 yet, so it takes the 10 the new form has in its appointment field.
    // 12 gets 1 whatever the field says.
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {12, 1}}));
    vm->numberOfAppointmentsController.setText(u"6"_qs);
    vm->updateTreatments({kg, first, sport});
    // Only the added 13 takes the new 6; 11 keeps the 10 it already had.
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {12, 1}, {13, 6}}));
    vm->numberOfAppointmentsController.setText(u"x"_qs);
    vm->updateTreatments({kg, sport, treatment(14, u"MT")});
    // "x" is no number, so the added 14 falls back to 1. The entry of 12 is gone with its
    // treatment.
    EXPECT_EQ(vm->state().selectedTreatmentCounts, (std::map<qint64, qint64>{{11, 10}, {13, 6}, {14, 1}}));

    vm->updateTreatments({kg, first});
    struct Case {
        qint64 id, count, expected;
    };
    // 12 stays at 1 although 5 is asked for, and 0 and -3 are raised to 1. 99 is not selected, and
    // its count is stored all the same.
    for (const Case& c : {Case{12, 5, 1}, Case{11, 0, 1}, Case{11, -3, 1}, Case{11, 4, 4}, Case{99, 2, 2}}) {
        vm->updateTreatmentCount(c.id, c.count);
        EXPECT_EQ(vm->state().selectedTreatmentCounts.at(c.id), c.expected);
    }

    // The therapy type narrows the selection; the same type again changes nothing.
    vm->updateTreatments({kg, sport});
    vm->setTherapyType(AppointmentType::sporttherapie);
    ASSERT_EQ(vm->state().selectedTreatments.size(), 1u);
    EXPECT_EQ(vm->state().selectedTreatments[0].id, 13);
    // The narrowing goes through updateTreatments, so the count of 11 has to leave together with
    // the treatment.
    EXPECT_FALSE(vm->state().selectedTreatmentCounts.count(11));
    // The whole state is compared, so a side effect on any other compared field would show as
    // well.
    const auto before = vm->state();
    vm->setTherapyType(AppointmentType::sporttherapie);
    EXPECT_EQ(vm->state(), before);
    // Only 13 was left, and it belongs to sporttherapie, so switching back leaves an empty
    // selection. The removed 11 does not return.
    vm->setTherapyType(AppointmentType::physiotherapie);
    EXPECT_TRUE(vm->state().selectedTreatments.empty());
}

TEST(PrescriptionDetailViewModelTest, InsurerSuggestions) {
    Harness h;
    auto vm = h.openNew();
    // A count other than 0 checks only the length of the list; with 0 the names and their order
    // are compared.
    struct Case {
        std::optional<InsuranceType> type;
        QString text;
        std::vector<QString> expected;
        std::size_t count = 0;
    };
    // " IKK " must match despite its blanks and capitals. Without a type both lists are joined, so
    // 96 names less the 26 private ones leave 70 statutory ones. "universa" finds both spellings
    // because case is ignored and similar names are not merged.
    const Case cases[] = {
        {InsuranceType::law, u"tech"_qs, {u"Techniker"_qs, u"Die Techniker"_qs, u"BKK Technoform"_qs}},
        {InsuranceType::other, u" IKK "_qs,
         {u"IKK classic"_qs, u"IKK gesund plus"_qs, u"IKK Südwest"_qs, u"IKK Brandenburg und Berlin"_qs}},
        {InsuranceType::private_, u""_qs, {}, 26},
        {std::nullopt, u""_qs, {}, 96},
        {InsuranceType::private_, u"universa"_qs, {u"Universa"_qs, u"uniVersa"_qs}},
    };
    for (const Case& c : cases) {
        // The type comes first and the text second, so the list checked below is the one that the
        // change of text produced.
        vm->updateInsuranceType(c.type);
        vm->insuranceCompanyController.setText(c.text);
        if (c.count)
            EXPECT_EQ(vm->state().insuranceSuggestions.size(), c.count);
        else
            EXPECT_EQ(vm->state().insuranceSuggestions, c.expected);
    }
    // A change of the insurance type recomputes the list for the text in the field.
    vm->insuranceCompanyController.setText(u"bar"_qs);
    // "bar" occurs in one name of each list, so the result shows which list was searched: Barmenia
    // is private and Barmer statutory.
    vm->updateInsuranceType(InsuranceType::private_);
    EXPECT_EQ(vm->state().insuranceSuggestions, (std::vector<QString>{u"Barmenia"_qs}));
    vm->updateInsuranceType(InsuranceType::law);
    EXPECT_EQ(vm->state().insuranceSuggestions, (std::vector<QString>{u"Barmer"_qs}));
}

TEST(PrescriptionDetailViewModelTest, AddressSuggestionsFillTheSectionThatAsked) {
    Harness h;
    auto vm = h.openNew();
    vm->officeZipCodeController.setText(u"10115"_qs);
    // The lookup answers later, so the test waits for its visible result, the filled city.
    ASSERT_TRUE(spinUntil([&] { return vm->officeCityController.text() == u"Berlin"; }, 20000));
    EXPECT_FALSE(vm->addressSuggestionsForPatient);
    EXPECT_EQ(vm->officeStreetFocus.count(), 1);
    EXPECT_EQ(vm->officeStreetFocus.lastTiming(), FocusRequest::AfterFrame);
    // The office lookup must not reach into the patient's section, which keeps the city it started
    // with.
    EXPECT_EQ(vm->patientCityController.text(), u"Freiburg"_qs);
    EXPECT_TRUE(vm->state().localitySuggestions.empty());

    vm->officeStreetController.setText(u"Inv"_qs);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().streetSuggestions.empty(); }, 20000));
    QStringList streets;
    for (const Street& s : vm->state().streetSuggestions) streets << s.name;
    // Chausseestraße does not contain "Inv", so the list is expected as the lookup returned it, in
    // its order and without another filter on the typed text.
    EXPECT_EQ(streets, (QStringList{u"Invalidenstraße"_qs, u"Chausseestraße"_qs}));
    // Taking over a street fills the field and moves the focus on to the house number of the same
    // section.
    vm->selectOfficeStreet(vm->state().streetSuggestions[0]);
    EXPECT_EQ(vm->officeStreetController.text(), u"Invalidenstraße"_qs);
    EXPECT_EQ(vm->officeHouseNumberFocus.count(), 1);

    // The patient's postal code: the patient's city, and the patient's street gets the focus.
    vm->patientZipCodeController.setText(u"10117"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->patientCityController.text() == u"Berlin"; }, 20000));
    // The flag was false after the office lookup, so it has to turn with the section that asks.
    EXPECT_TRUE(vm->addressSuggestionsForPatient);
    EXPECT_EQ(vm->patientStreetFocus.count(), 1);
    // The street is passed in directly; it need not come from the current suggestions.
    vm->selectPatientStreet({u"Chausseestraße"_qs});
    EXPECT_EQ(vm->patientHouseNumberFocus.count(), 1);
    vm->selectName(u"Johanna"_qs);
    EXPECT_EQ(vm->lastNameFocus.lastTiming(), FocusRequest::AfterFrame);

    // A code that finds nothing is stored as an empty list; the city stays.
    vm->patientZipCodeController.setText(u"99999"_qs);
    // Third lookup after 10115 and 10117. An empty result changes nothing in the fields, so the
    // number of lookups is the only thing to wait for.
    ASSERT_TRUE(spinUntil([&] { return h.lookups.count(u"locality"_qs) == 3; }, 20000));
    EXPECT_EQ(vm->patientCityController.text(), u"Berlin"_qs);

    // Disposing keeps the shared address service working for the next screen.
    vm->dispose();
    EXPECT_EQ(vm->subscriptionCount(), 0u);
    // The second view model comes from the same harness, and its lookup has to work after the
    // first one was disposed.
    auto next = h.openNew();
    next->officeZipCodeController.setText(u"10115"_qs);
    EXPECT_TRUE(spinUntil([&] { return next->officeCityController.text() == u"Berlin"; }, 20000));
}

TEST(PrescriptionDetailViewModelTest, UnsavedChangesOfANewPrescription) {
    Harness h;
    auto vm = h.openNew();
    // The patient's data alone counts: a new form is never untouched once the patient filled it.
    EXPECT_TRUE(vm->hasUnsavedChanges());
    // Empties what a new form already contains, namely the patient's data and the default number.
    // Any field left over would make every later check true.
    for (TextController* c : {&vm->numberOfAppointmentsController, &vm->insuranceCompanyController, &vm->firstNameController,
                              &vm->lastNameController, &vm->patientZipCodeController, &vm->patientCityController,
                              &vm->patientStreetController, &vm->patientHouseNumberController})
        c->setText({});
    // The birth date lives in the state and not in a text field, so it is removed separately.
    vm->setState(vm->state().copyWith({.birthDate = std::nullopt}));
    // The starting point for the cases below: without this false, their true would prove nothing.
    EXPECT_FALSE(vm->hasUnsavedChanges());
    struct Case {
        const char* name;
        std::function<void()> change;
    };
    // One change per case, spread over text fields, GKV values, the state, the selection and the
    // image. A space is enough because the texts of a new form are not trimmed.
    const Case cases[] = {
        {"a space in Befund", [&] { vm->diagnosisController.setText(u" "_qs); }},
        {"the case number", [&] { vm->caseNumberController.setText(u"A-1"_qs); }},
        {"urgent", [&] { vm->gkvUrgent = true; }},
        {"the insurance type", [&] { vm->setState(vm->state().copyWith({.insuranceType = InsuranceType::law})); }},
        {"a treatment", [&] { vm->updateTreatments({treatment(11, u"KG")}); }},
        {"a pending image", [&] { vm->pendingScanImage = QByteArray("x"); }},
    };
    for (const Case& c : cases) {
        // No case undoes its change, so each one gets its own emptied form.
        auto fresh = h.openNew();
        for (TextController* t : {&fresh->numberOfAppointmentsController, &fresh->insuranceCompanyController,
                                  &fresh->firstNameController, &fresh->lastNameController, &fresh->patientZipCodeController,
                                  &fresh->patientCityController, &fresh->patientStreetController,
                                  &fresh->patientHouseNumberController})
            t->setText({});
        fresh->setState(fresh->state().copyWith({.birthDate = std::nullopt}));
        // The changes captured vm by reference. The swap lets them act on the fresh form, and the
        // swap after the check puts the untouched one back for the last part of the test.
        std::swap(vm, fresh);
        c.change();
        EXPECT_TRUE(vm->hasUnsavedChanges()) << c.name;
        std::swap(vm, fresh);
    }
    // The therapy type and the accident insurer are not looked at.
    vm->setTherapyType(AppointmentType::sporttherapie);
    // No treatment is selected, so the therapy type set before has nothing to narrow and cannot
    // cause a change by that route.
    vm->updateAccidentInsurer(3);
    EXPECT_FALSE(vm->hasUnsavedChanges());
}

TEST(PrescriptionDetailViewModelTest, UnsavedChangesOfAStoredPrescription) {
    Harness h;
    struct Case {
        const char* name;
        std::function<void(PrescriptionDetailViewModel&)> change;
        bool changed;
    };
    // Names are compared to the character, while BSNR and ICD-10 are trimmed first, so the same
    // extra space counts once and is ignored the other time. Dates count as changed even when only
    // their time zone differs, and " 6 " is still the number 6.
    const Case cases[] = {
        {"nothing", [](auto&) {}, false},
        {"a space behind the first name", [](auto& vm) { vm.firstNameController.setText(u"Jo "_qs); }, true},
        {"a space behind the BSNR", [](auto& vm) { vm.doctorBsnrController.setText(u"123456789 "_qs); }, false},
        {"the accident insurer only", [](auto& vm) { vm.updateAccidentInsurer(9); }, false},
        {"the same date in local time",
         [](auto& vm) { vm.updateDate(vm.state().date->toLocal()); }, true},
        {"the number as text with blanks", [](auto& vm) { vm.numberOfAppointmentsController.setText(u" 6 "_qs); }, false},
        {"another count", [](auto& vm) { vm.updateTreatmentCount(11, 5); }, true},
        {"another treatment", [](auto& vm) { vm.updateTreatments({treatment(14, u"MT")}); }, true},
        {"the therapy type", [](auto& vm) { vm.setTherapyType(AppointmentType::heilpraktiker); }, true},
        {"an empty ICD-10 field as before", [](auto& vm) { vm.icd10CodeController.setText(u"  "_qs); }, false},
        {"the co-payment status", [](auto& vm) { vm.gkvCoPaymentStatus = u"exempt"_qs; }, true},
    };
    for (const Case& c : cases) {
        // Opened again for each case, so that no change carries over into the next.
        auto vm = h.openStored();
        c.change(*vm);
        EXPECT_EQ(vm->hasUnsavedChanges(), c.changed) << c.name;
    }
}

TEST(PrescriptionDetailViewModelTest, EditModeTransitions) {
    Harness h;
    // Row 50 is the prescription that the invoice further down refers to.
    await(h.db->prescriptionDao().insertOrUpdate(storedRow(50)));
    auto vm = h.openStored();
    // Remembered so that the reload after cancelling can be told from merely leaving edit mode.
    const std::optional<qint64> storedInsurer = vm->state().accidentInsurerId;

    // Only the accident insurer changed: "Abbrechen" leaves edit mode and reloads it.
    vm->editPrescription(true);
    EXPECT_TRUE(vm->state().prescriptionEditMode);
    EXPECT_TRUE(vm->highlightMissing);
    EXPECT_EQ(vm->numberOfAppointmentsFocus.count(), 1);
    // hasUnsavedChanges does not compare this field, so cancelling leaves at once instead of
    // warning.
    vm->updateAccidentInsurer(99);
    vm->cancelEditPrescription();
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_EQ(vm->state().accidentInsurerId, storedInsurer);
    EXPECT_TRUE(vm->highlightMissing);  // kept until the next edit or a discard

    // With changes: the warning, kept by "Abbrechen" in the dialog, discarded by "Verwerfen".
    vm->editPrescription();
    // A call without an argument resets the highlight that cancelling had kept.
    EXPECT_FALSE(vm->highlightMissing);
    vm->diagnosisController.setText(u"Lumbago"_qs);
    vm->cancelEditPrescription();
    EXPECT_TRUE(vm->state().editWarning);
    EXPECT_TRUE(vm->state().prescriptionEditMode);
    vm->clearDiscardWarning();
    EXPECT_FALSE(vm->state().editWarning);
    // Closing the warning returns to the form with the typed text still in it.
    EXPECT_EQ(vm->diagnosisController.text(), u"Lumbago"_qs);
    vm->cancelEditPrescription();
    // The image is set after the second warning, so the discard has to remove it as well as the
    // typed text.
    vm->pendingScanImage = QByteArray("x");
    vm->confirmDiscardUnsavedChanges();
    // Clearing the warning once more after the discard must not bring edit mode back.
    vm->clearDiscardWarning();
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_EQ(vm->diagnosisController.text(), u""_qs);
    EXPECT_FALSE(vm->pendingScanImage);
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Änderungen verworfen"_qs));

    // A new prescription is never left by "Abbrechen".
    auto fresh = h.openNew();
    // The new form already holds the patient's data and so has unsaved changes. Without a stored
    // prescription the call still ends before any warning.
    fresh->cancelEditPrescription();
    EXPECT_TRUE(fresh->state().prescriptionEditMode);
    EXPECT_FALSE(fresh->state().editWarning);

    // An issued invoice locks it: no edit mode, the billed toast.
    Invoice invoice;
    // prescriptionId ties the invoice to row 50, the prescription that vm has open.
    invoice.id = 5, invoice.officeId = 1, invoice.patientId = 7, invoice.prescriptionId = 50;
    invoice.type = u"prescription"_qs, invoice.status = u"issued"_qs, invoice.createdAt = day(3);
    await(h.db->invoiceDao().insertOrUpdate(invoice));
    // The open view model learns of the invoice by itself, but only some time after the insert.
    // Editing before that would still be allowed.
    ASSERT_TRUE(spinUntil([&] { return vm->isBilled; }, 20000));
    vm->editPrescription();
    EXPECT_FALSE(vm->state().prescriptionEditMode);
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Das Rezept wurde bereits abgerechnet – es kann nicht mehr geändert werden."_qs));
    const QString lockedEdit = u"Das Rezept wurde bereits abgerechnet – es kann nicht mehr geändert werden."_qs;
    // One refused edit gives exactly one toast, which makes the count of 2 after the refused save
    // meaningful.
    EXPECT_EQ(h.toasts.of(u"info"_qs).count(lockedEdit), 1);
    EXPECT_FALSE(await(vm->savePrescription()));
    EXPECT_EQ(h.toasts.of(u"info"_qs).count(lockedEdit), 2);  // saving is refused with the same text
    // Deleting is refused as well, but with a text of its own in place of the fallback.
    EXPECT_FALSE(await(vm->deletePrescription()));
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Das Rezept wurde bereits abgerechnet – es kann nicht gelöscht werden."_qs));
    EXPECT_EQ(vm->statusPill()->label, u"Warten auf Geldeingang"_qs);
    EXPECT_TRUE(vm->statusPill()->opensInvoice);
}

TEST(PrescriptionDetailViewModelTest, SavingStopsEarlyWithoutWriting) {
    Harness h;
    // No backend answers here: any write would end in an error toast.
    auto vm = h.openNew();
    // Counts the questions, so the test can tell a save stopped by the answer from one that never
    // got as far as asking.
    int asked = 0;
    bool answer = false;
    auto deps = h.deps();
    // Reads answer by reference at the time of the question and returns a copy of it, here false.
    deps.confirmSaveWithoutTreatments = [&](QObject*) -> QCoro::Task<bool> {
        ++asked;
        co_return bool(answer);
    };
    // Built by hand because the question has to be replaced in the dependencies. Without a stored
    // prescription it starts as a new form.
    PrescriptionDetailViewModel asking({.patient = patientRecord()}, std::nullopt, deps);
    asking.attachContext(&h.screen);
    EXPECT_FALSE(await(asking.savePrescription()));  // "Zurück"
    EXPECT_EQ(asked, 1);
    asking.updateInsuranceType(InsuranceType::law);  // statutory: no question
    // Zero, an empty field and text that is no number each have to stop the save.
    for (const QString& bad : {u"0"_qs, u""_qs, u"abc"_qs}) {
        asking.numberOfAppointmentsController.setText(bad);
        EXPECT_FALSE(await(asking.savePrescription())) << bad.toStdString();
    }
    // Still 1: none of the three attempts reached the question about missing treatments.
    EXPECT_EQ(asked, 1);
    // A save that stops early must not leave the form marked as saving.
    EXPECT_FALSE(asking.isSaving);
    // Every stop was silent: neither a hint nor the error toast of an attempted write appeared.
    EXPECT_TRUE(h.toasts.shown.empty());

}

}  // namespace
}  // namespace halvex::prescription_detail_test
