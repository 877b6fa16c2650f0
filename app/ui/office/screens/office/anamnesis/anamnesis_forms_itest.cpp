// The practice's anamnesis forms against the stand-in over a real encrypted cache: the editor stores a
// form's row with its fields JSON and takes a default from another form, the list deletes softly, and
// the import dialog reads a paper form through the scripted form analysis.
#include "ui/office/screens/office/anamnesis/anamnesis_form_editor_view_model.h"
#include "ui/office/screens/office/anamnesis/anamnesis_form_import_controller.h"
#include "ui/office/screens/office/office_view_model.h"

#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/png_images.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The members build on each other: the client signs in with the practice's address, and the sync
// stack works on the client and the local cache. Their declaration order is therefore also their
// construction order, and destruction runs the other way round. The view models made from a device
// capture its address and its toasts, so a test declares them after the device to have them
// destroyed first.
struct FormsDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    std::vector<DialogAlertArgs> asked;
    QObject page;

    // The address is read from the member and not from the parameter, which has already been moved
    // from at that point. This works because practice is declared before client.
    explicit FormsDevice(Practice p)
        : practice(std::move(p)), client(signedIn(practice.adminEmail)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        // A fatal ASSERT cannot be used in a constructor, so a failed load is recorded here and
        // the test carries on.
        EXPECT_TRUE(await(sync.entities.loadTable(u"anamnesis_form"_qs)));
    }
    // This body runs before any member is destroyed, so work that still finishes during the wait
    // finds the client, the cache and the sync stack alive.
    ~FormsDevice() { spinFor(300); }

    // Gives the editor this device's cache and sync stack as its data source and opens it. Without
    // a form the editor starts a new one.
    std::unique_ptr<AnamnesisFormEditorViewModel> editor(std::optional<AnamnesisForm> form) {
        AnamnesisFormEditorViewModel::Dependencies d;
        d.getAll = [this] { return sync.entities.getAll<AnamnesisForm>(); };
        d.add = [this](AnamnesisForm f) { return sync.entities.add(std::move(f)); };
        d.update = [this](AnamnesisForm f, AnamnesisForm base) { return updateChecked(sync.entities, std::move(f), std::move(base)); };
        d.getOfficeId = [this] { return sync.office.getOfficeId(); };
        // Answers every question with yes and keeps its arguments, so that a test can count the
        // questions and read their titles.
        d.alert = [this](DialogAlertArgs a) -> QCoro::Task<std::optional<bool>> {
            asked.push_back(a);
            co_return std::optional<bool>(true);
        };
        d.toast = &toasts;
        auto vm = std::make_unique<AnamnesisFormEditorViewModel>(std::move(d));
        vm->attachContext(&page);
        vm->open(std::move(form));
        return vm;
    }
    // Asks the backend directly and bypasses the cache. Deleted rows are not filtered out, which
    // lets a test see the deleted flag, and the order by id gives the indexes used in the tests a
    // fixed meaning.
    Json remote() {
        return await(client->from(u"anamnesis_form"_qs).select().eq(u"office_id"_qs, practice.officeId).order(u"id"_qs).rows());
    }
    std::optional<AnamnesisForm> cached(const QString& name) {
        for (const AnamnesisForm& f : await(sync.entities.getAll<AnamnesisForm>()))
            if (f.name == name) return f;
        return std::nullopt;
    }
};

