// The patient detail view model over a real encrypted cache (no backend): the state record, the start of
// a new or a saved patient, patient updates in and out of edit mode, the unsaved-changes test, the
// app-wide guard, the field updates with their suggestions, the feeds' filters and their error toasts.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_view_model.h"

#include "data/database/daos/appointment_dao.h"
#include "data/database/daos/complaint_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_image_dao.h"
#include "data/database/daos/prescription_dao.h"
#include "data/database/daos/patient_referral_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/therapist_dao.h"
#include "data/services/address_lookup/address_service.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/complaint/complaint_service.h"
#include "data/services/patient_image/patient_image_service.h"
#include "data/services/pdf_flatten/pdf_flatten_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "data/services/office/office_service.h"
#include "data/services/salutation/name_service.h"
#include "test_support/failing_reads.h"
#include "test_support/local_sync_services.h"
#include "test_support/recording_toasts.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// An office service whose stream the tests feed themselves. It replays, so a view model opened
// later still receives the office added earlier, and a further add() reaches those already open.
// The fixed id 1 matches the officeId used in the test rows.
struct ObservedOffice : OfficeService {
    Stream<std::optional<Office>> office = Stream<std::optional<Office>>::replaying();
    QCoro::Task<qint64> getOfficeId() override { co_return 1; }
    Stream<std::optional<Office>> observeOffice() override { return office; }
};

// The id becomes part of the last name, "Engel1" or "Engel2", so that two therapists differ in
// more than their id when states and lists are compared.
Therapist therapist(qint64 id, std::vector<TherapistRole> roles = {TherapistRole::physiotherapist}) {
    Therapist t;
    t.id = id, t.officeId = 1, t.firstName = u"Katrin"_qs, t.lastName = u"Engel"_qs + QString::number(id);
    t.roles = encodeTherapistRoleList(roles);
    return t;
}

// The saved patient most tests start from. Phone, e-mail and notes are left unset on purpose,
// since several tests type into these empty fields, and therapistId 1 is the therapist the harness
// puts into the cache.
Patient patientRecord() {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Jonas"_qs, p.lastName = u"Weiss"_qs;
    p.title = u"herr"_qs, p.gender = u"male"_qs;
    p.zip = u"79098"_qs, p.city = u"Freiburg"_qs, p.street = u"Hauptstraße"_qs, p.houseNumber = u"3"_qs;
    p.insuranceType = u"law"_qs, p.insuranceCompany = u"Barmer"_qs;
    p.therapistId = 1;
    p.birthDate = Timestamp::localMidnight(QDate(1980, 5, 4));
    return p;
}

// Holds everything the view model is given by pointer or stream, so it has to outlive each view
// model opened from it. The tests declare it first, which makes C++ destroy it last.
struct Harness : LocalSyncServices {
    ObservedOffice office;
    QStringList lookups;
    // Answers address lookups without a network and notes the type of each request, so that tests
    // can also prove that no lookup took place. Just the postal code 10115 has places; other codes
    // get a successful but empty answer.
    AddressServiceImpl address{[this](QString, Json body) -> QCoro::Task<Json> {
        lookups << QString::fromStdString(body["type"].get<std::string>());
        if (body["type"] == "locality") {
            if (body["postal_code"] == "10115")
                co_return Json{{"ok", true},
                               {"results", Json::array({{{"postalCode", "10115"}, {"name", "Berlin"}, {"municipality", {{"key", "11"}}}},
                                                        {{"postalCode", "10115"}, {"name", "Mitte"}, {"municipality", {{"key", "11"}}}}})}};
            co_return Json{{"ok", true}, {"results", Json::array()}};
        }
        // Every request that is not for a locality gets the same three streets. One name is in
        // there twice, so the form has to show two suggestions.
        co_return Json{{"ok", true},
                       {"results", Json::array({{{"name", "Invalidenstraße"}}, {{"name", "Chausseestraße"}}, {{"name", "Invalidenstraße"}}})}};
    }};
    // Both streams start without a value. A view model therefore opens as if neither rights nor a
    // lock state had been reported, until a test adds one.
    Stream<OfficePermissions> permissions = Stream<OfficePermissions>::replaying();
    Stream<AppLockState> lockStates = Stream<AppLockState>::replaying();
    RecordingToasts toasts;
    QObject screen;
    std::vector<std::function<void()>> discards;
    // What the discard dialog will answer: false stands for cancelling and true for discarding.
    // The default of false keeps a test from throwing away input it did not mean to lose.
    std::optional<bool> dialogAnswer = false;
    int dialogs = 0;

    // Patient, therapist and office are in place before the first view model opens, so its streams
    // have something to deliver from the start.
    Harness() {
        await(db->patientsDao().insertOrUpdate(patientRecord()));
        await(db->therapistDao().insertOrUpdate(therapist(1)));
        office.office.add(Office{});
    }

