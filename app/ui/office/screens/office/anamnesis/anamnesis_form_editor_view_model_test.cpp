/*
 * Drives the form editor's view model through fake dependencies and checks what it stores, asks
 * and shows. Editor wires coroutines that answer from its own members, so a test sets those
 * members, calls save() and then reads the recorded forms, dialogs and toasts. storedForm()
 * supplies forms with fixed values, and the clock is fixed too, which lets field ids be compared
 * as literal text. The last test stands apart and checks the import controller's file name rule.
 */
#include "ui/office/screens/office/anamnesis/anamnesis_form_editor_view_model.h"
#include "ui/office/screens/office/anamnesis/anamnesis_form_import_controller.h"

#include "test_support/recording_toasts.h"
#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// An editor over an in-memory list of stored forms.
struct Editor {
    RecordingToasts toasts;
    std::vector<AnamnesisForm> stored;
    std::vector<AnamnesisForm> added, updated;
    std::vector<DialogAlertArgs> asked;
    // The dialog's reply: true confirms, false cancels, and nullopt stands for a dialog dismissed
    // without a choice.
    std::optional<bool> answer = true;
    bool updatesSucceed = true;
    int closed = 0;
    QObject page;
    // Declared last and so destroyed first: the dependencies inside point at toasts and capture
    // this Editor, which have to outlive the view model.
    std::unique_ptr<AnamnesisFormEditorViewModel> vm;

    explicit Editor(std::optional<AnamnesisForm> form = std::nullopt) {
        AnamnesisFormEditorViewModel::Dependencies d;
        // Reads the list at call time, so a test may fill stored after construction. Neither add
        // nor update writes back to it; it stays as the test set it.
        d.getAll = [this]() -> QCoro::Task<std::vector<AnamnesisForm>> { co_return std::vector<AnamnesisForm>(stored); };
        d.add = [this](AnamnesisForm f) -> QCoro::Task<std::optional<AnamnesisForm>> {
            // Plays the storage that assigns an id. Nothing else about the form changes, so added
            // shows what the view model handed over.
            f.id = 99;
            added.push_back(f);
            co_return std::optional<AnamnesisForm>(f);
        };
        d.update = [this](AnamnesisForm f, AnamnesisForm) -> QCoro::Task<UpdateResult> {
            // Recorded before the outcome is decided, so a failed update counts as well. The case
            // of the failing release relies on this with its one expected update.
            updated.push_back(f);
            co_return updatesSucceed ? UpdateResult::Updated : UpdateResult::Failed;
        };
        d.getOfficeId = []() -> QCoro::Task<qint64> { co_return 7; };
        d.alert = [this](DialogAlertArgs a) -> QCoro::Task<std::optional<bool>> {
            asked.push_back(a);
            co_return std::optional<bool>(answer);
        };
        // A constant clock leaves only the number after the underscore to tell ids apart: the
        // first field of a new form is f1735480000123456_0, the next ends in _1.
        d.micros = [] { return qint64(1735480000123456); };
        d.toast = &toasts;
        vm = std::make_unique<AnamnesisFormEditorViewModel>(std::move(d));
        vm->attachContext(&page);
        QObject::connect(vm.get(), &AnamnesisFormEditorViewModel::closeRequested, [this] { ++closed; });
        vm->open(std::move(form));
    }
    // Adds a field the way the page does, through addField(), and then fills in the draft that was
    // appended at the end.
    AnamnesisFieldDraft* add(const QString& label, AnamnesisFieldType type = AnamnesisFieldType::text,
                             const QString& section = {}, const QString& options = {}) {
        vm->addField();
        AnamnesisFieldDraft* d = vm->drafts().back();
        d->label()->setText(label);
        d->setType(type);
        // Written even when empty, because addField() gives a new draft the section of the last
        // one. Without this a field added without a section would silently join the previous run.
        d->section()->setText(section);
        d->options()->setText(options);
        return d;
    }
    // Waits for the coroutine to finish, so the recorded calls and toasts are complete when the
    // result is checked.
    bool save() { return await(vm->saveForm()); }
};

// Complaints are off here while a new editor starts with them on. The creation time is the same
// for every call, so it can be compared between forms built separately.
AnamnesisForm storedForm(qint64 id, const QString& name, std::optional<QString> defaultFor, const QString& fields = u"[]"_qs) {
    const Timestamp created = Timestamp::utcFromParts(QDate(2025, 1, 10), QTime(9, 0));
    return AnamnesisForm{.id = id, .officeId = 7, .name = name, .fields = fields, .showComplaints = false,
                         .defaultForType = defaultFor, .createdAt = created, .updatedAt = created, .deleted = false};
}