TEST(AnamnesisFormsItest, TheEditorStoresTheFormAndTakesTheDefaultFromAnother) {
    FormsDevice device(createPractice(u"Praxis Anamnese"_qs));
    auto first = device.editor(std::nullopt);
    first->name()->setText(u"Erstanamnese"_qs);
    first->setDefaultTypeValue(u"physiotherapie"_qs);
    first->addField();
    first->drafts()[0]->label()->setText(u"Welchen Beruf üben Sie aus?"_qs);
    first->addField();
    // The pointer is used again after saving, to compare the draft's id with the stored one, so
    // this draft has to stay in the editor until then.
    AnamnesisFieldDraft* sport = first->drafts()[1];
    sport->label()->setText(u"Sportarten"_qs);
    sport->setType(AnamnesisFieldType::multiselect);
    // One option per line: these two lines are expected back as a JSON array of two strings.
    sport->options()->setText(u"Laufen\nSchwimmen"_qs);
    sport->section()->setText(u"Lebensweise"_qs);
    sport->setRequired(true);
    ASSERT_TRUE(await(first->saveForm()));

    Json rows = device.remote();
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0]["name"], "Erstanamnese");
    EXPECT_EQ(rows[0]["default_for_type"], "physiotherapie");
    // The test never sets this value, so the check pins down what a new form starts with.
    EXPECT_EQ(rows[0]["show_complaints"], true);
    EXPECT_EQ(rows[0]["deleted"], false);
    ASSERT_TRUE(rows[0]["fields"].is_array());
    // The backend keeps the fields as JSON, not as their text.
    const Json& stored = rows[0]["fields"][1];
    EXPECT_EQ(stored["id"], sport->fieldId().toStdString());
    EXPECT_EQ(stored["label"], "Sportarten");
    EXPECT_EQ(stored["type"], "multiselect");
    EXPECT_EQ(stored["required"], true);
    EXPECT_EQ(stored["options"], Json({"Laufen", "Schwimmen"}));
    // The draft's section is stored under the key "group".
    EXPECT_EQ(stored["group"], "Lebensweise");
    // The first field got no options and no section. Both keys must then be absent, not present
    // with an empty value.
    EXPECT_FALSE(rows[0]["fields"][0].contains("options"));
    EXPECT_FALSE(rows[0]["fields"][0].contains("group"));
    // The number after the underscore is the field's position counted from zero, so the second
    // draft ends in _1.
    EXPECT_TRUE(QRegularExpression(u"^f\\d{16}_1$"_qs).match(sport->fieldId()).hasMatch()) << sport->fieldId().toStdString();

    // A second form takes the default after asking; the first keeps everything else.
    ASSERT_TRUE(spinUntil([&] { return device.cached(u"Erstanamnese"_qs).has_value(); }));
    auto second = device.editor(std::nullopt);
    second->name()->setText(u"Rückenschule"_qs);
    second->setDefaultTypeValue(u"physiotherapie"_qs);
    second->addField();
    second->drafts()[0]->label()->setText(u"Seit wann?"_qs);
    ASSERT_TRUE(await(second->saveForm()));
    // One question after two saves means that the first form, which had nobody to take the default
    // from, was stored without asking.
    ASSERT_EQ(device.asked.size(), 1u);
    EXPECT_EQ(device.asked[0].title, u"Standard ersetzen"_qs);
    rows = device.remote();
    ASSERT_EQ(rows.size(), 2u);
    // The default is cleared to null on the first form while its two fields stay, so handing it
    // over must not overwrite the rest of the row.
    EXPECT_TRUE(rows[0]["default_for_type"].is_null());
    EXPECT_EQ(rows[0]["fields"].size(), 2u);
    EXPECT_EQ(rows[1]["default_for_type"], "physiotherapie");

    // The list shows both and deletes softly without passing the default on.
    OfficeViewModel::Dependencies d;
    OfficeViewModel::wireAnamnesisForms(d, device.sync.entities);
    d.toast = &device.toasts;
    OfficeViewModel office(std::move(d));
    office.attachContext(&device.page);
    // The list fills only after attaching the context, once the cache has been read, so the rows
    // are waited for before one is picked by index.
    ASSERT_TRUE(spinUntil([&] { return office.anamnesisFormRows().size() == 2; }));
    const QVariantMap row = office.anamnesisFormRows()[1].toMap();
    EXPECT_EQ(row.value(u"fieldCount"_qs).toInt(), 1);
    EXPECT_EQ(row.value(u"defaultLabel"_qs).toString(), u"Physiotherapie"_qs);
    await(office.deleteAnamnesisForm(row.value(u"id"_qs).toLongLong()));
    EXPECT_TRUE(device.toasts.has(u"info"_qs, u"Anamnesebogen gelöscht."_qs));
    rows = device.remote();
    // The row is still returned by the backend, only marked as deleted, and the first form does
    // not get back the default it gave up.
    EXPECT_EQ(rows[1]["deleted"], true);
    EXPECT_TRUE(rows[0]["default_for_type"].is_null());
    ASSERT_TRUE(spinUntil([&] { return office.anamnesisFormRows().size() == 1; }));
}

