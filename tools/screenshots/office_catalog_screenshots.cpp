/*
 * Builds the views for the rooms, accident insurers and documents tabs of the practice screen and
 * for the document editor. A view joins a name and a QML page with a setup function that gets the
 * page's root item later. onTab and documents begin with setUpOfficeScreen, which has to open the
 * tab before its content can be looked up, while editor fills a page of its own. A setup stops
 * early when an item it needs is missing, and the settle calls let the screen catch up between
 * steps.
 */
#include "office_catalog_screenshots.h"

#include "office_catalog_samples.h"
#include "office_screenshots.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

using Factory = QObject* (*)(const QString&, QObject*);

// The item of that name in the visual tree (tab pages are items of a view, not its children).
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    // Searches depth first and returns the first match, the item itself included. A null item
    // gives nullptr, so a failed lookup can be passed on as the next root.
    if (!item) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = findItem(child, name)) return found;
    return nullptr;
}

// The practice screen on a tab whose content gets the sample view model of `kind`; `then` runs on the
// tab's content once it is shown.
std::function<void(QQuickItem*)> onTab(QString tabKey, const char* contentName, Factory factory, QString kind,
                                       std::function<void(QQuickItem*)> then = {}) {
    // Captures by value, since the setup runs after officeCatalogScreenshotViews has returned.
    // contentName is a bare pointer and stays valid because the callers pass string literals.
    return [=](QQuickItem* root) {
        setUpOfficeScreen(root, u"admin"_qs, tabKey);
        auto* content = findItem(root, QString::fromUtf8(contentName));
        if (!content) return;
        content->setProperty("viewModel", QVariant::fromValue(factory(kind, content)));
        settle(400);
        // Calling an empty std::function throws, so views without a further step are sorted out
        // here.
        if (then) then(content);
        settle(500);
    };
}

// The argument travels as a QVariant, the type of an untyped QML function parameter. Left out, it
// is an invalid QVariant, which QML sees as undefined: insurers_new calls openEditor that way,
// insurers_editor with a row.
void call(QQuickItem* item, const char* method, QVariant arg = {}) {
    QMetaObject::invokeMethod(item, method, Q_ARG(QVariant, arg));
}

// value(0) gives an invalid QVariant for an empty list instead of failing.
QVariant firstRow(QQuickItem* content) { return content->property("rows").toList().value(0); }

// Opens the documents tab, then picks the inner tab by index: 0 for documents_templates, 1 for
// documents_consents. The switch to portrait comes first and is settled, so the selection is taken
// from the layout then in use.
std::function<void(QQuickItem*)> documents(int subTab, bool portrait) {
    return [=](QQuickItem* root) {
        setUpOfficeScreen(root, u"admin"_qs, u"dokumente"_qs);
        auto* tabs = findItem(root, u"practiceFormsTabs"_qs);
        if (!tabs) return;
        if (portrait) tabs->setProperty("landscape", false);
        settle(300);
        if (auto* layout = findItem(tabs, u"practiceFormsLayout"_qs))
            if (auto* selection = layout->property("tabSelection").value<QObject*>())
                QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, subTab));
        settle(700);
    };
}

// then gets the view model once the editor has settled with it and can change the sample before
// the shot; toPreview scrolls last, when the content has its final height.
std::function<void(QQuickItem*)> editor(QString kind, QString variant, std::function<void(QObject*)> then = {},
                                        bool toPreview = false) {
    return [=](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"practiceDocumentEditorScreen"_qs);
        if (!screen) return;
        QObject* vm = samples::samplePracticeDocumentEditorViewModel(kind, variant, screen);
        screen->setProperty("model", QVariant::fromValue(vm));
        settle(600);
        if (then) then(vm);
        settle(400);
        if (!toPreview) return;
        auto* scroll = findItem(screen, u"detailScroll"_qs);
        auto* preview = findItem(screen, u"editorPreview"_qs);
        if (!scroll || !preview) return;
        // mapToItem gives the preview's top relative to the visible area, so the present contentY
        // is added to get its place in the content. With contentY 0 and the preview at 600 this
        // scrolls to 584, which leaves 16 above it.
        scroll->setProperty("contentY", scroll->property("contentY").toReal() + preview->mapToItem(scroll, {0, 0}).y() - 16);
        settle(400);
    };
}

}  // namespace