// Each save removes just the obstacle reported before it, so the sequence of messages proves the
// order of the checks: name, labels, at least one question, options of choice fields.
TEST(AnamnesisFormEditor, SavingChecksInOrderAndStoresTheFieldsJsonWithItsKeyOrder) {
    Editor e;
    // The blank name and the empty label are both wrong at this point; the toast about the name
    // shows that it is checked first.
    e.vm->name()->setText(u"   "_qs);
    e.add(u""_qs);
    EXPECT_FALSE(e.save());
    EXPECT_EQ(e.toasts.shown.back(), (RecordedToast{u"blocked"_qs, u"Bitte einen Namen eingeben."_qs}));

    e.vm->name()->setText(u" Erstanamnese "_qs);
    EXPECT_FALSE(e.save());
    EXPECT_EQ(e.toasts.shown.back().message, u"Bitte jedem Feld eine Bezeichnung geben."_qs);
    e.vm->drafts()[0]->label()->setText(u"Bitte lesen Sie die Hinweise."_qs);
    // With a label but of type info, the only field passes the label check and still does not
    // count as a question.
    e.vm->drafts()[0]->setType(AnamnesisFieldType::info);
    EXPECT_FALSE(e.save());
    EXPECT_EQ(e.toasts.shown.back().message, u"Bitte mindestens eine Frage erstellen."_qs);

    // Options made of blank lines count as none. The spaces around label and section are there to
    // show up trimmed, the label already in the next message.
    AnamnesisFieldDraft* choice = e.add(u" Wie oft treiben Sie Sport? "_qs, AnamnesisFieldType::select, u"  Sport "_qs, u" \n  "_qs);
    choice->setRequired(true);
    EXPECT_FALSE(e.save());
    EXPECT_EQ(e.toasts.shown.back().message,
              u"Bitte für \"Wie oft treiben Sie Sport?\" Optionen eintragen (eine pro Zeile) oder einen anderen Feldtyp wählen."_qs);
    // Four lines, one of them empty, become three stored options with the spaces around
    // "Wöchentlich" removed.
    choice->options()->setText(u"Nie\n\n  Wöchentlich \nTäglich"_qs);
    AnamnesisFieldDraft* info = e.add(u"Rauchen Sie?"_qs, AnamnesisFieldType::yesno, u"Sport"_qs);
    // Required is switched on before the type becomes info, so the draft holds a setting that must
    // not reach the stored field: its JSON says false.
    info->setRequired(true);
    info->setType(AnamnesisFieldType::info);
    EXPECT_TRUE(e.save());
    // Exactly one close request after four refused saves, so a refusal leaves the page open.
    EXPECT_EQ(e.closed, 1);
    EXPECT_EQ(e.toasts.shown.back(), (RecordedToast{u"info"_qs, u"Anamnesebogen gespeichert."_qs}));
    ASSERT_EQ(e.added.size(), 1u);
    const AnamnesisForm& f = e.added[0];
    EXPECT_EQ(f.name, u"Erstanamnese"_qs);
    EXPECT_EQ(f.officeId, 7);
    EXPECT_TRUE(f.showComplaints);
    EXPECT_EQ(f.defaultForType, std::nullopt);
    // Compared as text because parsed JSON would hide the key order. Options and group appear only
    // on fields that have them; the first field has neither.
    EXPECT_EQ(f.fields.toStdString(),
              R"([{"id":"f1735480000123456_0","label":"Bitte lesen Sie die Hinweise.","type":"info","required":false},)"
              R"({"id":"f1735480000123456_1","label":"Wie oft treiben Sie Sport?","type":"select","required":true,)"
              R"("options":["Nie","Wöchentlich","Täglich"],"group":"Sport"},)"
              R"({"id":"f1735480000123456_2","label":"Rauchen Sie?","type":"info","required":false,"group":"Sport"}])");
    // Switching back shows the switch still on.
    info->setType(AnamnesisFieldType::yesno);
    EXPECT_TRUE(info->required());
}

