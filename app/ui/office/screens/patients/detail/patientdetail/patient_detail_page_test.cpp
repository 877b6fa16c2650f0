// The rules of the patient page: the tabs and the bar's actions per tab, the profile completeness and
// the tab badge, and the anamnesis card's reading, editing and collecting of the answers.
#include "ui/office/screens/patients/detail/patientdetail/patient_detail_page.h"
#include "ui/office/screens/patients/detail/patientdetail/views/anamnese_section_model.h"

#include "data/services/app_lock/app_lock_service.h"
#include "test_support/recording_toasts.h"
#include "ui/office/screens/patients/detail/prescriptiondetail/focus_request.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

PatientWithDetails savedPatient() {
    Patient p;
    p.id = 7, p.officeId = 1, p.firstName = u"Jonas"_qs, p.lastName = u"Weiss"_qs;
    p.phoneNumber = u"0761 1234"_qs, p.street = u"Hauptstraße"_qs, p.houseNumber = u"3"_qs;
    p.zip = u"79098"_qs, p.city = u"Freiburg"_qs, p.insuranceType = u"law"_qs;
    p.insuranceCompany = u"Barmer"_qs, p.insuranceNumber = u"B123"_qs;
    return PatientWithDetails{.patient = p};
}

QStringList labels(const std::array<PatientPageAction, 3>& actions) {
    QStringList out;
    for (const auto& a : actions) out << a.label;
    return out;
}

