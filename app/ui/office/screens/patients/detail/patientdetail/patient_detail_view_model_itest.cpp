// The patient detail view model against the stand-in: a saved patient's lists filled from their streams,
// a new patient created with the fixed preferences, the sole therapist and its location, the prescription
// offer leading into the planner, an update with name history and a new anamnesis row, two devices saving
// one patient, the retry after the assigned therapist vanished, and deleting with and without the right to.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_itest_device.h"

#include "core/clock.h"
#include "data/services/backend/backend_exception.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;
using Device = PatientDetailDevice;

// Two patients get rows, but the view model is opened for the first one. The second patient's
// prescription and invoice are there so that a feed which forgot to filter by patient would show
// two entries where one is expected.
TEST(PatientDetailViewModelITest, ASavedPatientsListsFillFromTheirStreams) {
    Device d(u"Praxis Lindenhof"_qs);
    const qint64 therapistId = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 patientId = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    const qint64 other = addPatientRow(*d.client, d.practice.officeId, "Max", "Roth");
    const QString office = QString::number(d.practice.officeId);
    const QString p = QString::number(patientId);
    sql(u"INSERT INTO public.prescription (office_id, patient_id, number_of_appointments) VALUES (%1, %2, 6), (%1, %3, 6);"_qs
            .arg(office, p, QString::number(other)));
    // The id is read back because the first appointment must point to this prescription. The
    // second appointment gets NULL instead, which makes it the single entry expected in
    // appointmentsWithoutPrescription().
    const QString prescriptionId =
        sql(u"SELECT id FROM public.prescription WHERE patient_id = %1"_qs.arg(p));
    sql(u"INSERT INTO public.appointment (office_id, patient_id, therapist_id, prescription_id, start, \"end\", status) VALUES "
        u"(%1, %2, %3, %4, '2026-05-04T08:00:00Z', '2026-05-04T08:30:00Z', 'planned'), "
        u"(%1, %2, %3, NULL, '2026-05-05T08:00:00Z', '2026-05-05T08:30:00Z', 'planned');"_qs
            .arg(office, p, QString::number(therapistId), prescriptionId));
    sql(u"INSERT INTO public.invoice (office_id, patient_id, status) VALUES (%1, %2, 'draft'), (%1, %3, 'draft');"_qs
            .arg(office, p, QString::number(other)));
    sql(u"INSERT INTO public.patient_referral (office_id, patient_id, name) VALUES (%1, %2, 'Nachbarin');"_qs.arg(office, p));
    // Three signature rows with two kinds of status: all three count in signatures(), while each
    // of the two pending lists is expected to hold exactly one. The row whose review status is
    // NULL must therefore not be taken for a pending one.
    sql(u"INSERT INTO public.patient_signature (office_id, patient_id, document_type, document_version, storage_path, "
        u"review_status, signed_at) VALUES (%1, %2, 'questionnaire', '1.0', '', 'pending', now()), "
        u"(%1, %2, 'complaint_proposal', '1.0', '', 'pending', now()), (%1, %2, 'datenschutz', '1.0', '', NULL, now());"_qs
            .arg(office, p));
    d.load();
    ASSERT_TRUE(await(d.complaints->create(u"2 Wochen"_qs, u"Rücken"_qs, d.practice.officeId, {}, 4, patientId, Json::object())));
    const std::optional<Patient> stored = d.cached(patientId);
    ASSERT_TRUE(stored);

    auto vm = d.open(PatientWithDetails{.patient = *stored});
    // Asks the view model again at each call, so that the condition polled below and the checks
    // after it see the current state and not one remembered from before the streams delivered.
    const auto& s = [&]() -> const PatientDetailState& { return vm->state(); };
    // One wait covers the nine lists together, because their streams may deliver in any order. If
    // one of them stays short or gets too many rows, the time limit ends the wait and the printed
    // state shows which.
    ASSERT_TRUE(spinUntil([&] {
        return s().prescriptions().size() == 1 && s().allAppointments().size() == 2 && s().invoices().size() == 1 &&
               s().referrals().size() == 1 && s().signatures().size() == 3 && s().pendingProposals().size() == 1 &&
               s().pendingComplaintProposals().size() == 1 && s().complaints().size() == 1 && s().painAreas().size() == 1;
    }, 10000)) << s().toString().toStdString();
    // The size is asserted, not merely expected, since the next line reads element 0 and would run
    // past the end of an empty list.
    ASSERT_EQ(s().appointmentsWithoutPrescription().size(), 1u);
    EXPECT_FALSE(s().appointmentsWithoutPrescription()[0].appointment.prescriptionId);
    EXPECT_TRUE(spinUntil([&] { return !vm->isLoadingImages; }, 5000));

    // A change made elsewhere during edit mode reaches the patient but not the editors.
    vm->editPatient();
    // Written through the service client and not through this device's own one, so the new note
    // can reach the state only by way of the synchronised stream. The test therefore has to wait
    // for it.
    await(serviceClient()->from(u"patient"_qs).update({{"notes", "Von der Rezeption"}}).eq(u"id"_qs, patientId).execute());
    ASSERT_TRUE(spinUntil([&] { return s().patient()->patient.notes == u"Von der Rezeption"; }, 10000));
    EXPECT_EQ(vm->notesController.text(), QString());
    // Nothing was typed, yet the form counts as changed: the stored note is now "Von der
    // Rezeption" while the editor is still empty, and the comparison is made against the newest
    // row.
    EXPECT_TRUE(vm->hasUnsavedChanges());
}