    // Leaves out the services for prescriptions, appointments, pain areas and images, which most
    // tests do not need. The test of the failing feeds takes this set and adds them.
    PatientDetailViewModel::Dependencies deps() {
        return {.entities = &entities,
                .office = &office,
                .signatures = &db->patientSignatureDao(),
                .address = &address,
                .permissions = permissions,
                .lockStates = lockStates,
                .toast = &toasts,
                .discardDialog = [this](std::function<void()> discard) -> QCoro::Task<std::optional<bool>> {
                    ++dialogs;
                    // The discard callback runs before the answer is returned, so the form is
                    // already restored when the guard lets the user leave.
                    if (dialogAnswer == true) discard();
                    co_return std::optional<bool>(dialogAnswer);
                }};
    }
    // An empty Dependencies has no entities pointer, and that is the sign to use the harness's own
    // set. A test that passes its own dependencies must therefore start from deps(), or they would
    // be replaced.
    std::unique_ptr<PatientDetailViewModel> open(std::optional<PatientWithDetails> p, bool focusPhone = false,
                                                 std::optional<QString> name = std::nullopt,
                                                 std::optional<Json> scan = std::nullopt,
                                                 PatientDetailViewModel::Dependencies d = {}) {
        auto vm = std::make_unique<PatientDetailViewModel>(std::move(p), focusPhone, std::move(name), std::move(scan),
                                                           d.entities ? std::move(d) : deps());
        vm->attachContext(&screen);
        // The therapist list arrives through a stream after the context is attached. Waiting here
        // spares the tests a race when they compare the selected therapist or count the list.
        spinUntil([&] { return !vm->state().therapists().empty(); }, 3000);
        return vm;
    }
    // The cache holds the record too, so that its stream repeats it.
    std::unique_ptr<PatientDetailViewModel> openSaved(Patient p = patientRecord()) {
        await(db->patientsDao().insertOrUpdate(p));
        auto vm = open(PatientWithDetails{.patient = p, .therapist = therapist(1)});
        return vm;
    }
};

// In copyWith() a field that is not named keeps its value, while a field named with nullopt is
// cleared. The two must stay distinct, otherwise no update could remove a therapist or a patient
// again.
TEST(PatientDetailStateTest, CopyTellsNotGivenFromNoneAndEqualityFollowsListOrder) {
    const PatientDetailState base =
        PatientDetailState::initial(PatientWithDetails{.patient = patientRecord()}, false)
            .copyWith({.selectedTherapist = therapist(1), .therapists = std::vector<Therapist>{therapist(1), therapist(2)}});
    EXPECT_FALSE(base.highlightMissingFields());
    EXPECT_TRUE(base.invoices().empty());
    EXPECT_FALSE(base.title());
    EXPECT_EQ(base.copyWith({.beihilfe = true}).selectedTherapist(), therapist(1));
    EXPECT_FALSE(base.copyWith({.selectedTherapist = std::nullopt}).selectedTherapist());
    EXPECT_FALSE(base.copyWith({.patient = std::nullopt}).stored());
    EXPECT_EQ(base.copyWith({}), base);
    // A newly built vector with the same therapists in the same order gives an equal state, so
    // equality goes by content. The next line swaps the two and expects a difference.
    EXPECT_EQ(base.copyWith({.therapists = std::vector<Therapist>{therapist(1), therapist(2)}}), base);
    EXPECT_NE(base.copyWith({.therapists = std::vector<Therapist>{therapist(2), therapist(1)}}), base);
    EXPECT_NE(base.copyWith({.editWarning = true}), base);
    // Equal states must have equal hashes, or they would be treated as different in hashed
    // containers.
    EXPECT_EQ(base.copyWith({}).hash(), base.hash());
    // Start and end of the text are checked, which ties the output to the patient as the first
    // field and pendingComplaintProposals as the last.
    EXPECT_TRUE(base.toString().startsWith(u"PatientDetailState(patient: "_qs));
    EXPECT_TRUE(base.toString().endsWith(u"pendingComplaintProposals: [])"_qs));
}

TEST(PatientDetailViewModelTest, ANewPatientTakesTheSearchNameAndFocusesAfterTheFirstFrame) {
    Harness h;
    struct Case {
        QString search;
        QString first, last;
        bool emailFocus;
    };
    // The last word becomes the last name and what stands before it the first name, with extra
    // blanks dropped: "Anna Lena  Berg " gives "Anna Lena" and "Berg". A single word is a first
    // name, and blanks alone give nothing. With both names known the focus goes to the e-mail,
    // otherwise to the first name.
    const Case cases[] = {{u"Anna Lena  Berg "_qs, u"Anna Lena"_qs, u"Berg"_qs, true},
                          {u"Anna"_qs, u"Anna"_qs, QString(), false},
                          {u"   "_qs, QString(), QString(), false}};
    for (const Case& c : cases) {
        auto vm = h.open(std::nullopt, false, c.search);
        EXPECT_TRUE(vm->state().patientEditMode());
        EXPECT_EQ(vm->firstNameController.text(), c.first) << c.search.toStdString();
        EXPECT_EQ(vm->lastNameController.text(), c.last);
        EXPECT_FALSE(vm->state().firstNameSuggestion()) << "loading reached no editor listener";
        // No focus is requested while the page has not been drawn; firstFrameDrawn() is what
        // releases it.
        EXPECT_EQ(vm->emailFocus.count() + vm->firstNameFocus.count(), 0);
        vm->firstFrameDrawn();
        // The sum of both counters must reach 1, so the wait ends when one of the two fields has
        // been focused, and the next line tells which.
        ASSERT_TRUE(spinUntil([&] { return vm->emailFocus.count() + vm->firstNameFocus.count() == 1; }, 20000));
        EXPECT_EQ(vm->emailFocus.count(), c.emailFocus ? 1 : 0);
    }
    EXPECT_TRUE(h.lookups.isEmpty());
}

