// The practice's documents against the stand-in over a real encrypted cache: PDFs uploaded to bucket
// "documents" (titles, newest first, opened in the viewer with the session, soft deletion that keeps
// the file) and the editor of the texts patients sign (one row per kind with its version, further rows
// marked deleted, the save flow's questions, read-only without the right).
#include "ui/office/screens/office/documents/practice_document_editor_view_model.h"
#include "ui/office/screens/office/office_view_model.h"

#include "data/services/backend/storage_client.h"
#include "data/services/documents/practice_documents.h"
#include "data/services/pdf/pdf_layout.h"
#include "data/services/pdf/stored_pdf.h"
#include "stand_in.h"
#include "test_support/db_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/sync_stack.h"
#include "ui/shared/navigation/route_args.h"
#include "ui/shared/navigation/routes.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Renders a real PDF, so upload, storage and download are tested with content that can be compared
// byte for byte.
QByteArray onePagePdf(const QString& text) {
    pdf::Document doc;
    doc.add(pdf::MultiPage{.content = {pdf::text(text, pdf::TextStyle{.size = 24})}});
    return doc.render();
}

// One signed-in user with cache, sync and recorded side effects. `office()` and `editor()` build
// view models over these shared parts, with dialogs and navigation replaced by recorders. Their
// functions capture this device, so a test has to declare the device before its view models.
struct DocumentsDevice {
    Practice practice;
    TestClient client;
    DatabaseFixture local;
    SyncStack sync;
    RecordingToasts toasts;
    Stream<OfficePermissions> rights = Stream<OfficePermissions>::replaying();
    std::vector<RouteValue> pushed;
    std::optional<PickedDocumentFile> picked;
    std::vector<DialogAlertArgs> asked;
    // The reply to both the save question and the discard question, read when the question is
    // asked, so a test can change it between two calls.
    std::optional<bool> answer = true;
    int discardAsked = 0;
    QObject page;

    DocumentsDevice(Practice p, const QString& email, UserRole role)
        : practice(std::move(p)), client(signedIn(email)), sync(*client, *local.db, TimerSource::system()) {
        await(sync.office.initialLoadFromRemote());
        // The editor and the document list read from the cache, so the table is loaded before a
        // view model observes it.
        EXPECT_TRUE(await(sync.entities.loadTable(u"office_document"_qs)));
        // The role's own rights, without overrides. The stream replays them to view models built
        // later.
        rights.add(OfficePermissions::resolve(role, std::nullopt));
    }
    explicit DocumentsDevice(Practice p) : DocumentsDevice(p, p.adminEmail, UserRole::admin) {}
    ~DocumentsDevice() { spinFor(300); }

    std::unique_ptr<OfficeViewModel> office() {
        OfficeViewModel::Dependencies d;
        OfficeViewModel::wireDocuments(d, sync.entities);
        d.office = sync.office.observeOffice();
        d.permissions = rights;
        d.getOfficeId = [this] { return sync.office.getOfficeId(); };
        // Reads `picked` at the moment of the call, so one view model can be given several files
        // in turn. An empty `picked` acts as a cancelled dialog.
        d.pickPdf = [this]() -> QCoro::Task<std::optional<PickedDocumentFile>> { co_return std::optional<PickedDocumentFile>(picked); };
        d.push = [this](QObject*, const RouteValue& r) { pushed.push_back(r); };
        d.toast = &toasts;
        auto vm = std::make_unique<OfficeViewModel>(std::move(d));
        vm->attachContext(&page);
        return vm;
    }
    std::unique_ptr<PracticeDocumentEditorViewModel> editor(const QString& kind) {
        PracticeDocumentEditorViewModel::Dependencies d;
        d.documents = sync.entities.observe<OfficeDocument>();
        d.office = sync.office.observeOffice();
        d.permissions = rights;
        d.getOfficeId = [this] { return sync.office.getOfficeId(); };
        d.add = [this](OfficeDocument doc) { return sync.entities.add(std::move(doc)); };
        // The same checked update the registry's dependencies use, so these tests also cover the
        // comparison with the base row.
        d.update = [this](OfficeDocument doc, OfficeDocument base) {
            return updateChecked(sync.entities, std::move(doc), std::move(base));
        };
        d.remove = [this](qint64 id) { return sync.entities.delete_<OfficeDocument>(id); };
        d.alert = [this](DialogAlertArgs a) -> QCoro::Task<std::optional<bool>> {
            asked.push_back(a);
            co_return std::optional<bool>(answer);
        };
        d.discardDialog = [this]() -> QCoro::Task<std::optional<bool>> {
            ++discardAsked;
            co_return std::optional<bool>(answer);
        };
        d.toast = &toasts;
        auto vm = std::make_unique<PracticeDocumentEditorViewModel>(kind, std::move(d));
        vm->attachContext(&page);
        return vm;
    }
    // Reads the server's rows in the order of their ids. It does not filter on `deleted`, so the
    // tests can see which rows were only marked.
    Json remote(const QString& type) {
        return await(client->from(u"office_document"_qs)
                         .select()
                         .eq(u"office_id"_qs, practice.officeId)
                         .eq(u"type"_qs, type.toStdString())
                         .order(u"id"_qs)
                         .rows());
    }
    // Writes straight to the server, past the device's cache. A test has to load the table
    // afterwards before the device's view models can be expected to see the row.
    qint64 insertText(const QString& type, const char* content, bool deleted = false) {
        return await(serviceClient()
                         ->from(u"office_document"_qs)
                         .insert({{"office_id", practice.officeId}, {"type", type.toStdString()}, {"title", "Alt"},
                                  {"content", content}, {"version", "ds-00000000"}, {"deleted", deleted}})
                         .select()
                         .single()
                         .rows())["id"]
            .get<qint64>();
    }
};