TEST(PatientDetailViewModelITest, ANewPatientIsCreatedThenOfferedAPrescriptionAndThePlanner) {
    Device d(u"Praxis Wiesengrund"_qs);
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    // The coordinates expected in the saved patient's location, "47.99,7.85", come from this row,
    // found by the postal code. ON CONFLICT DO NOTHING leaves a row from an earlier run in place
    // instead of failing on the duplicate.
    sql(u"INSERT INTO public.plz_geocache (zip, latitude, longitude) VALUES ('79098', 47.99, 7.85) ON CONFLICT DO NOTHING;"_qs);
    d.load();
    auto vm = d.open(std::nullopt);
    // The sole therapist is preselected when the therapist list arrives, which happens after
    // opening. Saving earlier would test a form without that choice.
    ASSERT_TRUE(spinUntil([&] { return vm->state().selectedTherapist().has_value(); }, 5000));

    // Neither e-mail nor phone: blocked, nothing written.
    vm->firstNameController.setText(u" Lea "_qs);
    vm->lastNameController.setText(u"Brandt"_qs);
    await(vm->savePatient());
    EXPECT_TRUE(d.toasts.has(u"blocked"_qs, u"Bitte E-Mail oder Telefonnummer angeben."_qs));
    // Counted at the backend, because the toast alone does not prove that the blocked save stopped
    // before the insert.
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.patient WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);

    vm->phoneController.setText(u"0761 123"_qs);
    // The postal code's place from the scripted lookup; an unscripted street lookup answers "not
    // configured", which leaves the suggestions empty.
    scriptFunction("lookup_address", Json{{"type", "locality"}, {"postal_code", "79098"}}, 200,
                   Json{{"ok", true}, {"results", Json::array({{{"postalCode", "79098"}, {"name", "Freiburg im Breisgau"}, {"municipality", {{"key", "08311000"}}}}})}});
    // Setting the text is enough to start the lookup. Its answer fills the city and then moves the
    // focus on to the street, which is why the focus count is checked after the wait for the city.
    vm->zipController.setText(u"79098"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->cityController.text() == u"Freiburg im Breisgau"; }, 10000));
    EXPECT_EQ(vm->streetFocus.count(), 1);
    vm->streetController.setText(u"Kaiser"_qs);
    // The condition is never true, so this simply lets the event loop run for 600 ms. An absent
    // suggestion gives no event to wait for, and checking at once would pass before the lookup had
    // a chance to answer.
    spinUntil([&] { return false; }, 600);
    EXPECT_TRUE(vm->state().streetSuggestions().empty());
    vm->updateInsuranceType(InsuranceType::law);
    vm->updateNewsletter(false);  // a new patient gets the fixed preferences
    // The answer has to be in place before the save, since the offer follows the successful save
    // and takes its choice from the device.
    d.promptChoice = PrescriptionPromptChoice::create;
    await(vm->savePatient());
    ASSERT_TRUE(vm->state().stored()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patient erfolgreich gespeichert: Lea Brandt"_qs));
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_EQ(vm->tabsKeyVersion, 1);
    const qint64 id = *vm->state().patientId();
    const Json row = d.backendRow(u"patient"_qs, id);
    const Patient back = Patient::fromJson(row);
    // Typed as " Lea " with a blank on both sides; the stored name is the trimmed one.
    EXPECT_EQ(back.firstName, u"Lea"_qs);
    EXPECT_EQ(row["therapist_id"], katrin);
    EXPECT_EQ(row["insurance_type"], "law");
    // The form had switched the newsletter off before this first save, and the row still says
    // true. Preferences changed in the form count for a later update, not for the creation.
    EXPECT_EQ(row["newsletter_enabled"], true);
    EXPECT_EQ(row["postal_dispatch"], false);
    EXPECT_EQ(back.location, u"47.99,7.85"_qs);
    EXPECT_EQ(back.city, u"Freiburg im Breisgau"_qs);
    EXPECT_FALSE(vm->hasUnsavedChanges());

    // The offer: six appointments for a statutory patient, then the planner for the new prescription.
    ASSERT_TRUE(spinUntil([&] { return !vm->promptPending(); }, 10000));
    ASSERT_EQ(d.prompts.size(), 1u);
    EXPECT_EQ(d.prompts[0].offeredTypes, std::vector<AppointmentType>{AppointmentType::physiotherapie});
    ASSERT_EQ(d.routes.size(), 1u);
    const auto* planner = d.routes[0].args->as<AddAppointmentFinderRouteArgs>();
    ASSERT_TRUE(planner);
    EXPECT_TRUE(planner->prescriptionJustCreated);
    EXPECT_TRUE(planner->prescriptionStepSkipped);
    ASSERT_TRUE(planner->selectedPrescription);
    EXPECT_EQ(planner->selectedPrescription->prescription.numberOfAppointments, 6);
    EXPECT_EQ(planner->selectedPatient.patient.id, id);
    // Reads both columns as one text, so a single comparison covers type and count: physiotherapie
    // joined with 6 by a slash. It also fails if a second prescription had been created and the
    // result had more than one row.
    EXPECT_EQ(sql(u"SELECT therapy_type || '/' || number_of_appointments FROM public.prescription WHERE patient_id = %1"_qs.arg(id)),
              u"physiotherapie/6"_qs);

    // The patient-bound feeds run for the new patient.
    ASSERT_TRUE(spinUntil([&] { return vm->state().prescriptions().size() == 1; }, 10000));
    Device::settle(*vm);
}