TEST(AnamnesisFormsItest, AnImportedPaperFormAppendsItsFieldsAndALateResultIsIgnored) {
    FormsDevice device(createPractice(u"Praxis Bogenimport Dialog"_qs));
    auto editor = device.editor(std::nullopt);
    editor->addField();
    editor->drafts()[0]->label()->setText(u"Beruf"_qs);
    // Each run gets a controller of its own, because a successful import closes its dialog. They
    // all share the one editor.
    const auto controllerFor = [&] {
        AnamnesisFormImportController::Dependencies d;
        d.helper = std::make_shared<AnamnesisFormImportHelper>(device.client.client.get());
        // Hands the picture back unchanged, so the analysis works on exactly the bytes the test
        // passed in.
        d.mirrorCheck = [](QByteArray b) -> QCoro::Task<QByteArray> { co_return QByteArray(b); };
        d.toast = &device.toasts;
        auto c = std::make_unique<AnamnesisFormImportController>(std::move(d));
        c->setEditor(editor.get());
        c->setProperty("skipComplaintQuestions", true);
        return c;
    };

    scriptFunction("analyze_anamnesis_form", Json{{"skip_complaint_questions", true}}, 200,
                   Json{{"fields", Json::array({Json{{"label", "Rauchen Sie?"}, {"type", "yesno"}},
                                                Json{{"label", "Medikamente"}, {"type", "textarea"}, {"group", "Gesundheit"}}})},
                        {"skipped", {"Name", "Wo haben Sie Schmerzen?"}}});
    auto dialog = controllerFor();
    // Stays empty unless the signal fires, which tells a missing result from one without fields.
    std::optional<AnamnesisFormImportResult> result;
    QObject::connect(dialog.get(), &AnamnesisFormImportController::resultReady,
                     [&](const AnamnesisFormImportResult& r) { result = r; });
    await(dialog->onCaptured(solidPng({2400, 1800}, Qt::white)));
    ASSERT_TRUE(result);
    EXPECT_TRUE(dialog->closed());
    // The controller only reports its result; the editor's drafts change with this call. One typed
    // field and two imported ones make three.
    editor->applyImport(*result);
    ASSERT_EQ(editor->draftCount(), 3);
    // The imported fields continue the numbering after the field already there, so their ids end
    // in _1 and _2.
    EXPECT_TRUE(editor->drafts()[1]->fieldId().endsWith(u"_1"_qs));
    EXPECT_TRUE(editor->drafts()[2]->fieldId().endsWith(u"_2"_qs));
    EXPECT_EQ(editor->drafts()[2]->section()->text(), u"Gesundheit"_qs);
    EXPECT_EQ(editor->skipped(), (QStringList{u"Name"_qs, u"Wo haben Sie Schmerzen?"_qs}));
    EXPECT_TRUE(device.toasts.has(u"info"_qs, u"2 Felder übernommen."_qs));

    // A refusal goes back to choosing with its toast; nothing recognised says so.
    struct Case {
        int status;
        Json body;
        QString toast;
        bool reported;  // a fault for crash reporting; a file without questions is none
    };
    for (const Case& c : std::vector<Case>{{500, Json{{"error", "provider_failed"}},
                                            u"Bogen konnte nicht ausgelesen werden. Bitte erneut versuchen."_qs, true},
                                           {200, Json{{"fields", Json::array()}},
                                            u"Auf der Datei wurden keine Fragen erkannt. Ist es ein Anamnesebogen?"_qs, false}}) {
        auto again = controllerFor();
        scriptFunction("analyze_anamnesis_form", Json::object(), c.status, c.body);
        // The recorder is shared by both cases. Without clearing it, the fault reported by the
        // first would still be there when the second expects an empty list.
        device.toasts.reported.clear();
        // The ending in mixed case must not get the file turned down, since both expected toasts
        // depend on the scripted answer being reached.
        await(again->analyseFile(u"Bogen.Pdf"_qs, QByteArray("%PDF-1.4")));
        EXPECT_TRUE(device.toasts.has(u"error"_qs, c.toast));
        EXPECT_EQ(device.toasts.reported, c.reported ? QStringList{c.toast} : QStringList{}) << c.toast.toStdString();
        EXPECT_FALSE(again->analysing());
        // The dialog stays open after a refusal, so that another file can be chosen in it.
        EXPECT_FALSE(again->closed());
    }

    // Closed while the analysis runs: the answer changes nothing and says nothing.
    auto late = controllerFor();
    bool finished = false;
    QObject::connect(late.get(), &AnamnesisFormImportController::resultReady, [&] { finished = true; });
    scriptFunction("analyze_anamnesis_form", Json::object(), 200, Json{{"fields", Json::array({Json{{"label", "Gewicht"}}})}});
    // The task is kept and not awaited yet. The call runs up to its first wait, by which time the
    // picture is already set, and the dialog can be closed before the answer arrives.
    auto running = late->analyseFile(u"scan.jpg.pdf.png"_qs, solidPng({300, 200}, Qt::white));
    EXPECT_FALSE(late->picture().isEmpty());
    late->close();
    // Counted after closing, so only a toast caused by the late answer could change the number.
    const size_t toastsBefore = device.toasts.shown.size();
    // Lets the analysis run to its end. Without it the checks below would pass simply because no
    // answer had come in yet.
    await(std::move(running));
    EXPECT_FALSE(finished);
    EXPECT_EQ(device.toasts.shown.size(), toastsBefore);
    EXPECT_EQ(editor->draftCount(), 3);
}

}  // namespace
}  // namespace halvex