TEST(PracticeDocumentsItest, UploadedPdfsListNewestFirstOpenWithTheSessionAndDeleteSoftly) {
    DocumentsDevice device(createPractice(u"Praxis Vorlagen"_qs));
    auto vm = device.office();
    // The rights arrive through a stream. An upload started before them would be refused without a
    // message.
    ASSERT_TRUE(spinUntil([&] { return vm->canEditDetails(); }));
    const QByteArray pdf = onePagePdf(u"Befund"_qs);

    // Each upload: the file's name, the title it gets.
    const struct {
        // The extension goes whatever its case, blanks at the ends are trimmed, and a name with
        // nothing left becomes "Dokument": " Anmeldebogen 2026 .pdf" gives "Anmeldebogen 2026" and
        // ".pdf" gives "Dokument".
        const char* fileName;
        const char* title;
    } uploads[] = {{"Befund.PDF", "Befund"}, {".pdf", "Dokument"}, {" Anmeldebogen 2026 .pdf", "Anmeldebogen 2026"}};
    for (const auto& u : uploads) {
        device.picked = PickedDocumentFile{.fileName = QString::fromUtf8(u.fileName), .bytes = pdf};
        // Emptied for each file, so the comparison below proves exactly one message per upload.
        device.toasts.shown.clear();
        await(vm->createGeneralDocument());
        EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Dokument hochgeladen."_qs}})) << u.fileName;
        // Puts a few milliseconds between the uploads, because their order by age is checked
        // below.
        spinFor(5);
    }
    ASSERT_TRUE(spinUntil([&] { return vm->generalDocuments().size() == 3; }));
    QStringList titles;
    for (const OfficeDocument& d : vm->generalDocuments()) titles << d.title;
    // The reverse of the upload order: the last file uploaded stands first.
    EXPECT_EQ(titles, (QStringList{u"Anmeldebogen 2026"_qs, u"Dokument"_qs, u"Befund"_qs}));

    // The row names its file in bucket "documents" at "<practice>/documents/<type>.pdf", stored as given.
    const OfficeDocument newest = vm->generalDocuments().front();
    EXPECT_TRUE(newest.type.startsWith(u"general_"_qs));
    EXPECT_EQ(newest.version, u"1"_qs);
    EXPECT_EQ(newest.content, std::nullopt);
    const QString path = QString::number(device.practice.officeId) + u"/documents/"_qs + newest.type + u".pdf"_qs;
    // Only the end of the address is compared, since its beginning depends on the server the test
    // runs against.
    EXPECT_TRUE(newest.fileUrl->endsWith(u"/storage/v1/object/public/documents/"_qs + path)) << newest.fileUrl->toStdString();
    EXPECT_EQ(storedObject(u"documents"_qs, path), pdf);

    // Opening pushes the viewer with the title and address, whose download works with the session.
    vm->openDocument(*newest.id);
    // Asserted, not expected, because the next line reads the first element.
    ASSERT_EQ(device.pushed.size(), 1u);
    const auto* viewer = device.pushed[0].args->as<PdfViewerRouteArgs>();
    ASSERT_TRUE(viewer);
    EXPECT_EQ(viewer->title, u"Anmeldebogen 2026"_qs);
    EXPECT_EQ(viewer->imageUrl, *newest.fileUrl);
    // A practice document is opened without a rename callback.
    EXPECT_FALSE(viewer->onRename);
    BackendClient& session = *device.client;
    // The download function gets bucket and path taken from the stored address and uses the
    // signed-in client, so the result shows that the address and the session fit together.
    EXPECT_EQ(await(fetchStoredPdfBytes(viewer->imageUrl, [&session](QString bucket, QString path) -> QCoro::Task<QByteArray> {
                  StorageClient storage(session);
                  co_return co_await storage.download(bucket, path);
              })),
              pdf);

    // Deleting marks the row only; the file stays.
    device.toasts.shown.clear();
    await(vm->deleteDocument(*newest.id));
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Dokument wurde gelöscht."_qs}}));
    EXPECT_TRUE(spinUntil([&] { return vm->generalDocuments().size() == 2; }));
    // Read from the server, to show that the deletion reached the row and not just the local list.
    EXPECT_EQ(readRow("office_document", *newest.id)["deleted"], true);
    EXPECT_EQ(storedObject(u"documents"_qs, path), pdf);

    // A cancelled dialog does nothing; an unreadable file is told.
    device.toasts.shown.clear();
    // Without a picked file the upload ends silently: no toast, neither info nor error.
    device.picked.reset();
    await(vm->createGeneralDocument());
    EXPECT_TRUE(device.toasts.shown.empty());
    // A name without bytes is what `pickPdfFile` answers for an empty or unreadable file. Unlike a
    // cancelled dialog, it must be reported.
    device.picked = PickedDocumentFile{.fileName = u"leer.pdf"_qs};
    await(vm->createGeneralDocument());
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"error"_qs, u"Datei konnte nicht gelesen werden."_qs}}));
}