TEST(PatientDetailViewModelTest, APrescriptionScanIsKeptForLaterAndTheRestPrefilled) {
    Harness h;
    // The city is present twice, outside and inside the nested scan. "Ulm" belongs to the form,
    // and "Bonn" has to stay in the part set aside, so a mix-up of the two levels would show.
    const Json scan{{"first_name", "Mia"}, {"city", "Ulm"}, {"_prescription_scan", {{"doctor", "Dr. Roth"}, {"city", "Bonn"}}}};
    auto vm = h.open(std::nullopt, false, u"Lea Sommer"_qs, scan);
    EXPECT_EQ(vm->pendingPrescriptionScan, (Json{{"doctor", "Dr. Roth"}, {"city", "Bonn"}}));
    EXPECT_EQ(vm->cityController.text(), u"Ulm"_qs);
    // The name typed into the search wins over the scanned one.
    EXPECT_EQ(vm->firstNameController.text(), u"Lea"_qs);
    EXPECT_EQ(vm->lastNameController.text(), u"Sommer"_qs);
}

TEST(PatientDetailViewModelTest, ASavedPatientLoadsTheFormAndFollowsUpdatesOutsideEditMode) {
    Harness h;
    auto vm = h.openSaved();
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_EQ(vm->firstNameController.text(), u"Jonas"_qs);
    EXPECT_EQ(vm->streetController.text(), u"Hauptstraße"_qs);
    EXPECT_EQ(vm->phoneController.text(), QString());
    EXPECT_EQ(vm->state().title(), TitleType::herr);
    EXPECT_EQ(vm->state().insuranceType(), InsuranceType::law);
    EXPECT_EQ(vm->state().selectedTherapist(), therapist(1));
    EXPECT_FALSE(vm->hasUnsavedChanges());
    // The form was filled with postal code 79098 by loading, not by typing. Had loading triggered
    // the lookup, opening a patient could overwrite the stored city.
    EXPECT_TRUE(h.lookups.isEmpty());

    // The same row again changes nothing; a changed row outside edit mode reloads the form.
    const PatientDetailState before = vm->state();
    // Writing the identical row may make the stream deliver again. The state has to come out
    // equal, so that such repeats cause no visible change.
    await(h.db->patientsDao().insertOrUpdate(patientRecord()));
    QCoreApplication::processEvents();
    EXPECT_EQ(vm->state(), before);
    Patient renamed = patientRecord();
    renamed.lastName = u"Weiß"_qs;
    await(h.db->patientsDao().insertOrUpdate(renamed));
    ASSERT_TRUE(spinUntil([&] { return vm->lastNameController.text() == u"Weiß"; }, 20000));

    // In edit mode the editors keep what was typed; the new row is what they compare with.
    vm->editPatient();
    EXPECT_EQ(vm->firstNameFocus.count(), 1);
    vm->phoneController.setText(u"0761 1234"_qs);
    // This row brings two changes at once: the phone number the user has just typed and a city the
    // user has not touched. That lets the test tell apart what the editors keep and what they are
    // compared with.
    Patient withPhone = renamed;
    withPhone.phoneNumber = u"0761 1234"_qs;
    withPhone.city = u"Freiburg im Breisgau"_qs;
    await(h.db->patientsDao().insertOrUpdate(withPhone));
    ASSERT_TRUE(spinUntil([&] { return vm->state().patient()->patient.city == u"Freiburg im Breisgau"; }, 20000));
    EXPECT_EQ(vm->cityController.text(), u"Freiburg"_qs);
    EXPECT_TRUE(vm->hasUnsavedChanges()) << "the city editor now differs from the stored row";
    // The text now equals the stored city except for the blank at the end, which the comparison
    // ignores. As the phone also matches the new row, no difference is left although both editors
    // were changed.
    vm->cityController.setText(u"Freiburg im Breisgau "_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges()) << "the phone typed is what the new row holds";

    // A therapist id the list does not know leaves the patient without therapist object.
    Patient moved = withPhone;
    // No therapist has the id 99. The id itself is kept in the patient, and the resolved therapist
    // object is dropped so that the former one is not shown in its place.
    moved.therapistId = 99;
    await(h.db->patientsDao().insertOrUpdate(moved));
    ASSERT_TRUE(spinUntil([&] { return vm->state().patient()->patient.therapistId == 99; }, 20000));
    EXPECT_FALSE(vm->state().patient()->therapist);
}