std::vector<ScreenshotView> officeCatalogScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/OfficeScreenPage.qml"_qs);
    const QUrl editorPage(u"qrc:/screenshots/pages/PracticeDocumentEditorScreenPage.qml"_qs);
    const Factory rooms = samples::sampleRoomsViewModel;
    const Factory insurers = samples::sampleAccidentInsurersViewModel;
    return {
        {u"rooms"_qs, page, onTab(u"raeume"_qs, "roomsScreen", rooms, u"rooms"_qs)},
        {u"rooms_empty"_qs, page, onTab(u"raeume"_qs, "roomsScreen", rooms, u"empty"_qs)},
        {u"rooms_readonly"_qs, page, onTab(u"raeume"_qs, "roomsScreen", rooms, u"readonly"_qs)},
        {u"rooms_rename"_qs, page,
         onTab(u"raeume"_qs, "roomsScreen", rooms, u"rooms"_qs, [](QQuickItem* c) { call(c, "openDialog", firstRow(c)); })},
        {u"rooms_delete"_qs, page,
         onTab(u"raeume"_qs, "roomsScreen", rooms, u"rooms"_qs, [](QQuickItem* c) { call(c, "confirmDelete", firstRow(c)); })},
        {u"insurers"_qs, page, onTab(u"berufsgenossenschaften"_qs, "accidentInsurersScreen", insurers, u"insurers"_qs)},
        {u"insurers_search_empty"_qs, page,
         onTab(u"berufsgenossenschaften"_qs, "accidentInsurersScreen", insurers, u"insurers"_qs, [](QQuickItem* c) {
             if (auto* search = c->property("viewModel").value<QObject*>()->property("search").value<QObject*>())
                 search->setProperty("text", u"Kiel"_qs);
         })},
        {u"insurers_editor"_qs, page,
         onTab(u"berufsgenossenschaften"_qs, "accidentInsurersScreen", insurers, u"insurers"_qs,
               [](QQuickItem* c) { call(c, "openEditor", firstRow(c)); })},
        {u"insurers_new"_qs, page,
         onTab(u"berufsgenossenschaften"_qs, "accidentInsurersScreen", insurers, u"insurers"_qs,
               [](QQuickItem* c) { call(c, "openEditor"); })},
        {u"insurers_delete"_qs, page,
         onTab(u"berufsgenossenschaften"_qs, "accidentInsurersScreen", insurers, u"insurers"_qs,
               [](QQuickItem* c) { call(c, "confirmDelete", firstRow(c)); })},
        {u"documents_templates"_qs, page, documents(0, false)},
        {u"documents_consents"_qs, page, documents(1, false)},
        {u"documents_portrait"_qs, page, documents(0, true)},
        {u"document_editor_default"_qs, editorPage, editor(u"datenschutz"_qs, u"default"_qs)},
        {u"document_editor_own"_qs, editorPage, editor(u"datenschutz"_qs, u"own"_qs)},
        {u"document_editor_preview"_qs, editorPage, editor(u"datenschutz"_qs, u"own"_qs, {}, true)},
        {u"document_editor_changed"_qs, editorPage, editor(u"einwilligung"_qs, u"default"_qs, [](QObject* vm) {
             if (auto* text = vm->property("text").value<QObject*>())
                 text->setProperty("text", u"# Einwilligung\nIch willige ein, dass {{praxis}} meine Daten verarbeitet."_qs);
         })},
    };
}

}  // namespace halvex::screenshots