TEST(PracticeDocumentsItest, TheCardsTellOwnTextByTheCurrentRowAndWithoutTheRightNothingIsWritten) {
    const Practice practice = createPractice(u"Praxis Karten"_qs);
    DocumentsDevice admin(practice);
    // The current row of a kind is its lowest live id: a blank current row is no own text even when a
    // later row holds text; a deleted row counts for nothing.
    admin.insertText(u"datenschutz"_qs, "   ");
    admin.insertText(u"datenschutz"_qs, "# Eigene Fassung");
    admin.insertText(u"einwilligung"_qs, "# Alte Fassung", true);
    admin.insertText(u"einwilligung"_qs, "# Eigene Einwilligung");
    // The four rows were inserted after the device had loaded the table, so it is loaded again.
    EXPECT_TRUE(await(admin.sync.entities.loadTable(u"office_document"_qs)));
    auto vm = admin.office();
    // Four rows were inserted, but the deleted one does not reach the list, which leaves three.
    ASSERT_TRUE(spinUntil([&] { return vm->state().documents.size() == 3; }));
    // The first "datenschutz" row holds only blanks and has the lowest id, so it decides: the card
    // says "Standardtext" although the second row has a wording.
    EXPECT_EQ(vm->practiceTextCard(u"datenschutz"_qs),
              (QVariantMap{{u"title"_qs, u"Datenschutzerklärung"_qs}, {u"subtitle"_qs, u"Standardtext"_qs}}));
    // Here the lower id belongs to a deleted row, so the next one is current and its text counts
    // as the practice's own.
    EXPECT_EQ(vm->practiceTextCard(u"einwilligung"_qs),
              (QVariantMap{{u"title"_qs, u"Einwilligungserklärung"_qs}, {u"subtitle"_qs, u"Eigener Text"_qs}}));
    // Editing opens the editor page through a route whose argument carries the kind, which is how
    // `openRoute` learns it.
    vm->editPracticeText(u"einwilligung"_qs);
    ASSERT_EQ(admin.pushed.size(), 1u);
    EXPECT_EQ(admin.pushed[0].args->as<PracticeDocumentEditorRouteArgs>()->docType, u"einwilligung"_qs);

    // A therapist sees the tab but uploads, deletes and edits nothing.
    DocumentsDevice therapist(practice, addPracticeUser(practice.officeId, u"therapist"_qs), UserRole::therapist);
    auto readOnly = therapist.office();
    // A readable file is ready, so a missing upload can only come from the missing right.
    therapist.picked = PickedDocumentFile{.fileName = u"a.pdf"_qs, .bytes = onePagePdf(u"A"_qs)};
    // `canEditDetails` stays false for this role, so there is no change to wait for; a fixed time
    // lets the streams deliver.
    spinFor(200);
    await(readOnly->createGeneralDocument());
    readOnly->editPracticeText(u"datenschutz"_qs);
    EXPECT_TRUE(therapist.toasts.shown.empty());
    EXPECT_TRUE(therapist.pushed.empty());
    auto editor = therapist.editor(u"datenschutz"_qs);
    // The wording loads without the right as well, which lets a therapist read it.
    ASSERT_TRUE(spinUntil([&] { return editor->loaded(); }));
    EXPECT_FALSE(editor->canSave());
    // The text controller still accepts a text from code, so this reaches `save`, which has to
    // refuse by `canSave`.
    editor->text()->setText(u"# Fremd"_qs);
    EXPECT_FALSE(await(editor->save()));
    // Still the two rows inserted above: the therapist's save added no third.
    EXPECT_EQ(admin.remote(u"datenschutz"_qs).size(), 2u);
}

