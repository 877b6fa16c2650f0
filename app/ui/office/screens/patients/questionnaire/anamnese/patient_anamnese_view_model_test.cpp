// The questionnaire's anamnesis page over in-memory feeds: the stroke format, the complaint summary and
// the stored data (keys in order), the form chosen once by the three rules, what a save writes (nothing
// for an untouched page; a retry only what is missing) and the required-field check with its toasts.
#include "ui/office/screens/patients/questionnaire/anamnese/patient_anamnese_view_model.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"
#include "ui/office/screens/patients/detail/shared/body_geometry.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

TEST(AnamneseStrokes, AnAbsentPointEndsAStrokeAndNoStrokeIsEmpty) {
    const QPointF a(0.1, 0.2), b(0.3, 0.4), c(0.5, 0.6);
    const std::vector<std::pair<BodyPoints, Json>> cases{
        {{a, b, std::nullopt, std::nullopt, c},
         Json::array({Json::array({{{"x", 0.1}, {"y", 0.2}}, {{"x", 0.3}, {"y", 0.4}}}), Json::array({{{"x", 0.5}, {"y", 0.6}}})})},
        {{std::nullopt}, Json::array()},
        {{}, Json::array()},
        {{c}, Json::array({Json::array({{{"x", 0.5}, {"y", 0.6}}})})},
    };
    for (const auto& [points, strokes] : cases) {
        const Json drawing = complaintDrawingJson(points);
        EXPECT_EQ(drawing.dump(), (Json{{"v", 1}, {"strokeWidth", 18}, {"strokes", strokes}}).dump());
        // Read back as every body map reads a drawing.
        EXPECT_EQ(toNormalizedPoints(drawing).size() > 0, !strokes.empty());
    }
}

struct Page {
    Stream<std::vector<AnamnesisForm>> forms = Stream<std::vector<AnamnesisForm>>::replaying();
    RecordingToasts toasts;
    std::vector<PatientSignature> written;
    std::vector<std::pair<qint64, Json>> prescriptionUpdates;
    int failAddAll = 0;  // the next n inserts fail
    bool failPrescription = false;
    std::vector<bool> modeCalls;
    int locks = 0;
    qint64 nextId = 100;

    PatientAnamneseViewModel::Dependencies deps() {
        PatientAnamneseViewModel::Dependencies d;
        d.forms = forms;
        d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 5; };
        d.addAll = [this](std::vector<PatientSignature> rows) -> QCoro::Task<std::vector<PatientSignature>> {
            if (failAddAll > 0) {
                --failAddAll;
                throw std::runtime_error("keine Verbindung");
            }
            for (PatientSignature& r : rows) {
                r.id = nextId++;
                written.push_back(r);
            }
            co_return rows;
        };
        d.updatePrescription = [this](qint64 id, Json fields) -> QCoro::Task<bool> {
            prescriptionUpdates.emplace_back(id, fields);
            co_return !failPrescription;
        };
        d.setQuestionnaireMode = [this](bool on) { modeCalls.push_back(on); };
        d.lock = [this] { ++locks; };
        d.formal = [] { return false; };
        d.toast = &toasts;
        return d;
    }
    std::unique_ptr<PatientAnamneseViewModel> open(std::optional<qint64> prescriptionId = 41, const char* gender = "male",
                                                   std::optional<qint64> formId = std::nullopt,
                                                   std::optional<QString> type = u"physiotherapie"_qs) {
        PatientAnamneseRouteArgs args;
        args.patientWithDetails.patient.id = 3;
        args.patientWithDetails.patient.firstName = u"Ida"_qs;
        args.patientWithDetails.patient.gender = QString::fromUtf8(gender);
        args.patientWithDetails.patient.anamnesisFormId = formId;
        args.pageOffset = 3;
        args.pagesAfter = 0;
        args.appointmentType = type;
        args.prescriptionId = prescriptionId;
        return std::make_unique<PatientAnamneseViewModel>(args, deps());
    }
};

AnamnesisForm form(qint64 id, const char* name, std::optional<QString> type, const char* fields = "[]", bool complaints = true,
                   bool deleted = false) {
    AnamnesisForm f;
    f.id = id;
    f.name = QString::fromUtf8(name);
    f.defaultForType = type;
    f.fields = QString::fromUtf8(fields);
    f.showComplaints = complaints;
    f.deleted = deleted;
    return f;
}