TEST(PatientDetailViewModelTest, WhatCountsAsAnUnsavedChange) {
    Harness h;
    // Stored values that do not look the way the form would write them. Opening such a patient and
    // changing nothing must not count as an edit, which the first case below checks.
    Patient odd = patientRecord();
    odd.gender = u"MALE"_qs;       // a label or name in other capitals still names a member
    odd.title = u"Hochwürden"_qs;  // names no member: kept as stored
    struct Case {
        const char* name;
        std::function<void(PatientDetailViewModel&)> edit;
        bool changed;
    };
    // Each case makes one edit on a fresh form. Text is compared trimmed, so a blank equals the
    // missing e-mail, and the birth date is compared by day, so 13:00 on 4 May 1980 is still the
    // same date as midnight.
    const Case cases[] = {
        {"nothing", [](PatientDetailViewModel&) {}, false},
        {"a blank in the e-mail", [](PatientDetailViewModel& vm) { vm.emailController.setText(u" "_qs); }, false},
        {"the same therapist", [](PatientDetailViewModel& vm) { vm.updateSelectedTherapist(therapist(1)); }, false},
        {"another therapist", [](PatientDetailViewModel& vm) { vm.updateSelectedTherapist(therapist(2)); }, true},
        {"no therapist", [](PatientDetailViewModel& vm) { vm.updateSelectedTherapist(std::nullopt); }, true},
        {"postal dispatch", [](PatientDetailViewModel& vm) { vm.updatePostalDispatch(true); }, true},
        {"the birth date at another hour",
         [](PatientDetailViewModel& vm) { vm.updateBirthDate(Timestamp::localFromParts(QDate(1980, 5, 4), QTime(13, 0))); },
         false},
        {"another birth date",
         [](PatientDetailViewModel& vm) { vm.updateBirthDate(Timestamp::localMidnight(QDate(1980, 5, 5))); }, true},
        {"a picked title", [](PatientDetailViewModel& vm) { vm.updateTitle(TitleType::dr); }, true},
        {"beihilfe", [](PatientDetailViewModel& vm) { vm.updateBeihilfe(true); }, true},
        {"an anamnesis answer",
         [](PatientDetailViewModel& vm) {
             // Current answers and starting answers differ, so the anamnesis alone is enough to
             // make the form count as changed.
             vm.anamneseEditController.attach([] { return Json{{"pain", true}}; }, Json{{"pain", false}});
         },
         true},
        {"an anamnesis answer set back",
         [](PatientDetailViewModel& vm) {
             // Here the current answer is equal to the starting one. What counts is the difference
             // between the two, not that the questionnaire was opened.
             vm.anamneseEditController.attach([] { return Json{{"pain", false}}; }, Json{{"pain", false}});
         },
         false},
    };
    for (const Case& c : cases) {
        auto vm = h.openSaved(odd);
        EXPECT_EQ(vm->state().gender(), GenderType::male);
        // The unknown title cannot be shown as a member of the enum and is empty in the state. A
        // plain comparison of that empty value with the stored "Hochwürden" would report a change
        // nobody made.
        EXPECT_FALSE(vm->state().title());
        vm->editPatient();
        c.edit(*vm);
        EXPECT_EQ(vm->hasUnsavedChanges(), c.changed) << c.name;
    }

    // A new patient counts anything typed, but not the preselected sole therapist.
    auto fresh = h.open(std::nullopt);
    // Without this wait the next check could pass merely because the preselection had not happened
    // yet.
    ASSERT_TRUE(spinUntil([&] { return fresh->state().selectedTherapist().has_value(); }, 20000));
    EXPECT_FALSE(fresh->hasUnsavedChanges());
    fresh->notesController.setText(u"ruft zurück"_qs);
    EXPECT_TRUE(fresh->hasUnsavedChanges());
}

TEST(PatientDetailViewModelTest, TheGuardAsksOnlyInEditModeWithChangesAndLeavesOtherPagesGuards) {
    Harness h;
    auto vm = h.openSaved();
    ASSERT_TRUE(vm->discardGuard());
    // The guard is registered app-wide, so navigation code can ask it through
    // confirmDiscardIfNeeded() without knowing this page.
    EXPECT_EQ(UnsavedChangesGuard::currentDiscardGuard(), vm->discardGuard());

    // Outside edit mode, and in edit mode without changes, leaving is allowed without asking.
    vm->phoneController.setText(u"0761 99"_qs);
    // The phone editor differs from the stored row at this point, but outside edit mode that does
    // not matter and the guard lets the user go without a dialog.
    EXPECT_TRUE(await(confirmDiscardIfNeeded()));
    // Put back before edit mode starts, because from then on the leftover text would count as an
    // unsaved change and the dialog would open.
    vm->phoneController.setText(QString());
    vm->editPatient();
    EXPECT_TRUE(await(confirmDiscardIfNeeded()));
    EXPECT_EQ(h.dialogs, 0);

    // "Abbrechen" keeps the page, the form and edit mode; "Verwerfen" restores and leaves edit mode.
    vm->phoneController.setText(u"0761 99"_qs);
    h.dialogAnswer = false;
    EXPECT_FALSE(await(confirmDiscardIfNeeded()));
    EXPECT_EQ(vm->phoneController.text(), u"0761 99"_qs);
    EXPECT_TRUE(vm->state().patientEditMode());
    h.dialogAnswer = true;
    EXPECT_TRUE(await(confirmDiscardIfNeeded()));
    // One dialog for the cancelled attempt and one for the confirmed one; the calls before, which
    // had nothing to lose, added none.
    EXPECT_EQ(h.dialogs, 2);
    EXPECT_EQ(vm->phoneController.text(), QString());
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_TRUE(h.toasts.has(u"info"_qs, u"Änderungen verworfen."_qs));

    // A later page's guard stays when this one goes; the page's own one is cleared.
    auto later = h.openSaved();
    EXPECT_EQ(UnsavedChangesGuard::currentDiscardGuard(), later->discardGuard());
    // Disposing the older page must clear the guard only if it is still its own. Clearing it
    // blindly would leave the later page, which is still open, without protection for its input.
    vm->dispose();
    EXPECT_EQ(UnsavedChangesGuard::currentDiscardGuard(), later->discardGuard());
    later->dispose();
    EXPECT_FALSE(UnsavedChangesGuard::currentDiscardGuard());

    // A half-typed new patient asks too.
    auto fresh = h.open(std::nullopt);
    fresh->firstNameController.setText(u"Mia"_qs);
    h.dialogAnswer = false;
    EXPECT_FALSE(await(confirmDiscardIfNeeded()));
    // Because the guard is shared by the whole process, the page is disposed here so that its
    // registration does not carry over into the next test.
    fresh->dispose();
}