TEST(PracticeDocumentEditorItest, SavingWritesTheCurrentRowWithItsVersionAndMarksFurtherRowsDeleted) {
    DocumentsDevice device(createPractice(u"Praxis Wörtlich am Bächle"_qs));
    // The first row has the lowest id, so it is the current one. The other two are live rows of
    // the same kind, which a save has to clear away.
    const qint64 first = device.insertText(u"datenschutz"_qs, "# Eigene Datenschutzinfo\nText von {{praxis}}.");
    const qint64 second = device.insertText(u"datenschutz"_qs, "# Zweite");
    const qint64 third = device.insertText(u"datenschutz"_qs, "# Dritte");
    EXPECT_TRUE(await(device.sync.entities.loadTable(u"office_document"_qs)));
    auto vm = device.editor(u"datenschutz"_qs);
    // `canSave` turns true only when the list, the practice record and the right have all arrived,
    // in whatever order.
    ASSERT_TRUE(spinUntil([&] { return vm->loaded() && vm->canSave(); }));

    // Opens with the current row's wording; reset fills the default and counts as a change.
    EXPECT_EQ(vm->text()->text(), u"# Eigene Datenschutzinfo\nText von {{praxis}}."_qs);
    EXPECT_FALSE(vm->hasChanges());
    EXPECT_FALSE(vm->isDefault());
    // The preview fills in the practice's name, while the text being edited keeps `{{praxis}}`.
    EXPECT_EQ(vm->previewText(), u"# Eigene Datenschutzinfo\nText von Praxis Wörtlich am Bächle."_qs);
    vm->resetToDefault();
    EXPECT_TRUE(vm->hasChanges());
    EXPECT_TRUE(vm->isDefault());

    // "Speichern" asks, then writes row `first` and marks the others deleted.
    device.toasts.shown.clear();
    bool closed = false;
    // Connected before the flow starts, because the signal is emitted during it and would be
    // missed afterwards.
    QObject::connect(vm.get(), &PracticeDocumentEditorViewModel::closeRequested, [&] { closed = true; });
    await(vm->saveFlow());
    ASSERT_EQ(device.asked.size(), 1u);
    EXPECT_EQ(device.asked[0].title, u"Alle Patienten unterschreiben neu"_qs);
    EXPECT_EQ(device.asked[0].message,
              u"Mit dem geänderten Text gilt eine neue Fassung der Datenschutzerklärung. Bereits erteilte Unterschriften "
              "decken sie nicht ab — jeder Patient unterschreibt sie beim nächsten Fragebogen erneut."_qs);
    // The question warns but is not shown as a destructive action.
    EXPECT_FALSE(device.asked[0].destructive);
    EXPECT_TRUE(closed);
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"info"_qs, u"Neue Fassung gespeichert."_qs}}));
    const Json rows = device.remote(u"datenschutz"_qs);
    // Still three rows: the save changed the first in place and marked the others, so none was
    // added and none physically removed.
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows[0]["id"], first);
    EXPECT_EQ(rows[0]["deleted"], false);
    EXPECT_EQ(rows[1]["id"], second);
    EXPECT_EQ(rows[1]["deleted"], true);
    EXPECT_EQ(rows[2]["id"], third);
    EXPECT_EQ(rows[2]["deleted"], true);
    // Trimmed because `save` trims the text before it stores it.
    const QString wording = defaultPracticeDocumentTemplate(u"datenschutz"_qs).trimmed();
    EXPECT_EQ(QString::fromStdString(rows[0]["content"].get<std::string>()), wording);
    EXPECT_EQ(rows[0]["title"], "Datenschutzerklärung");
    // The version is the one the questionnaire computes from the stored rows and the practice record:
    // over the text with the practice's data filled in (umlauts among them) and the appendix date.
    const auto office = await(device.sync.office.observeOffice().first()).value_or(std::nullopt);
    // The version below is computed from the cached rows, so the test waits until the cache too
    // has just one live row of this kind.
    ASSERT_TRUE(spinUntil([&] { return practiceDocumentRows(u"datenschutz"_qs, await(device.sync.entities.getAll<OfficeDocument>())).size() == 1; }));
    const QString version = QString::fromStdString(rows[0]["version"].get<std::string>());
    EXPECT_EQ(version, practiceDocumentVersionFor(u"datenschutz"_qs, await(device.sync.entities.getAll<OfficeDocument>()), office));
    // The same version put together from its parts: appendix version, kind and rendered text. This
    // pins down that the stored value was computed over the filled-in text and not over the
    // placeholders.
    EXPECT_EQ(version, practiceDocumentVersion(practiceDocumentAppendixVersion(u"datenschutz"_qs), u"datenschutz"_qs,
                                               renderPracticeDocumentText(wording, office)));
    // Makes sure that the comparison above really covered a text with umlauts in it.
    EXPECT_TRUE(renderPracticeDocumentText(wording, office).contains(u"Praxis Wörtlich am Bächle"_qs));

    // A kind without row gets one; saving without a change closes without writing.
    auto consent = device.editor(u"einwilligung"_qs);
    // With no row of this kind the editor opens with the default text, which is why it is at once
    // default and unchanged.
    ASSERT_TRUE(spinUntil([&] { return consent->loaded() && consent->canSave(); }));
    EXPECT_TRUE(consent->isDefault());
    EXPECT_FALSE(consent->hasChanges());
    device.asked.clear();
    bool consentClosed = false;
    QObject::connect(consent.get(), &PracticeDocumentEditorViewModel::closeRequested, [&] { consentClosed = true; });
    // Nothing was changed, so the flow closes the page without asking, and no row is created for a
    // practice that keeps the default.
    await(consent->saveFlow());
    EXPECT_TRUE(consentClosed);
    EXPECT_TRUE(device.asked.empty());
    EXPECT_TRUE(device.remote(u"einwilligung"_qs).empty());
    consent->text()->setText(consent->text()->text() + u"\n- Ergänzt"_qs);
    // Calls `save` directly, past the question. With no row of the kind it takes the branch that
    // adds one.
    EXPECT_TRUE(await(consent->save()));
    const Json created = device.remote(u"einwilligung"_qs);
    ASSERT_EQ(created.size(), 1u);
    EXPECT_TRUE(QString::fromStdString(created[0]["version"].get<std::string>()).startsWith(u"ew-"_qs));
    // A text kind has its wording in the row itself, so it names no file.
    EXPECT_EQ(created[0]["file_url"], nullptr);
}