TEST(PatientAnamnese, SummarisesTheComplaintsAndStoresTheDefaultQuestionsInOrder) {
    Page p;
    auto vm = p.open();
    EXPECT_EQ(vm->title(), u"4/4  Anamnese"_qs);
    EXPECT_EQ(vm->mainLabel(), u"Fertig"_qs);
    EXPECT_FALSE(vm->conditionChoices().contains(u"Schwangerschaft"_qs));
    EXPECT_TRUE(p.open(41, "female")->conditionChoices().contains(u"Schwangerschaft"_qs));

    vm->descriptionAt(0)->setText(u"  Zerrung "_qs);
    vm->updateComplaintDuration(0, u"1–4 Wochen"_qs);
    vm->updatePainLevel(0, 5.6);
    for (const char* c : {"stechend", "brennend", "dumpf", "brennend", "brennend"}) vm->togglePainCharacter(0, QString::fromUtf8(c));
    vm->addBodyPoint(0, QVariantMap{{u"x"_qs, 0.5}, {u"y"_qs, 0.25}});
    vm->addComplaint();
    vm->addComplaint();
    vm->addBodyPoint(1, QVariantMap{{u"x"_qs, 0.1}, {u"y"_qs, 0.9}});  // marked, no description
    vm->togglePainCharacter(2, u"ziehend"_qs);                          // only a character
    vm->toggleCondition(u"Diabetes"_qs);
    vm->toggleCondition(u"Rheuma"_qs);
    vm->toggleCondition(u"Diabetes"_qs);
    vm->otherConditions()->setText(u" Migräne "_qs);
    vm->occupation()->setText(u"Lehrerin"_qs);
    vm->updateActivityLevel(u"Wechselnd"_qs);
    const Json data = vm->collectData();
    EXPECT_EQ(data.dump(),
              (Json{{"complaints", "Zerrung | Dauer: 1–4 Wochen | Schmerz: 6/10 | stechend, dumpf, brennend (mit Markierung)\n"
                                   " | Dauer:  | Schmerz: 5/10 |  (mit Markierung)\n"
                                   " | Dauer:  | Schmerz: 5/10 | ziehend (ohne Markierung)"},
                    {"conditions", {"Rheuma", "Migräne"}},
                    {"medications", ""},
                    {"occupation", "Lehrerin"},
                    {"activity_level", "Wechselnd"},
                    {"sport", ""}})
                  .dump());

    // Deleting the middle complaint keeps the others with their descriptions.
    vm->descriptionAt(2)->setText(u"Nacken"_qs);
    vm->deleteComplaint(1);
    ASSERT_EQ(vm->state().complaints.size(), 2u);
    EXPECT_EQ(vm->descriptionAt(1)->text(), u"Nacken"_qs);

    EXPECT_EQ(await(vm->saveAnamnese(3)), std::optional<bool>(true));
    ASSERT_EQ(p.written.size(), 2u);
    EXPECT_EQ(std::tuple(p.written[0].documentType, p.written[0].reviewStatus, p.written[0].officeId, p.written[0].patientId),
              std::tuple(u"anamnese"_qs, std::optional<QString>(u"new"_qs), qint64(5), qint64(3)));
    EXPECT_EQ(p.written[1].documentType, u"complaint_proposal"_qs);
    EXPECT_EQ(p.written[1].reviewStatus, u"pending"_qs);
    const Json& proposals = (*p.written[1].proposedData)["complaints"];
    ASSERT_EQ(proposals.size(), 2u);
    EXPECT_EQ(proposals[0].dump(),
              (Json{{"description", "Zerrung"}, {"duration", "1–4 Wochen"}, {"pain_level", 6},
                    {"pain_character", {"stechend", "dumpf", "brennend"}},
                    {"strokes", complaintDrawingJson({QPointF(0.5, 0.25)})}, {"operated", false}})
                  .dump());
    EXPECT_EQ(proposals[1]["description"], "Nacken");
    ASSERT_EQ(p.prescriptionUpdates.size(), 1u);
    EXPECT_EQ(p.prescriptionUpdates[0].first, 41);
    EXPECT_TRUE(p.prescriptionUpdates[0].second.contains("anamnesis_completed_at"));
}