TEST(PatientDetailViewModelTest, CancelReturnsAtOnceWithoutChangesAndWarnsWithThem) {
    Harness h;
    auto vm = h.openSaved();
    // The argument true asks for missing fields to be highlighted. Cancelling has to reset that
    // mark as well, or it would remain on the page outside edit mode.
    vm->editPatient(true);
    EXPECT_TRUE(vm->state().highlightMissingFields());
    vm->cancelEditPatient();
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_FALSE(vm->state().highlightMissingFields());

    vm->editPatient();
    // A changed preference is collected separately: patientWithPendingPreferences() already shows
    // the newsletter as off, while the patient in the state keeps the stored value until a save.
    vm->updateNewsletter(false);
    ASSERT_TRUE(vm->patientWithPendingPreferences());
    EXPECT_FALSE(vm->patientWithPendingPreferences()->patient.newsletterEnabled);
    EXPECT_TRUE(vm->state().patient()->patient.newsletterEnabled);
    // With changes present, cancelling only raises the warning and stays in edit mode. The changes
    // are dropped by confirmDiscardUnsavedChanges(), and taking back the warning alone leaves the
    // form as it is.
    vm->cancelEditPatient();
    EXPECT_TRUE(vm->state().editWarning());
    EXPECT_TRUE(vm->state().patientEditMode());
    EXPECT_FALSE(vm->clearDiscardWarning().editWarning());
    vm->confirmDiscardUnsavedChanges();
    EXPECT_TRUE(vm->pendingPreferences().empty());
    EXPECT_FALSE(vm->state().patientEditMode());
}

TEST(PatientDetailViewModelTest, InsuranceSuggestionsFollowTheInsuranceType) {
    struct Case {
        std::optional<InsuranceType> type;
        QString query;
        std::size_t count;
        QString first;
    };
    // The search ignores case and surrounding blanks. Statutory insurance finds 11 entries for
    // "aOk" and private insurance none. Without a type, an empty query returns the 96 entries of
    // both lists, and a self-payer is searched in both lists too, hence 2 hits for "continentale".
    const Case cases[] = {{InsuranceType::law, u"aOk"_qs, 11, u"AOK Baden-Württemberg"_qs},
                          {InsuranceType::private_, u"aok"_qs, 0, QString()},
                          {std::nullopt, QString(), 96, u"AOK Baden-Württemberg"_qs},
                          {InsuranceType::selfPayer, u" continentale "_qs, 2, u"Continentale Betriebskrankenkasse"_qs}};
    for (const Case& c : cases) {
        const auto list = insuranceCompanySuggestions(c.type, c.query);
        EXPECT_EQ(list.size(), c.count) << c.query.toStdString();
        if (!list.empty()) EXPECT_EQ(list.front(), c.first);
    }
    Harness h;
    auto vm = h.open(std::nullopt);
    vm->insuranceCompanyController.setText(u"continentale"_qs);
    EXPECT_EQ(vm->state().insuranceSuggestions().size(), 2u) << "both lists without a type";
    // The text in the editor stays the same, so the drop from two suggestions to one shows that a
    // change of type filters the list again by itself.
    vm->updateInsuranceType(InsuranceType::law);
    EXPECT_EQ(vm->state().insuranceSuggestions().size(), 1u);
    vm->onInsuranceSelected();
    EXPECT_EQ(vm->insuranceNumberFocus.count(), 1);
}

TEST(PatientDetailViewModelTest, FieldUpdatesKeepTheOtherInsuranceValues) {
    Harness h;
    auto vm = h.open(std::nullopt);
    const Timestamp until = Timestamp::localMidnight(QDate(2026, 12, 31));
    vm->updateCoPaymentExempt(true);
    vm->updateCoPaymentExemptUntil(until);
    vm->updateBeihilfe(true);
    // Changing the insurance type keeps the exemption date and the Beihilfe flag, so a wrong pick
    // in the type field costs no other input.
    vm->updateInsuranceType(InsuranceType::private_);
    EXPECT_EQ(vm->state().coPaymentExemptUntil(), until);
    EXPECT_TRUE(vm->state().beihilfe());
    // Switching the exemption off drops its end date. Switching it on again starts without one, so
    // an old date cannot come back unnoticed.
    vm->updateCoPaymentExempt(false);
    vm->updateCoPaymentExempt(true);
    EXPECT_FALSE(vm->state().coPaymentExemptUntil());
}