// With two therapists in the practice there is no sole one to assign, so both patients are saved
// without a therapist. In each round the patient is stored first and the prescription offer comes
// afterwards; how the offer ends does not undo the save.
TEST(PatientDetailViewModelITest, AMissingCountOrTheWayWithoutPrescription) {
    Device d(u"Praxis Talblick"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    addTherapist(d.practice, u"Tom"_qs, u"Berger"_qs);
    d.load();
    // Round one chooses to create a prescription but answers the count with the text "null", which
    // must end in the error toast. Round two declines the prescription and gives no count, which
    // must still lead to the planner.
    for (const auto& [choice, count] : {std::pair{PrescriptionPromptChoice::create, u"null"_qs},
                                        std::pair{PrescriptionPromptChoice::withoutPrescription, QString()}}) {
        // Both rounds share one device, so routes recorded earlier are removed before the next
        // patient is saved. Otherwise the check for exactly one route would depend on what the
        // other round did.
        d.routes.clear();
        d.promptChoice = choice;
        d.promptCount = count;
        auto vm = d.open(std::nullopt);
        vm->firstNameController.setText(u"Mia"_qs);
        vm->lastNameController.setText(u"Roth"_qs);
        vm->emailController.setText(u"mia.roth@example.de"_qs);
        await(vm->savePatient());
        ASSERT_TRUE(vm->state().stored());
        EXPECT_EQ(vm->state().patient()->patient.therapistId, std::nullopt) << "two therapists: none is assigned";
        ASSERT_TRUE(spinUntil([&] { return !vm->promptPending(); }, 10000));
        if (choice == PrescriptionPromptChoice::create) {
            EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Bitte Anzahl Termine angeben."_qs));
            EXPECT_TRUE(d.routes.empty());
        } else {
            ASSERT_EQ(d.routes.size(), 1u);
            const auto* planner = d.routes[0].args->as<AddAppointmentFinderRouteArgs>();
            ASSERT_TRUE(planner);
            EXPECT_FALSE(planner->selectedPrescription);
        }
        Device::settle(*vm);
    }
    // Counted for the whole practice and after the loop, so one query covers both patients:
    // neither the missing count nor the declined offer may leave a prescription behind.
    EXPECT_EQ(sql(u"SELECT count(*) FROM public.prescription WHERE office_id = %1"_qs.arg(d.practice.officeId)), u"0"_qs);
}

// Three saves run on one view model and build on each other: a new last name with a preference and
// an anamnesis answer, then a phone number alone, then a save the backend refuses. The history
// length of 1 after the second save has meaning only because the first one created that entry.
TEST(PatientDetailViewModelITest, AnUpdateKeepsTheNameHistoryTheStoredRowAndANewAnamnesis) {
    Device d(u"Praxis Am Markt"_qs);
    addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 id = addPatientRow(*d.client, d.practice.officeId, "Ida", "Brandt");
    d.load();
    auto vm = d.open(PatientWithDetails{.patient = *d.cached(id)});
    vm->editPatient();
    vm->lastNameController.setText(u" Sommer "_qs);
    vm->updatePostalDispatch(true);
    // The function returns the current answers and the second argument holds those the form
    // started with. "Pollen" against an empty text is a difference, so the save also writes a
    // signature row with the new answers.
    vm->anamneseEditController.attach([] { return Json{{"allergien", "Pollen"}}; }, Json{{"allergien", ""}});
    await(vm->savePatient());
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Patient erfolgreich aktualisiert: Ida Sommer"_qs)) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    EXPECT_FALSE(vm->state().patientEditMode());
    EXPECT_TRUE(vm->pendingPreferences().empty());
    // Taken as a copy, so that the checks below keep looking at the result of this save.
    const Patient saved = vm->state().patient()->patient;
    // The replaced last name "Brandt" moves into the history, while "Sommer", typed with blanks
    // around it, becomes the trimmed current name.
    ASSERT_EQ(saved.previousNamesList().size(), 1u);
    EXPECT_EQ(saved.previousNamesList()[0].lastName, u"Brandt"_qs);
    EXPECT_TRUE(saved.postalDispatch);
    // The cache holds the row as the backend returned it, with its server-set columns.
    const std::optional<Patient> cached = d.cached(id);
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->lastName, u"Sommer"_qs);
    EXPECT_TRUE(cached->createdAt);
    EXPECT_EQ(saved.createdAt, cached->createdAt);
    EXPECT_EQ(sql(u"SELECT document_type || '/' || review_status FROM public.patient_signature WHERE patient_id = %1"_qs.arg(id)),
              u"anamnese/new"_qs);
    const Json signature = d.backendRow(u"patient_signature"_qs,
                                        sql(u"SELECT id FROM public.patient_signature WHERE patient_id = %1"_qs.arg(id)).toLongLong());
    EXPECT_EQ(PatientSignature::fromJson(signature).proposedData, (Json{{"allergien", "Pollen"}}));

    // Only the phone changed: no further history entry.
    vm->editPatient();
    vm->phoneController.setText(u"0761 55"_qs);
    await(vm->savePatient());
    EXPECT_EQ(vm->state().patient()->patient.previousNamesList().size(), 1u);

    // A refused update keeps edit mode, the input and the pending preferences.
    vm->editPatient();
    vm->notesController.setText(u"kommt mit Rollator"_qs);
    vm->updateNewsletter(false);
    {
        // The inner braces limit the lifetime of the injected failure to this one save, so the
        // checks and the clean-up after it run without it.
        InjectedFailure refused(u"patient"_qs, u"UPDATE"_qs, d.practice.officeId);
        await(vm->savePatient());
    }
    EXPECT_TRUE(d.toasts.has(u"error"_qs, u"Fehler beim Speichern. Bitte versuche es erneut."_qs));
    EXPECT_TRUE(vm->state().patientEditMode());
    EXPECT_EQ(vm->notesController.text(), u"kommt mit Rollator"_qs);
    // A changed preference is held apart from the patient until a save succeeds. Emptying it on a
    // refusal would lose the switched-off newsletter at the second try, although the text editors
    // still show their input.
    EXPECT_FALSE(vm->pendingPreferences().empty());
    Device::settle(*vm);
}