TEST(PatientAnamnese, StoresNothingForAnUntouchedPageAndOnlyWhatIsMissingOnARetry) {
    {
        Page p;
        auto vm = p.open();
        vm->updatePainLevel(0, 8);  // the pain level alone is no answer
        EXPECT_EQ(await(vm->saveAnamnese(3)), std::optional<bool>(true));
        EXPECT_TRUE(p.written.empty());
        EXPECT_TRUE(p.prescriptionUpdates.empty());
    }
    {
        // One chip is enough for the anamnesis row; no complaint proposal without description or marking.
        Page p;
        auto vm = p.open(std::nullopt);
        vm->toggleCondition(u"Keine Vorerkrankungen"_qs);
        vm->updateComplaintDuration(0, u"seit gestern"_qs);
        EXPECT_EQ(await(vm->saveAnamnese(3)), std::optional<bool>(true));
        ASSERT_EQ(p.written.size(), 1u);
        EXPECT_EQ(p.written[0].documentType, u"anamnese"_qs);
        EXPECT_TRUE(p.prescriptionUpdates.empty());
    }
    {
        // The anamnesis row fails, the complaints are still stored; the retry adds the anamnesis row only.
        Page p;
        auto vm = p.open();
        vm->descriptionAt(0)->setText(u"Knie"_qs);
        p.failAddAll = 1;
        vm->pressMain();
        processEventsUntil([&] { return !vm->saving(); });
        EXPECT_EQ(p.toasts.of(u"error"_qs), QStringList{u"Speichern fehlgeschlagen. Bitte erneut versuchen."_qs});
        ASSERT_EQ(p.written.size(), 1u);
        EXPECT_EQ(p.written[0].documentType, u"complaint_proposal"_qs);
        QVariant closed;
        bool didClose = false;
        QObject::connect(vm.get(), &PatientAnamneseViewModel::closeRequested, [&](const QVariant& r) { closed = r, didClose = true; });
        vm->pressMain();
        processEventsUntil([&] { return didClose; });
        EXPECT_EQ(closed, QVariant(true));
        ASSERT_EQ(p.written.size(), 2u);
        EXPECT_EQ(p.written[1].documentType, u"anamnese"_qs);
        EXPECT_EQ(p.prescriptionUpdates.size(), 1u);
    }
    {
        // The prescription cannot be marked: the row stays, the page stays; the retry only marks.
        Page p;
        auto vm = p.open();
        vm->sport()->setText(u"Laufen"_qs);
        p.failPrescription = true;
        EXPECT_EQ(await(vm->saveAnamnese(3)), std::optional<bool>(false));
        p.failPrescription = false;
        EXPECT_EQ(await(vm->saveAnamnese(3)), std::optional<bool>(true));
        EXPECT_EQ(p.written.size(), 1u);
        EXPECT_EQ(p.prescriptionUpdates.size(), 2u);
    }
}