TEST(PatientDetailViewModelTest, TitleAndGenderComeFromANewFirstName) {
    Harness h;
    auto vm = h.open(std::nullopt);
    // Taken from the name service's own list, so the test does not depend on a particular name
    // being known there.
    const QString female = vm->nameService().femaleNames().front();
    // The appended "-Sophie" makes it a double name, which as a whole need not be in the list.
    // Title and gender are still expected, so its first part has to be recognised.
    vm->firstNameController.setText(female + u"-Sophie"_qs);
    vm->onFirstNameFocusLost();
    EXPECT_EQ(vm->state().title(), TitleType::frau);
    EXPECT_EQ(vm->state().gender(), GenderType::female);

    auto titled = h.open(std::nullopt);
    titled->updateTitle(TitleType::dr);
    titled->firstNameController.setText(female);
    // A title picked by hand blocks the derivation as a whole: "dr" is not replaced, and the
    // gender is not filled in either.
    titled->onFirstNameFocusLost();
    EXPECT_EQ(titled->state().title(), TitleType::dr);
    EXPECT_FALSE(titled->state().gender());

    // The unchanged first name of a saved patient sets nothing.
    Patient plain = patientRecord();
    // With title and gender removed there is room for a derivation, so an empty title afterwards
    // shows that leaving an unedited name field sets nothing.
    plain.title.reset(), plain.gender.reset();
    auto saved = h.openSaved(plain);
    saved->onFirstNameFocusLost();
    EXPECT_FALSE(saved->state().title());

    // The completion follows the title.
    vm->firstNameController.setText(female.left(3));
    // The title of this form is "frau" since the first step, and the completion for the three
    // typed letters has to be the one the service gives for the flags false and true.
    EXPECT_EQ(vm->state().firstNameSuggestion(),
              vm->nameService().getAutocompleteSuggestion(female.left(3), false, true));
    vm->selectName(female);
    EXPECT_EQ(vm->lastNameFocus.count(), 1);
}

TEST(PatientDetailViewModelTest, APostalCodeTypedHereFillsThePlaceAndStreetsShowOnce) {
    Harness h;
    // Another form asked for this code before: its replayed answer does not fill this form.
    h.address.setPostalCodeInput(u"10115"_qs);
    auto vm = h.open(std::nullopt);
    // Gives the replayed answer 100 ms to arrive. The check that the city stayed empty would mean
    // nothing if it ran before that.
    spinUntil([&] { return false; }, 100);
    EXPECT_EQ(vm->cityController.text(), QString());

    // Four digits are too short, and "1011a" has five characters but is not a number. Neither is a
    // complete postal code, so no place may be filled in.
    for (const QString& code : {u"1011"_qs, u"1011a"_qs}) {
        vm->zipController.setText(code);
        spinUntil([&] { return false; }, 100);
        EXPECT_EQ(vm->cityController.text(), QString()) << code.toStdString();
    }
    vm->zipController.setText(u"10115"_qs);
    // The lookup returns two places for 10115, Berlin and Mitte, which share one municipality key.
    // The form settles on Berlin and moves the focus to the street.
    ASSERT_TRUE(spinUntil([&] { return vm->cityController.text() == u"Berlin"; }, 20000));
    EXPECT_TRUE(vm->state().isLocalitySelected());
    EXPECT_EQ(vm->streetFocus.count(), 1);
    vm->streetController.setText(u"Inv"_qs);
    ASSERT_TRUE(spinUntil([&] { return !vm->state().streetSuggestions().empty(); }, 20000));
    ASSERT_EQ(vm->state().streetSuggestions().size(), 2u);
    EXPECT_EQ(vm->state().streetSuggestions()[0].name, u"Invalidenstraße"_qs);
    // Choosing a suggestion writes the street into the same editor whose changes trigger the
    // search. The list has to be empty afterwards, otherwise it would open again over the text
    // just chosen.
    vm->selectStreet(vm->state().streetSuggestions()[0]);
    EXPECT_EQ(vm->streetController.text(), u"Invalidenstraße"_qs);
    EXPECT_TRUE(vm->state().streetSuggestions().empty());
    EXPECT_EQ(vm->houseNumberFocus.count(), 1);
}

TEST(PatientDetailViewModelTest, TherapistsRightsAndThePracticeRecord) {
    Harness h;
    auto single = h.open(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return single->state().selectedTherapist().has_value(); }, 20000));
    EXPECT_TRUE(single->isSingleTherapistPractice());
    // The default-built office from the harness sets no insurance scope, and in that case private
    // and statutory insurance are both offered.
    EXPECT_TRUE(single->privateInsuranceOffered);
    EXPECT_TRUE(single->gkvEnabled);

    // A fresh cache with two therapists from the start (a shared therapist stream replays its last list).
    Harness h2;
    await(h2.db->therapistDao().insertOrUpdate(therapist(2)));
    auto two = h2.open(std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return two->state().therapists().size() == 2; }, 20000));
    EXPECT_FALSE(two->state().selectedTherapist());
    EXPECT_FALSE(two->isSingleTherapistPractice());

    auto saved = h.openSaved();
    // Merging is possible for this saved patient as long as no lock state has been reported; the
    // role therapist, added next, takes it away.
    EXPECT_TRUE(saved->canMergePatients());
    AppLockState lock;
    lock.effectiveRole = UserRole::therapist;
    h.lockStates.add(lock);
    EXPECT_FALSE(saved->canMergePatients());
    // The checks follow each add() without a wait, so they rely on the stream passing a value to
    // its listeners at once.
    h.permissions.add(OfficePermissions::resolve(UserRole::therapist, std::nullopt));
    EXPECT_FALSE(saved->canDeleteRecords);
    Office statutory;
    // The practice record can change while a page is open. The office added here has to switch off
    // the private insurance on the form that already exists.
    statutory.insuranceScope = u"statutory_only"_qs;
    h.office.office.add(statutory);
    EXPECT_FALSE(saved->privateInsuranceOffered);
    EXPECT_FALSE(two->canMergePatients()) << "a new patient has nothing to merge";
}