TEST(PatientPageTest, TheBarHoldsTheActionsOfTheDecidingTab) {
    const auto saved = PatientDetailState::initial(savedPatient(), false);
    const auto editing = saved.copyWith({.patientEditMode = true});
    const auto fresh = PatientDetailState::initial(std::nullopt, true);
    Complaint open, done;
    done.isCompleted = true;
    struct Case {
        PatientTab tab;
        PatientDetailState state;
        bool therapist;
        QStringList expected;
    } cases[] = {
        {PatientTab::stammdaten, fresh, false, {u"Speichern"_qs, u"Scannen"_qs, QString()}},
        {PatientTab::stammdaten, saved, false, {u"Bearbeiten"_qs, u"Terminplaner"_qs, u"Patienten zusammenführen"_qs}},
        {PatientTab::stammdaten, saved, true, {u"Bearbeiten"_qs, u"Terminplaner"_qs, QString()}},
        {PatientTab::stammdaten, editing, false, {u"Speichern"_qs, u"Scannen"_qs, u"Abbrechen"_qs}},
        {PatientTab::rezepte, saved, false, {u"Rezept erstellen"_qs, u"Termin ohne Rezept erstellen"_qs, QString()}},
        {PatientTab::berichte, saved, false, {QString(), QString(), QString()}},
        {PatientTab::beschwerden, saved, false, {u"Erstellen"_qs, QString(), QString()}},
        {PatientTab::beschwerden, saved.copyWith({.complaints = std::vector<Complaint>{done}}), false,
         {u"Erstellen"_qs, QString(), QString()}},
        {PatientTab::beschwerden, saved.copyWith({.complaints = std::vector<Complaint>{done, open}}), false,
         {u"Detailansicht"_qs, QString(), QString()}},
        {PatientTab::bilder, saved, false, {u"Fotografieren"_qs, u"Filmen"_qs, u"Hochladen"_qs}},
        {PatientTab::nachrichten, saved, false, {u"Nachricht senden"_qs, QString(), QString()}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(labels(patientPageActions(c.tab, c.state, c.therapist, true)), c.expected) << int(c.tab);
    // Without a saved patient the planner is disabled; merging follows its right.
    EXPECT_FALSE(patientPageActions(PatientTab::stammdaten, saved, false, false)[2].enabled);
    EXPECT_TRUE(patientPageActions(PatientTab::stammdaten, saved, false, true)[1].enabled);
    EXPECT_EQ(visiblePatientTabs(true).size(), 5u);
    EXPECT_EQ(visiblePatientTabs(false).back(), PatientTab::nachrichten);
}

TEST(PatientPageTest, ThePageFallsBackToTheFirstTabAndTakesAPendingRequestOnce) {
    RecordingToasts toasts;
    PatientDetailPage page;
    PatientDetailViewModel::Dependencies deps;
    deps.toast = &toasts;
    page.open(std::make_unique<PatientDetailViewModel>(savedPatient(), false, std::nullopt, std::nullopt, deps));
    page.setActiveTab(5);
    // "Nachrichten" is not shown in portrait: the actions of "Stammdaten".
    EXPECT_EQ(page.takeTabRequest(true), 0);
    EXPECT_EQ(page.takeTabRequest(false), 5);
    pendingPatientTabRequest() = 0;
    EXPECT_EQ(page.takeTabRequest(false), 0);
    EXPECT_FALSE(pendingPatientTabRequest());
    EXPECT_EQ(page.takeTabRequest(false), 5);
    EXPECT_EQ(page.tabs(true).size(), 5);
    EXPECT_EQ(page.tabs(false).size(), 6);
}

TEST(PatientPageTest, SixOrEightFieldsAreCheckedAndCountedInTheBadge) {
    RecordingToasts toasts;
    PatientDetailViewModel::Dependencies deps;
    deps.toast = &toasts;
    PatientDetailViewModel vm(savedPatient(), false, std::nullopt, std::nullopt, deps);
    EXPECT_EQ(vm.profileFields().size(), 8u);
    EXPECT_EQ(vm.patientMissingFieldCount(), 0);

    // Only one of phone and e-mail is needed; street and house number both are.
    vm.houseNumberController.setText(u"  "_qs);
    vm.insuranceNumberController.clear();
    EXPECT_EQ(vm.patientMissingFieldCount(), 2);
    // The badge adds the two consent documents the patient has not agreed to yet.
    EXPECT_EQ(vm.consentPendingCount(), 2);
    EXPECT_EQ(vm.stammdatenBadgeCount(), 4);
    QStringList missing;
    for (const ProfileField& f : vm.profileFields())
        if (!f.filled) missing << f.label + u'→' + f.focus;
    EXPECT_EQ(missing, (QStringList{u"Straße & Hausnr.→street"_qs, u"Versichertennummer→insuranceNumber"_qs}));
    vm.phoneController.clear();
    vm.emailController.setText(u"j@example.de"_qs);
    EXPECT_EQ(vm.patientMissingFieldCount(), 2);

    // Private insurance: six fields, company and number are not asked for.
    vm.updateInsuranceType(InsuranceType::private_);
    vm.insuranceCompanyController.clear();
    EXPECT_EQ(vm.profileFields().size(), 6u);
    EXPECT_EQ(vm.patientMissingFieldCount(), 1);
    vm.updateInsuranceType(InsuranceType::law);
    EXPECT_EQ(vm.patientMissingFieldCount(), 3);
    // No type at all: "Versichert" is missing, and it has no field to focus.
    vm.updateInsuranceType(std::nullopt);
    EXPECT_EQ(vm.profileFields()[5].filled, false);
    EXPECT_EQ(vm.profileFields()[5].focus, QString());
    EXPECT_EQ(vm.patientMissingFieldCount(), 4);
}

// The feeds that reach the page in one event-loop pass rebuild its values once, after the pass; the
// user's edits rebuild them at once, so the focus an edit asks for finds the edit mode shown, and a
// rebuild that changes nothing announces nothing.
TEST(PatientPageTest, FeedsRebuildOncePerPassEditsAtOnceAndNoChangeIsSilent) {
    RecordingToasts toasts;
    PatientDetailViewModel::Dependencies deps;
    deps.toast = &toasts;
    deps.permissions = Stream<OfficePermissions>::replaying();
    deps.lockStates = Stream<AppLockState>::replaying();
    PatientDetailPage page;
    page.open(std::make_unique<PatientDetailViewModel>(savedPatient(), false, std::nullopt, std::nullopt, deps));
    QCoreApplication::processEvents();
    int changes = 0;
    QObject::connect(&page, &PatientDetailPage::changed, [&] { ++changes; });
    const auto primary = [&] { return page.actions(0, false)[0].toMap()[u"label"_qs].toString(); };
    const auto merge = [&] { return page.actions(0, false)[2]; };

    // A therapist took the device with a therapist's rights: two feeds, one rebuild after the pass.
    const OfficePermissions therapistRights = OfficePermissions::resolve(UserRole::therapist, std::nullopt);
    ASSERT_FALSE(therapistRights.can(OfficePermission::deleteRecords));
    ASSERT_TRUE(page.form()[u"showAdmin"_qs].toBool());
    deps.lockStates.add(AppLockState{.effectiveRole = UserRole::therapist});
    deps.permissions.add(therapistRights);
    EXPECT_EQ(changes, 0);
    EXPECT_TRUE(page.form()[u"showAdmin"_qs].toBool());
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(page.form()[u"showAdmin"_qs].toBool());
    EXPECT_FALSE(merge().isValid());

    // A feed's rebuild waits; an edit in the same pass is shown when it returns, and the focus it asks
    // for comes with the edit mode already on the page.
    deps.lockStates.add(AppLockState{.effectiveRole = UserRole::admin});
    // The view hears of the edit mode (a change announced with it) before the focus request reaches it.
    std::vector<std::pair<bool, int>> atFocus;
    auto* focus = qobject_cast<FocusRequest*>(page.focusRequest(u"firstName"_qs));
    ASSERT_TRUE(focus);
    QObject::connect(focus, &FocusRequest::requested,
                     [&] { atFocus.emplace_back(page.page()[u"editing"_qs].toBool(), changes); });
    page.edit();
    EXPECT_EQ(atFocus, (std::vector<std::pair<bool, int>>{{true, 2}}));
    EXPECT_EQ(primary(), u"Speichern"_qs);
    const int afterEdit = changes;
    page.text(u"street"_qs)->setProperty("text", u"Lindenweg"_qs);
    EXPECT_EQ(page.form()[u"address"_qs].toString(), u"Lindenweg 3, 79098 Freiburg"_qs);
    EXPECT_GT(changes, afterEdit);
    // The feed's rebuild after the pass keeps the edit.
    QCoreApplication::processEvents();
    EXPECT_TRUE(page.editing());
    EXPECT_EQ(page.text(u"street"_qs)->property("text").toString(), u"Lindenweg"_qs);
    EXPECT_EQ(page.form()[u"address"_qs].toString(), u"Lindenweg 3, 79098 Freiburg"_qs);

    // Nothing changed: no announcement.
    const int settled = changes;
    page.refresh();
    deps.permissions.add(therapistRights);
    QCoreApplication::processEvents();
    EXPECT_EQ(changes, settled);
}

TEST(PatientPageTest, TheAddressLineAndThePreviousNames) {
    EXPECT_EQ(patientAddressLine(u"Am Anger"_qs, u""_qs, u"85221"_qs, u"Dachau"_qs), u"Am Anger, 85221 Dachau"_qs);
    EXPECT_EQ(patientAddressLine(u" "_qs, u""_qs, u""_qs, u""_qs), QString());
    Patient p;
    EXPECT_EQ(previousNamesHint(p), QString());
    p.previousNames = u"[{\"first_name\":\"Lena\",\"last_name\":\"Berg\"},{\"first_name\":\"\",\"last_name\":\"Klein\"}]"_qs;
    EXPECT_EQ(previousNamesHint(p), u"Früher: Lena Berg, Klein"_qs);
}

PatientSignature row(const char* type, qint64 secs, std::optional<Json> data, bool deleted = false) {
    PatientSignature s;
    s.documentType = QString::fromLatin1(type);
    s.signedAt = Timestamp::fromMillis(secs * 1000, true);
    s.proposedData = std::move(data);
    s.deleted = deleted;
    return s;
}

TEST(AnamneseSectionTest, TheNewestLiveRowIsTheCurrentAnamnesis) {
    const std::vector<PatientSignature> rows{
        row("anamnese", 100, Json{{"occupation", "alt"}}), row("anamnese", 300, Json{{"occupation", "gelöscht"}}, true),
        row("anamnese", 200, Json{{"occupation", "neu"}}), row("anamnese", 400, std::nullopt),
        row("datenschutz", 500, Json{{"occupation", "anders"}})};
    EXPECT_EQ(latestAnamneseData(rows), (Json{{"occupation", "neu"}}));
    EXPECT_EQ(latestAnamneseData({}), std::nullopt);
}

TEST(AnamneseSectionTest, StandardAnswersAreCollectedInOrderAndUndoneEditsAreNoChange) {
    AnamneseEditController controller;
    AnamneseSectionModel model;
    model.setController(&controller);
    // Without any row: five empty fields; an untouched save stores empty texts and an empty list.
    QStringList empty;
    for (const QVariant& f : model.readFields()) empty << f.toMap()[u"label"_qs].toString() + u'=' + f.toMap()[u"value"_qs].toString();
    EXPECT_EQ(empty, (QStringList{u"Beruf="_qs, u"Überwiegende Tätigkeit="_qs, u"Sport / Freizeitaktivitäten="_qs,
                                   u"Vorerkrankungen="_qs, u"Medikamente="_qs}));
    model.initEditState();
    EXPECT_EQ(model.collectEditedData().dump(),
              R"({"occupation":"","activity_level":"","sport":"","conditions":[],"medications":""})");
    model.clearEditState();
    EXPECT_FALSE(controller.attached());

    // Stored keys keep their place; other keys stay; a level that is no option is offered first.
    model.setData(Json{{"complaints", Json::array({"Rücken"})}, {"medications", " Ibuprofen "},
                       {"conditions", "Asthma"}, {"activity_level", "Schichtdienst"}});
    EXPECT_EQ(model.activityOptions().front(), u"Schichtdienst"_qs);
    model.initEditState();
    EXPECT_FALSE(controller.hasChanges());
    auto* conditions = qobject_cast<TextController*>(model.text(u"conditions"_qs));
    ASSERT_TRUE(conditions);
    EXPECT_EQ(conditions->text(), u"Asthma"_qs);
    conditions->setText(u"Asthma, ,  Migräne,"_qs);
    EXPECT_TRUE(controller.hasChanges());
    EXPECT_EQ(controller.collect().dump(),
              R"({"complaints":["Rücken"],"medications":"Ibuprofen","conditions":["Asthma","Migräne"],)"
              R"("activity_level":"Schichtdienst","occupation":"","sport":""})");
    // Blanks and an empty element added again collect as the start did.
    conditions->setText(u" Asthma ,"_qs);
    EXPECT_FALSE(controller.hasChanges());
    model.clearEditState();
    EXPECT_FALSE(controller.hasChanges());
}

TEST(AnamneseSectionTest, APracticeFormKeepsItsFieldsAndTakesTheEditedValues) {
    AnamneseEditController controller;
    AnamneseSectionModel model;
    model.setController(&controller);
    model.setData(Json{
        {"form_name", "Rücken"},
        {"custom_fields",
         Json::array({Json{{"id", "pain"}, {"label", "Schmerzen?"}, {"type", "yesno"}, {"value", false}, {"extra", 1}},
                      Json{{"id", "since"}, {"label", "Seit"}, {"type", "date"}, {"value", "2026-01-15"}},
                      "kein Feld",
                      Json{{"label", "Hinweis"}, {"type", "info"}},
                      Json{{"label", "Größe"}, {"type", "select"}, {"value", " M "}},
                      Json{{"id", "sport"}, {"label", "Sport"}, {"type", "multiselect"}, {"options", Json::array({"Lauf", "", "Yoga"})},
                           {"value", Json::array({"Yoga"})}}})}});
    QStringList shown;
    for (const QVariant& f : model.readFields()) shown << f.toMap()[u"key"_qs].toString() + u'=' + f.toMap()[u"value"_qs].toString();
    EXPECT_EQ(shown, (QStringList{u"pain=Nein"_qs, u"since=2026-01-15"_qs, u"field_2="_qs, u"field_3=M"_qs, u"sport=Yoga"_qs}));
    EXPECT_EQ(anamneseOptions(anamneseCustomFields(model.data())[4]), (QStringList{u"Lauf"_qs, u"Yoga"_qs}));

    model.initEditState();
    model.setEditValue(u"pain"_qs, true);
    EXPECT_TRUE(controller.hasChanges());
    model.setEditValue(u"pain"_qs, false);
    EXPECT_FALSE(controller.hasChanges());
    // A date keeps the picked calendar day; a select without options is edited as trimmed text.
    model.setEditDate(u"since"_qs, QDateTime(QDate(2026, 3, 1), QTime(0, 30)));
    qobject_cast<TextController*>(model.text(u"field_3"_qs))->setText(u" L "_qs);
    model.setEditValue(u"sport"_qs, QStringList{u"Lauf"_qs, u"Yoga"_qs});
    const Json out = model.collectEditedData();
    EXPECT_EQ(out["form_name"], "Rücken");
    ASSERT_EQ(out["custom_fields"].size(), 5u);
    EXPECT_EQ(out["custom_fields"][0].dump(),
              R"({"id":"pain","label":"Schmerzen?","type":"yesno","value":false,"extra":1})");
    EXPECT_EQ(out["custom_fields"][1]["value"], "2026-03-01");
    EXPECT_FALSE(out["custom_fields"][2].contains("value") && !out["custom_fields"][2]["value"].is_null());
    EXPECT_EQ(out["custom_fields"][3]["value"], "L");
    EXPECT_EQ(out["custom_fields"][4]["value"], Json::array({"Lauf", "Yoga"}));
    model.setEditDate(u"since"_qs, QVariant());
    EXPECT_TRUE(model.collectEditedData()["custom_fields"][1]["value"].is_null());
}

}  // namespace
}  // namespace halvex