TEST(PatientAnamnese, ChoosesTheFormOnceByThePatientsFormThenTheTypeThenPhysiotherapy) {
    const char* fields =
        R"([{"id":"a","label":"Beruf","type":"text","required":true},{"id":"i","label":"Hinweis","type":"info"},)"
        R"({"id":"m","label":"Sport","type":"multiselect","options":["Laufen","Rad"]},{"id":"y","label":"Raucher","type":"yesno","required":true},)"
        R"({"id":"n","label":"Größe","type":"number","required":true}])";
    struct Case {
        const char* name;
        std::optional<qint64> patientForm;
        QString type;
        std::vector<AnamnesisForm> forms;
        QString chosen;
        QString afterwards;  // once a form of the type is added
    };
    const std::vector<Case> cases{
        {"own", 3, u"sporttherapie"_qs,
         {form(1, "Physio", u"physiotherapie"_qs, fields), form(2, "Sport", u"sporttherapie"_qs, fields), form(3, "Eigen", std::nullopt, fields)},
         u"Eigen"_qs, u"Eigen"_qs},
        {"type", 9, u"sporttherapie"_qs,
         {form(1, "Physio", u"physiotherapie"_qs, fields), form(2, "Sport", u"sporttherapie"_qs, fields)}, u"Sport"_qs, u"Sport"_qs},
        {"physio", std::nullopt, u"heilpraktiker"_qs,
         {form(2, "Sport", u"sporttherapie"_qs, fields), form(1, "Physio", u"physiotherapie"_qs, fields)}, u"Physio"_qs, u"Physio"_qs},
        // Only deleted forms: no choice yet, a later list still chooses.
        {"deleted", 1, u"heilpraktiker"_qs, {form(1, "Alt", u"physiotherapie"_qs, fields, true, true)}, QString(), u"Neu"_qs},
        // Forms, none matching: the default questions for good.
        {"none", std::nullopt, u"heilpraktiker"_qs, {form(2, "Sport", u"sporttherapie"_qs, fields)}, QString(), QString()},
    };
    for (const Case& c : cases) {
        Page p;
        auto vm = p.open(41, "male", c.patientForm, c.type);
        p.forms.add(c.forms);
        EXPECT_EQ(vm->state().formName, c.chosen) << c.name;
        // A form added later changes no choice once made.
        p.forms.add({form(7, "Neu", c.type, fields)});
        EXPECT_EQ(vm->state().formName, c.afterwards) << c.name;
    }

    Page p;
    auto vm = p.open(41, "male", 3);
    p.forms.add({form(3, "Eigen", std::nullopt, fields, false)});
    ASSERT_TRUE(vm->usesForm());
    EXPECT_FALSE(vm->state().showComplaints);
    EXPECT_EQ(vm->state().customValues.value(u"m"_qs).toStringList(), QStringList());
    EXPECT_EQ(vm->keys().size(), 4);
    ASSERT_TRUE(vm->fieldInput(u"a"_qs) && vm->fieldInput(u"n"_qs));
    EXPECT_FALSE(vm->fieldInput(u"y"_qs));

    // Three required fields empty, then one: the toasts count them; nothing is stored meanwhile.
    QStringList scrolled;
    QObject::connect(vm.get(), &PatientAnamneseViewModel::scrollRequested, [&](const QString& key) { scrolled << key; });
    await(vm->mainFlow());
    vm->fieldInput(u"a"_qs)->setText(u"Lehrer"_qs);
    vm->updateCustomValue(u"y"_qs, true);
    await(vm->mainFlow());
    EXPECT_EQ(p.toasts.of(u"blocked"_qs), (QStringList{u"Bitte die 3 markierten Pflichtfelder ausfüllen."_qs,
                                                       u"Bitte das markierte Pflichtfeld ausfüllen."_qs}));
    EXPECT_EQ(scrolled, (QStringList{u"anamneseField_a"_qs, u"anamneseField_n"_qs}));
    EXPECT_EQ(vm->state().missingCustomFieldIds, QStringList{u"n"_qs});
    EXPECT_TRUE(p.written.empty());

    vm->fieldInput(u"n"_qs)->setText(u" 172 "_qs);
    vm->descriptionAt(0)->setText(u"Knie"_qs);  // complaints are not asked by this form
    EXPECT_EQ(await(vm->saveAnamnese(3)), std::optional<bool>(true));
    ASSERT_EQ(p.written.size(), 1u);
    EXPECT_EQ(p.written[0].proposedData->dump(),
              (Json{{"form_name", "Eigen"},
                    {"complaints", ""},
                    {"custom_fields",
                     {{{"id", "a"}, {"label", "Beruf"}, {"type", "text"}, {"value", "Lehrer"}},
                      {{"id", "m"}, {"label", "Sport"}, {"type", "multiselect"}, {"value", Json::array()}, {"options", {"Laufen", "Rad"}}},
                      {{"id", "y"}, {"label", "Raucher"}, {"type", "yesno"}, {"value", true}},
                      {{"id", "n"}, {"label", "Größe"}, {"type", "number"}, {"value", "172"}}}}})
                  .dump());
}

TEST(PatientAnamnese, CancelAsksLocksAndClosesWithoutAValueAndTheModeEndsWithThePage) {
    Page p;
    auto vm = p.open();
    QVariantList closed;
    QObject::connect(vm.get(), &PatientAnamneseViewModel::closeRequested, [&](const QVariant& r) { closed << r; });
    vm->descriptionAt(0)->setText(u"Knie"_qs);
    vm->updateOperated(0, QVariant());  // none keeps the old value
    EXPECT_FALSE(vm->state().complaints[0].operated);
    vm->deleteComplaint(0);  // the last entry stays
    EXPECT_EQ(vm->state().complaints.size(), 1u);
    // The dialog without a host answers none: nothing happens.
    PatientAnamneseViewModel::Dependencies d = p.deps();
    bool answer = false;
    d.alert = [&answer](DialogAlertArgs args) -> QCoro::Task<std::optional<bool>> {
        EXPECT_EQ(args.title, u"Fragebogen abbrechen"_qs);
        EXPECT_EQ(args.cancelLabel, u"Weitermachen"_qs);
        co_return std::optional<bool>(answer);
    };
    PatientAnamneseRouteArgs args;
    args.patientWithDetails.patient.id = 3;
    PatientAnamneseViewModel second(args, d);
    QObject::connect(&second, &PatientAnamneseViewModel::closeRequested, [&](const QVariant& r) { closed << r; });
    await(second.cancelFlow());
    EXPECT_TRUE(closed.isEmpty());
    answer = true;
    await(second.cancelFlow());
    EXPECT_EQ(closed, QVariantList{QVariant()});
    EXPECT_EQ(p.locks, 1);
    EXPECT_TRUE(p.written.empty());
    second.dispose();
    vm->dispose();
    EXPECT_EQ(p.modeCalls, (std::vector<bool>{true, true, false, false}));
}

}  // namespace
}  // namespace halvex