// Two devices edit one patient from forms opened on the same version: the front desk saves a phone
// number, which reaches the other device while its form still shows the old one; that one then saves a
// note. Both stay, at the backend and in both caches.
TEST(PatientDetailViewModelITest, TwoDevicesSavingDifferentFieldsOfOnePatientKeepBoth) {
    // The second device is built from the practice of the first, so both work on the same patient
    // row through caches of their own.
    Device front(u"Praxis Zwei Empfaenge"_qs);
    Device room(front.practice, std::nullopt);
    addTherapist(front.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 id = addPatientRow(*front.client, front.practice.officeId, "Ida", "Brandt");
    front.load();
    room.load();
    // Both forms are opened and put into edit mode before either saves. That gives them the same
    // starting version, one with an empty phone number.
    auto atFront = front.open(PatientWithDetails{.patient = *front.cached(id)});
    auto inRoom = room.open(PatientWithDetails{.patient = *room.cached(id)});
    atFront->editPatient();
    inRoom->editPatient();
    atFront->phoneController.setText(u"0761 4711"_qs);
    await(atFront->savePatient());
    ASSERT_TRUE(front.toasts.has(u"info"_qs, u"Patient erfolgreich aktualisiert: Ida Brandt"_qs));
    // This wait sets up the case that matters: the room's cache already has the new number while
    // its open form still shows an empty one. Saving earlier would test a different order of
    // events.
    ASSERT_TRUE(spinUntil([&] { return room.cached(id)->phoneNumber == u"0761 4711"_qs; }, 10000));
    EXPECT_EQ(inRoom->phoneController.text(), QString()) << "the open form keeps what it was opened with";
    inRoom->notesController.setText(u"Termine nur vormittags"_qs);
    // The save may write just what was changed in this form. If it wrote the whole form, the empty
    // phone editor would erase "0761 4711", and if it compared the editor with the newest row, it
    // would take the empty text for a deliberate change.
    await(inRoom->savePatient());
    ASSERT_TRUE(room.toasts.has(u"info"_qs, u"Patient erfolgreich aktualisiert: Ida Brandt"_qs));

    const Json row = DecryptedRow(u"patient", room.backendRow(u"patient"_qs, id)).json();
    EXPECT_EQ(row["phone_number"], "0761 4711");
    EXPECT_EQ(row["notes"], "Termine nur vormittags");
    for (Device* d : {&front, &room})
        EXPECT_TRUE(spinUntil([&] {
            // The cached row is looked up anew at each poll and tested for presence before its
            // fields are read, so a moment without the row counts as not yet and does not break
            // the test.
            const auto p = d->cached(id);
            return p && p->phoneNumber == u"0761 4711"_qs && p->notes == u"Termine nur vormittags"_qs;
        }, 10000)) << (d == &front ? "front desk" : "treatment room");
    // After its own save the form takes over the merged row, and the number from the front desk
    // appears in the editor that had been kept empty until then.
    EXPECT_EQ(inRoom->phoneController.text(), u"0761 4711"_qs);
    Device::settle(*atFront);
    Device::settle(*inRoom);
}

TEST(PatientDetailViewModelITest, AVanishedTherapistIsDroppedAndTheSaveRetried) {
    Device d(u"Praxis Bergblick"_qs);
    const qint64 katrin = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 tom = addTherapist(d.practice, u"Tom"_qs, u"Berger"_qs);
    d.load();
    auto vm = d.open(std::nullopt);
    // Waiting for both therapists makes sure that Tom is in the list to be picked, and that the
    // choice below is not mixed up with the preselection of a sole therapist.
    ASSERT_TRUE(spinUntil([&] { return vm->state().therapists().size() == 2; }, 5000));
    Therapist chosen;
    for (const Therapist& t : vm->state().therapists())
        if (t.id == tom) chosen = t;
    vm->updateSelectedTherapist(chosen);
    vm->firstNameController.setText(u"Paul"_qs);
    vm->lastNameController.setText(u"Kern"_qs);
    vm->phoneController.setText(u"0761 77"_qs);
    // Deleted directly in the database after he was chosen, so the form still holds his id and the
    // first insert refers to a therapist who is gone.
    sql(u"DELETE FROM public.therapist WHERE id = %1;"_qs.arg(tom));
    await(vm->savePatient());
    EXPECT_TRUE(d.toasts.has(u"info"_qs,
                             u"Der zugeordnete Therapeut existiert nicht mehr — Patient wird ohne Zuordnung gespeichert."_qs));
    ASSERT_TRUE(vm->state().stored()) << d.toasts.of(u"error"_qs).join(u"; "_qs).toStdString();
    // The retry follows the rule again: the practice now has one therapist.
    EXPECT_EQ(d.backendRow(u"patient"_qs, *vm->state().patientId())["therapist_id"], katrin);
    Device::settle(*vm);
}

TEST(PatientDetailViewModelITest, DeletingNeedsTheRight) {
    Device admin(u"Praxis Uferweg"_qs);
    addTherapist(admin.practice, u"Katrin"_qs, u"Engel"_qs);
    const qint64 id = addPatientRow(*admin.client, admin.practice.officeId, "Ida", "Brandt");

    // This user belongs to the admin's practice but has the role therapist. Seeing the patient is
    // allowed, as the check of the cache below shows, while deleting is not.
    const QString therapistEmail = addPracticeUser(admin.practice.officeId, u"therapist"_qs);
    Device therapist(u"Praxis ungenutzt"_qs, therapistEmail);
    therapist.load();
    const std::optional<Patient> seen = therapist.cached(id);
    ASSERT_TRUE(seen);
    auto refused = therapist.open(PatientWithDetails{.patient = *seen});
    EXPECT_FALSE(await(refused->deletePatient()));
    EXPECT_TRUE(therapist.toasts.has(u"error"_qs, u"Fehler beim Löschen des Patienten. Bitte versuche es erneut."_qs));
    EXPECT_EQ(therapist.pops, 0);
    Device::settle(*refused);
    // The database prints booleans as "f" and "t". The row is checked besides the toast, since a
    // refusal shown on screen would be worth little if the deletion had gone through.
    EXPECT_EQ(sql(u"SELECT deleted FROM public.patient WHERE id = %1"_qs.arg(id)), u"f"_qs);

    // The admin comes second on purpose: the refused attempt has to find a patient who is still
    // there, and the same row then serves for the permitted deletion.
    admin.load();
    auto vm = admin.open(PatientWithDetails{.patient = *admin.cached(id)});
    EXPECT_TRUE(await(vm->deletePatient()));
    EXPECT_TRUE(admin.toasts.has(u"info"_qs, u"Patient erfolgreich gelöscht."_qs));
    EXPECT_EQ(admin.pops, 1);
    EXPECT_EQ(sql(u"SELECT deleted FROM public.patient WHERE id = %1"_qs.arg(id)), u"t"_qs);
    Device::settle(*vm);
}

// The other desk deletes the patient while this desk edits it, before and after this desk's cache has the
// deletion: the save says so, leaves edit mode and returns to the list, and reports no error; a second
// try is not offered.
TEST(PatientDetailViewModelITest, SavingAPatientTheOtherDeskDeletedSaysSoAndReturnsToTheList) {
    Device front(u"Praxis Zwei Empfaenge Gelöscht"_qs);
    Device room(front.practice, std::nullopt);
    addTherapist(front.practice, u"Katrin"_qs, u"Engel"_qs);
    front.load();
    room.load();
    for (const bool cacheHasIt : {false, true}) {
        SCOPED_TRACE(cacheHasIt ? "the deletion reached this desk's cache" : "before this desk's cache has it");
        // Each round needs a patient of its own, as the one from the round before is deleted by
        // its end. Both caches must have the new row before it can be opened on both devices.
        const qint64 id = addPatientRow(*front.client, front.practice.officeId, "Ida", "Brandt");
        ASSERT_TRUE(spinUntil([&] { return front.cached(id) && room.cached(id); }, 10000));
        auto atFront = front.open(PatientWithDetails{.patient = *front.cached(id)});
        auto inRoom = room.open(PatientWithDetails{.patient = *room.cached(id)});
        atFront->editPatient();
        atFront->phoneController.setText(u"0761 4711"_qs);
        ASSERT_TRUE(await(inRoom->deletePatient()));
        // Counts the patient as deleted when the cache has no row any more as well as when the row
        // is marked, so the test does not depend on which of the two the cache does.
        const auto deletedHere = [&] {
            const std::optional<Patient> p = front.cached(id);
            return !p || p->deleted;
        };
        if (cacheHasIt) ASSERT_TRUE(spinUntil(deletedHere, 10000));
        // Emptied right before the save, because the comparison below is with the complete list of
        // toasts. Anything left from opening the form or from the previous round would make it
        // fail.
        front.toasts.shown.clear();
        front.toasts.reported.clear();
        front.routes.clear();

        await(atFront->savePatient());
        EXPECT_EQ(front.toasts.shown,
                  (std::vector<RecordedToast>{{u"blocked"_qs, u"Der Patient wurde inzwischen gelöscht."_qs}}));
        EXPECT_TRUE(front.toasts.reported.isEmpty()) << front.toasts.reported.join(u"; "_qs).toStdString();
        EXPECT_FALSE(atFront->state().patientEditMode());
        ASSERT_EQ(front.routes.size(), 1u);
        EXPECT_EQ(front.routes[0].name, u"PatientsRoute"_qs);
        // The phone number was being written to a row that is already marked as deleted. An update
        // or a fallback insert carrying the form's older data could clear that mark, so the
        // backend and the cache are both checked.
        EXPECT_EQ(sql(u"SELECT deleted FROM public.patient WHERE id = %1"_qs.arg(id)), u"t"_qs) << "brought back";
        EXPECT_TRUE(deletedHere()) << "brought back in the cache";
        Device::settle(*atFront);
        Device::settle(*inRoom);
    }
}

}  // namespace
}  // namespace halvex
