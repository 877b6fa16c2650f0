/*
 * Lists the pictures of the services catalogue, its two editors and the block dialogs. setUp gives
 * the catalogue screen a sample model and selects a tab, while `editor` does the same job for
 * either editor page and can run a further step on the shown screen. That step saves an empty form
 * or opens the position dialog. The block picker needs no sample model and opens over a plain
 * backdrop page.
 */
#include "leistungen_screenshots.h"

#include "leistungen_samples.h"

#include "data/entities/db/heilpraktiker_service_block.h"
#include "ui/office/screens/leistungen/serviceblock/service_block_dialogs.h"
#include "ui/shared/views/dialog_host.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

std::function<void(QQuickItem*)> setUp(QString kind, int tab, bool portrait) {
    return [kind, tab, portrait](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"leistungenScreen"_qs);
        if (!screen) return;
        // Orientation first, then the model, so that the data is laid out once in its final form.
        screen->setProperty("portrait", portrait);
        screen->setProperty("model", QVariant::fromValue(samples::sampleLeistungenViewModel(kind, screen)));
        settle(300);
        // Selecting waits for the first settle, when the tabs have had time to follow the model.
        // `tab` is a position, so what it shows depends on the tabs the sample has.
        if (auto* tabs = root->findChild<QQuickItem*>(u"leistungenTabs"_qs)) {
            auto* selection = tabs->property("tabSelection").value<QObject*>();
            if (selection) QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, tab));
        }
        settle(700);
    };
}

using Factory = QObject* (*)(const QString&, QObject*);

// An editor page with its sample view model; `then` runs on the page once it is shown.
std::function<void(QQuickItem*)> editor(const char* screenName, Factory factory, QString kind,
                                        std::function<void(QQuickItem*)> then = {}) {
    // `screenName` is captured as a bare pointer. That holds for string literals, which live as
    // long as the program; the buffer of a temporary string would be gone when the callback runs.
    return [screenName, factory, kind, then](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(QString::fromUtf8(screenName));
        if (!screen) return;
        screen->setProperty("model", QVariant::fromValue(factory(kind, screen)));
        settle(600);
        // No settle follows, so `then` has to wait for its own effects, as the steps passed below
        // do.
        if (then) then(screen);
    };
}

// The block editor's position dialog, opened as its action opens it; with `filtered` the filter row is
// open on GOÄ, a search typed and two positions ticked.
void openCatalog(QQuickItem* screen, bool filtered) {
    QMetaObject::invokeMethod(screen->property("model").value<QObject*>(), "openCatalog");
    settle(400);
    const auto views = DialogHost::shared().openViews();
    // Stops if no dialog has come up, and also for the plain picture, which wants the dialog as it
    // opens.
    if (views.isEmpty() || !filtered) return;
    // The last open view is taken to be the dialog that was just opened.
    QQuickItem* dialog = views.last();
    auto* catalog = dialog->property("catalog").value<QObject*>();
    // Keys are the type and the number joined by a bar. fromUtf8 is needed for the Ä, which is two
    // bytes here; fromLatin1 would turn it into two characters and the key would match no
    // position. The ticks are set before the filter and search narrow the list.
    for (const char* key : {"GOÄ|269", "GOÄ|5"})
        QMetaObject::invokeMethod(catalog, "setChecked", Q_ARG(QString, QString::fromUtf8(key)), Q_ARG(bool, true));
    dialog->setProperty("filterShown", true);
    dialog->setProperty("typeFilters", QStringList{u"GOÄ"_qs});
    dialog->property("search").value<QObject*>()->setProperty("text", u"akupunktur"_qs);
    settle(500);
}

// Fits the setup callback's signature, but has no use for the page.
void openPicker(QQuickItem*) {
    const std::vector<HeilpraktikerServiceBlock> blocks{{.id = 11, .name = u"Erstbehandlung Naturheilkunde"_qs},
                                                        {.id = 12, .name = u"Akupunktur-Sitzung"_qs},
                                                        {.id = 13, .name = u"Ausleitung und Entgiftung"_qs},
                                                        {.id = 14, .name = u"Schröpfen"_qs}};
    (void)chooseServiceBlocks(blocks);
    // The result of the choice is dropped above, because the picture shows the dialog while it is
    // still open and nothing waits for an answer.
    settle(400);
}

}  // namespace

std::vector<ScreenshotView> leistungenScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/LeistungenScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    const char* tabs[] = {"behandlungen", "sporttherapie", "heilpraktiker"};
    // `i` picks both the name and the tab, so the order of `tabs` must match the order on the
    // screen for the full sample. Index 1, for example, gives leistungen_sporttherapie and its
    // portrait twin.
    for (int i = 0; i < 3; ++i) {
        const QString name = u"leistungen_"_qs + QString::fromUtf8(tabs[i]);
        out.push_back({name, page, setUp(u"all"_qs, i, false)});
        out.push_back({name + u"_portrait"_qs, page, setUp(u"all"_qs, i, true)});
    }
    out.push_back({u"leistungen_sport_only"_qs, page, setUp(u"sport"_qs, 0, false)});
    out.push_back({u"leistungen_empty"_qs, page, setUp(u"empty"_qs, 0, false)});
    out.push_back({u"leistungen_empty_portrait"_qs, page, setUp(u"empty"_qs, 0, true)});
    out.push_back({u"leistungen_readonly"_qs, page, setUp(u"readonly"_qs, 0, false)});

    const QUrl treatment(u"qrc:/screenshots/pages/AddOrUpdateTreatmentScreenPage.qml"_qs);
    // The kind again names both the sample and the view: "newSport" gives
    // treatment_editor_newSport.
    for (const char* kind : {"new", "newSport", "existing"})
        out.push_back({u"treatment_editor_"_qs + QString::fromUtf8(kind), treatment,
                       editor("addOrUpdateTreatmentScreen", samples::sampleTreatmentEditorViewModel, QString::fromUtf8(kind))});
    // "Speichern" on the empty form: the fields' messages in the lines kept free for them.
    out.push_back({u"treatment_editor_refused"_qs, treatment,
                   editor("addOrUpdateTreatmentScreen", samples::sampleTreatmentEditorViewModel, u"new"_qs,
                          [](QQuickItem* s) {
                              QMetaObject::invokeMethod(s, "save");
                              settle(400);
                          })});
    const QUrl block(u"qrc:/screenshots/pages/ServiceBlockEditorScreenPage.qml"_qs);
    for (const char* kind : {"new", "existing", "loading"})
        out.push_back({u"service_block_editor_"_qs + QString::fromUtf8(kind), block,
                       editor("serviceBlockEditorScreen", samples::sampleServiceBlockEditorViewModel, QString::fromUtf8(kind))});
    out.push_back({u"service_block_catalog_dialog"_qs, block,
                   editor("serviceBlockEditorScreen", samples::sampleServiceBlockEditorViewModel, u"existing"_qs,
                          [](QQuickItem* s) { openCatalog(s, false); })});
    out.push_back({u"service_block_catalog_dialog_filtered"_qs, block,
                   editor("serviceBlockEditorScreen", samples::sampleServiceBlockEditorViewModel, u"existing"_qs,
                          [](QQuickItem* s) { openCatalog(s, true); })});
    out.push_back({u"service_block_picker_dialog"_qs, QUrl(u"qrc:/screenshots/pages/DialogBackdropPage.qml"_qs), openPicker});
    return out;
}

}  // namespace halvex::screenshots