TEST(AnamnesisFormEditor, SectionsAreRunsOfTheTrimmedNameAndNewFieldsJoinTheLast) {
    Editor e;
    e.add(u"a"_qs, AnamnesisFieldType::text, u"X "_qs);
    e.add(u"b"_qs, AnamnesisFieldType::text, u" X"_qs);
    e.add(u"c"_qs, AnamnesisFieldType::text, u"Y"_qs);
    e.add(u"d"_qs, AnamnesisFieldType::text, u"X"_qs);
    // Equal names form one section only when adjacent: X, X, Y, X gives three runs, and the last X
    // does not join the first.
    EXPECT_EQ(e.vm->groupDraftIndexes(), (std::vector<std::vector<int>>{{0, 1}, {2}, {3}}));
    EXPECT_EQ(e.vm->sectionOf(1).value(u"title"_qs).toString(), u"X"_qs);
    // Draft 1 is the second of the run 0 to 1, so it does not begin the section.
    EXPECT_FALSE(e.vm->sectionOf(1).value(u"start"_qs).toBool());
    e.vm->addField();
    EXPECT_EQ(e.vm->drafts().back()->section()->text(), u"X"_qs);
    // The suffix is the number of drafts held before adding, here four.
    EXPECT_EQ(e.vm->drafts().back()->fieldId(), u"f1735480000123456_4"_qs);
    // Moving the lone Y field down joins the next X to the first run; out of range moves nothing.
    e.vm->move(2, 1);
    // The order was X, X, Y, X, X. Exchanging positions 2 and 3 gives X, X, X, Y, X, hence runs of
    // three, one and one.
    EXPECT_EQ(e.vm->groupDraftIndexes(), (std::vector<std::vector<int>>{{0, 1, 2}, {3}, {4}}));
    e.vm->move(0, -1);
    // With five drafts the last position is 4, so the target 5 lies outside just as -1 does in the
    // call before.
    e.vm->move(4, 1);
    EXPECT_EQ(e.vm->drafts()[3]->label()->text(), u"c"_qs);
    Editor none;
    none.add(u"a"_qs);
    EXPECT_EQ(none.vm->sectionOf(0).value(u"title"_qs).toString(), u"Fragen"_qs);
}

TEST(AnamnesisFormEditor, TypingAnInfoTextRebuildsNothingWhileOtherTextsDo) {
    Editor e;
    AnamnesisFieldDraft* d = e.add(u"Frage"_qs);
    int before = e.vm->revision();
    d->label()->setText(u"Frage 2"_qs);
    EXPECT_GT(e.vm->revision(), before);
    d->setType(AnamnesisFieldType::info);
    // Read again after the type change, so only the typing that follows is measured.
    before = e.vm->revision();
    d->label()->setText(u"Nur lesen"_qs);
    EXPECT_EQ(e.vm->revision(), before);
    // The section name still counts for an info field, since the grouping of all drafts depends on
    // it.
    d->section()->setText(u"S"_qs);
    EXPECT_GT(e.vm->revision(), before);
}

// The last column counts update calls: two for the release plus the form's own save, one when the
// release fails and the save is given up, none when the user does not confirm.
TEST(AnamnesisFormEditor, TakingTheDefaultFromAnotherFormAsksAndReleasesItFirst) {
    const QString oneField = uR"([{"id":"f1_0","label":"Beruf","type":"text","required":false}])"_qs;
    struct Case {
        const char* name;
        std::optional<bool> answer;
        bool releaseSucceeds;
        bool saved;
        size_t updates;
    };
    for (const Case& c : std::vector<Case>{{"confirmed", true, true, true, 2},
                                           {"cancelled", false, true, false, 0},
                                           {"dismissed", std::nullopt, true, false, 0},
                                           {"the release fails", true, false, false, 1}}) {
        Editor e(storedForm(5, u"Sportanamnese"_qs, std::nullopt, oneField));
        // Form 3 holds the default that form 5 is about to take; the question is raised from this
        // list at saving.
        e.stored = {storedForm(3, u"Erstanamnese"_qs, u"physiotherapie"_qs), storedForm(5, u"Sportanamnese"_qs, std::nullopt, oneField)};
        e.answer = c.answer;
        e.updatesSucceed = c.releaseSucceeds;
        e.vm->setDefaultTypeValue(u"physiotherapie"_qs);
        EXPECT_EQ(e.save(), c.saved) << c.name;
        ASSERT_EQ(e.asked.size(), 1u) << c.name;
        EXPECT_EQ(e.asked[0].title, u"Standard ersetzen"_qs);
        EXPECT_EQ(e.asked[0].message, u"\"Physiotherapie\" ist bereits Standard für den Bogen \"Erstanamnese\". "
                                      u"Beim Speichern wird der Standard dort entfernt."_qs);
        ASSERT_EQ(e.updated.size(), c.updates) << c.name;
        if (c.updates > 0) {
            // The release has to come first: if it fails, form 5 has not been written and form 3
            // is still the only holder of the default.
            EXPECT_EQ(e.updated[0].id, 3);
            EXPECT_EQ(e.updated[0].defaultForType, std::nullopt);
        }
        if (c.updates == 2) {
            EXPECT_EQ(e.updated[1].id, 5);
            EXPECT_EQ(e.updated[1].defaultForType, u"physiotherapie"_qs);
            // Only the creation time of this throwaway form is used; an edit must keep the stored
            // one.
            EXPECT_EQ(e.updated[1].createdAt, storedForm(5, u""_qs, std::nullopt).createdAt);
        }
        EXPECT_EQ(e.toasts.has(u"error"_qs, u"Bogen konnte nicht gespeichert werden."_qs), !c.releaseSucceeds) << c.name;
        // A form opened from storage goes through update and is not added a second time.
        EXPECT_TRUE(e.added.empty());
    }
    // The form that already holds the default asks nothing; "Kein Standard" clears a stored one.
    Editor holder(storedForm(3, u"Erstanamnese"_qs, u"physiotherapie"_qs, oneField));
    holder.stored = {storedForm(3, u"Erstanamnese"_qs, u"physiotherapie"_qs, oneField)};
    EXPECT_TRUE(holder.save());
    EXPECT_TRUE(holder.asked.empty());
    holder.vm->setDefaultTypeValue(u"none"_qs);
    EXPECT_TRUE(holder.save());
    EXPECT_EQ(holder.updated.back().defaultForType, std::nullopt);
}