TEST(PracticeDocumentEditorItest, EmptyTextIsRefusedAndCancelAsksOnlyAfterAChange) {
    DocumentsDevice device(createPractice(u"Praxis Abbruch"_qs));
    auto vm = device.editor(u"einwilligung"_qs);
    ASSERT_TRUE(spinUntil([&] { return vm->loaded() && vm->canSave(); }));
    bool closed = false;
    QObject::connect(vm.get(), &PracticeDocumentEditorViewModel::closeRequested, [&] { closed = true; });

    // Unchanged text closes at once; the discard question must not be asked.
    await(vm->cancel());
    EXPECT_TRUE(closed);
    EXPECT_EQ(device.discardAsked, 0);

    // Blank text: one blocked toast, nothing written, the page stays.
    closed = false;
    // Blank text differs from the default, so it counts as a change. The flow therefore goes
    // through the question, answered with true here, and only `save` refuses.
    vm->text()->setText(u"  \n "_qs);
    await(vm->saveFlow());
    // The flow closes the page only after a successful save, so the refused text stays open for
    // correction.
    EXPECT_FALSE(closed);
    EXPECT_EQ(device.toasts.shown, (std::vector<RecordedToast>{{u"blocked"_qs, u"Der Text darf nicht leer sein."_qs}}));
    EXPECT_TRUE(device.remote(u"einwilligung"_qs).empty());

    // With a change, cancel asks; "Abbrechen" in the question keeps the page.
    device.answer = false;
    // The blank text from above is still in the editor and is the change that makes `cancel` ask.
    await(vm->cancel());
    EXPECT_EQ(device.discardAsked, 1);
    EXPECT_FALSE(closed);
    device.answer = true;
    // The second call asks again; this time the answer is true and the page closes.
    await(vm->cancel());
    EXPECT_TRUE(closed);
}

}  // namespace
}  // namespace halvex