TEST(PatientDetailViewModelTest, ReferralsAndMailsAreThePatientsOwnInTheirOrder) {
    Harness h;
    const auto referral = [](qint64 id, qint64 patient, std::optional<QDate> created, bool deleted = false) {
        PatientReferral r;
        r.id = id, r.officeId = 1, r.patientId = patient, r.name = u"Empfehlung "_qs + QString::number(id);
        if (created) r.createdAt = Timestamp::localMidnight(*created);
        r.deleted = deleted;
        return r;
    };
    // Five referrals, of which three may be shown: number 4 belongs to patient 8 and number 5 is
    // deleted. Sorted from the newest to the oldest with the undated one last, February, January
    // and no date give the order 3, 1, 2.
    for (const auto& r : {referral(1, 7, QDate(2026, 1, 2)), referral(2, 7, std::nullopt), referral(3, 7, QDate(2026, 2, 1)),
                          referral(4, 8, QDate(2026, 3, 1)), referral(5, 7, QDate(2026, 3, 1), true)})
        await(h.db->patientReferralDao().insertOrUpdate(r));
    const auto mail = [](qint64 id, QString provider, QString status, int day, bool sent) {
        SentEmail m;
        m.id = id, m.officeId = 1, m.patientId = 7, m.provider = provider, m.status = status;
        m.createdAt = m.updatedAt = Timestamp::localMidnight(QDate(2026, 4, day));
        // The sending time lies ten days after the creation, so mail 1, created on 1 April, was
        // sent on the 11th. Mail 3 was not sent and has just its creation on the 15th to be sorted
        // by, which puts it first.
        if (sent) m.sentAt = Timestamp::localMidnight(QDate(2026, 4, day + 10));
        return m;
    };
    // The pending letter, number 2, must not appear, which is why the wait below asks for two
    // mails and not three.
    for (const auto& m : {mail(1, u"resend"_qs, u"sent"_qs, 1, true), mail(2, u"letter"_qs, u"pending"_qs, 5, false),
                          mail(3, u"resend"_qs, u"failed"_qs, 15, false)})
        await(h.db->sentEmailDao().insertOrUpdate(m));
    auto vm = h.openSaved();
    ASSERT_TRUE(spinUntil([&] { return vm->state().referrals().size() == 3 && vm->state().sentEmails().size() == 2; }, 20000));
    std::vector<qint64> ids;
    for (const auto& r : vm->state().referrals()) ids.push_back(*r.id);
    EXPECT_EQ(ids, (std::vector<qint64>{3, 1, 2}));
    EXPECT_EQ(*vm->state().sentEmails()[0].id, 3);  // created on the 15th, after the other one was sent
    EXPECT_EQ(*vm->state().sentEmails()[1].id, 1);
}

TEST(PatientDetailViewModelTest, TheDefaultTherapyTypeIsTheTherapistsWhenOffered) {
    const std::vector<AppointmentType> both{AppointmentType::physiotherapie, AppointmentType::sporttherapie};
    PatientWithDetails sport{.patient = patientRecord(), .therapist = therapist(2, {TherapistRole::sportTherapist})};
    // The therapist's role decides when its therapy type is among those offered. With
    // physiotherapy alone on offer the sport therapist falls back to that, and without therapist
    // and offered types the result is physiotherapy as well.
    EXPECT_EQ(PatientDetailViewModel::defaultTherapyTypeFor(sport, both), AppointmentType::sporttherapie);
    EXPECT_EQ(PatientDetailViewModel::defaultTherapyTypeFor(sport, {AppointmentType::physiotherapie}),
              AppointmentType::physiotherapie);
    EXPECT_EQ(PatientDetailViewModel::defaultTherapyTypeFor({.patient = patientRecord()}, {}),
              AppointmentType::physiotherapie);
}