TEST(AnamnesisFormEditor, AStoredFormOpensWithItsFieldsAndAnImportAppendsAfterThem) {
    Editor e(storedForm(4, u"Erstanamnese"_qs, u"heilpraktiker"_qs,
                        uR"([{"id":"f9_0","label":"Hinweis","type":"info","required":true},{"id":"f9_1","label":"Allergien","type":"multiselect","options":["Pollen","Nüsse"],"group":" Gesundheit "}])"_qs));
    EXPECT_EQ(e.vm->pageTitle(), u"Anamnesebogen bearbeiten"_qs);
    ASSERT_EQ(e.vm->draftCount(), 2);
    // Stored as required, but an info field reads as not required.
    EXPECT_FALSE(e.vm->drafts()[0]->required());
    // One option per line, the reverse of how saving splits the text.
    EXPECT_EQ(e.vm->drafts()[1]->options()->text(), u"Pollen\nNüsse"_qs);
    EXPECT_EQ(e.vm->drafts()[1]->section()->text(), u"Gesundheit"_qs);
    EXPECT_EQ(e.vm->defaultTypeValue(), u"heilpraktiker"_qs);

    const auto ids = e.vm->importIds();
    // Import index 0 plus the two drafts already held gives the suffix 2, so imported ids continue
    // after the existing ones.
    EXPECT_EQ(ids(0), u"f1735480000123456_2"_qs);
    e.vm->applyImport({.fields = {AnamnesisFormField{.id = ids(0), .label = u"Beruf"_qs}}, .skipped = {u"Name"_qs}});
    // An import without fields adds no draft but still replaces the skipped list, so "Name" from
    // the first import is gone.
    e.vm->applyImport({.fields = {}, .skipped = {u"Adresse"_qs, u"Beschwerden"_qs}});
    EXPECT_EQ(e.vm->draftCount(), 3);
    EXPECT_EQ(e.vm->skipped(), (QStringList{u"Adresse"_qs, u"Beschwerden"_qs}));
    EXPECT_EQ(e.toasts.of(u"info"_qs), (QStringList{u"Ein Feld übernommen."_qs, u"Keine neuen Felder übernommen."_qs}));

    Editor fresh;
    EXPECT_EQ(fresh.vm->pageTitle(), u"Neuer Anamnesebogen"_qs);
    EXPECT_EQ(fresh.vm->headerTitle(), u"Anamnesebogen"_qs);
    EXPECT_TRUE(fresh.vm->showComplaints());
    EXPECT_EQ(fresh.vm->defaultTypeValue(), u"none"_qs);
    // The stored fields are a JSON object instead of an array; the editor opens without drafts.
    Editor broken(storedForm(6, u"Alt"_qs, std::nullopt, u"{\"id\":1}"_qs));
    EXPECT_EQ(broken.vm->draftCount(), 0);
}

// Letter case is ignored, but the dot is needed and the extension must be last: "pdf" alone and
// "bogen.pdf.jpg" do not count.
TEST(AnamnesisFormImport, OnlyAFinalPdfExtensionCountsAsPdf) {
    for (const auto& [name, pdf] : std::vector<std::pair<const char*, bool>>{
             {"Bogen.pdf", true}, {"BOGEN.PDF", true}, {"bogen.Pdf", true}, {"bogen.pdf.jpg", false}, {"pdf", false}})
        EXPECT_EQ(AnamnesisFormImportController::isPdfName(QString::fromLatin1(name)), pdf) << name;
}

}  // namespace
}  // namespace halvex