// Each feed with an error text shows it once per failure of its read; the state keeps its lists.
TEST(PatientDetailViewModelTest, AFailingFeedShowsItsToastOncePerFailure) {
    Harness h;
    // These services are declared after the harness they use and before the view model that uses
    // them, so they are destroyed between the two and no pointer is left dangling.
    AppointmentEventStore store;
    AppointmentServiceImpl appointments{h.entities, h.links, h.details, h.db->appointmentDao(), store};
    PrescriptionServiceImpl prescriptions{h.entities, h.links, h.details};
    PainAreaServiceImpl painAreas{h.db->complaintDao()};
    PdfFlattenService flattener{h.client};
    PatientImageServiceImpl images{{.client = h.client,
                                    .dao = h.db->patientImageDao(),
                                    .flatten = [&]() -> PdfFlattenService& { return flattener; },
                                    .failedRemovals = FailedStorageRemovals(h.db->core())}};
    const Timestamp earlier = Timestamp::localFromParts(QDate(2026, 3, 1), QTime(9, 0));
    // One valid row per feed follows, each for patient 7. The feeds must first load properly,
    // since a failure is to be tested against lists that already hold something.
    Prescription p;
    p.id = 50, p.patientId = 7, p.officeId = 1, p.createdAt = earlier;
    Appointment a;
    a.id = 20, a.patientId = 7, a.therapistId = 1, a.officeId = 1, a.prescriptionId = 50, a.start = earlier;
    // Timestamps count in microseconds: 1800 seconds times 1000000 makes a 30 minute appointment.
    // The LL suffix makes the product a 64-bit value, as 1.8 billion is already close to the limit
    // of a 32-bit int.
    a.end = earlier.addMicros(1800LL * 1000000);
    Invoice invoice;
    invoice.id = 60, invoice.officeId = 1, invoice.patientId = 7, invoice.createdAt = earlier;
    SentEmail mail;
    mail.id = 30, mail.officeId = 1, mail.patientId = 7, mail.createdAt = earlier, mail.updatedAt = earlier;
    Complaint complaint;
    complaint.id = 70, complaint.patientId = 7, complaint.officeId = 1, complaint.createdAt = earlier;
    PatientImage image;
    image.id = 80, image.officeId = 1, image.patientId = 7, image.createdAt = earlier, image.imagePath = u"p.jpg"_qs;
    await(h.db->prescriptionDao().insertOrUpdate(p));
    await(h.db->appointmentDao().insertOrUpdate(a));
    await(h.db->invoiceDao().insertOrUpdate(invoice));
    await(h.db->sentEmailDao().insertOrUpdate(mail));
    await(h.db->complaintDao().insertOrUpdate(complaint));
    await(h.db->patientImageDao().insertOrUpdate(image));
    // Starting from the harness's set matters twice: the shared streams stay connected, and the
    // entities pointer tells open() to use this set and not its default one.
    PatientDetailViewModel::Dependencies d = h.deps();
    d.prescriptions = &prescriptions, d.appointments = &appointments, d.painAreas = &painAreas, d.images = &images;
    auto vm = h.open(PatientWithDetails{.patient = patientRecord(), .therapist = therapist(1)}, false, std::nullopt,
                     std::nullopt, d);
    // Waits until prescriptions and mails are loaded, because the last two checks of this test
    // compare against exactly these entries.
    ASSERT_TRUE(spinUntil([&] { return vm->state().prescriptions().size() == 1 && vm->state().sentEmails().size() == 1; }));

    // From here on the same pattern repeats for each feed: one column of its row is made
    // unreadable, and the helper gets the stream behind the feed together with the toast expected
    // from it. The texts differ, so a toast from the wrong feed does not pass.
    UnreadableRow prescriptionRow(h, u"prescription"_qs, 50, u"created_at"_qs);
    expectToastOncePerFailure(prescriptionRow, prescriptions.observePrescriptionsWithDetails(), h.toasts,
                              u"Fehler beim Laden der Rezepte."_qs);
    UnreadableRow appointmentRow(h, u"appointment"_qs, 20, u"therapistId"_qs);
    expectToastOncePerFailure(appointmentRow, appointments.observeAppointmentsForPatient(7), h.toasts,
                              u"Fehler beim Laden der Termine."_qs);
    UnreadableRow invoiceRow(h, u"invoice"_qs, 60, u"office_id"_qs);
    expectToastOncePerFailure(invoiceRow, h.entities.observe<Invoice>(), h.toasts, u"Fehler beim Laden der Rechnungen."_qs);
    UnreadableRow mailRow(h, u"sent_email"_qs, 30, u"created_at"_qs);
    expectToastOncePerFailure(mailRow, h.entities.observe<SentEmail>(), h.toasts, u"Fehler beim Laden der Nachrichten."_qs);
    UnreadableRow complaintRow(h, u"pain_areas"_qs, 70, u"office_id"_qs);
    expectToastOncePerFailure(complaintRow, painAreas.observePainAreasForPatient(7), h.toasts,
                              u"Fehler beim Laden der Beschwerden."_qs);
    UnreadableRow imageRow(h, u"patient_images"_qs, 80, u"office_id"_qs);
    expectToastOncePerFailure(imageRow, images.observeImagesForPatient(7), h.toasts, u"Fehler beim Laden der Bilder."_qs);
    UnreadableRow therapistRow(h, u"therapist"_qs, 1, u"color"_qs);
    expectToastOncePerFailure(therapistRow, h.entities.observe<Therapist>(), h.toasts,
                              u"Fehler beim Laden der Therapeuten."_qs);
    // The prescription and the mail loaded before the failures are still there. A read that fails
    // shows its message but does not empty the list the user is looking at.
    EXPECT_EQ(vm->state().prescriptions().size(), 1u);
    EXPECT_EQ(vm->state().sentEmails().size(), 1u);
}

}  // namespace
}  // namespace halvex
