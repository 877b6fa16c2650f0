/*
 * Lists the pictures of the invoice editor. editorSetup turns a sample kind, an optional action
 * and an optional sheet index into a callback that hands the page a sample view model, lets it
 * settle, scrolls if asked and then plays the action. The actions type into the inline row, open a
 * dialog through DialogHost with properties the QML screen returns, or go back from a changed
 * invoice. The settles between the steps matter, because later steps look up items and properties
 * that earlier ones bring about.
 */
#include "invoice_editor_screenshots.h"

#include "invoice_editor_samples.h"

#include "ui/shared/views/dialog_host.h"

#include <QJSValue>
#include <QQuickItem>

#include <algorithm>

namespace halvex::screenshots {

namespace {

// invokeMethod finds a method by its argument list, so a call without an argument needs its own
// branch; an invalid `arg`, the default, selects it. A null target is ignored, which lets callers
// pass on a failed lookup.
void call(QObject* target, const char* method, QVariant arg = {}) {
    if (!target) return;
    if (arg.isValid())
        QMetaObject::invokeMethod(target, method, Q_ARG(QVariant, arg));
    else
        QMetaObject::invokeMethod(target, method);
}

// Scrolls the screen's page so that the sheet of the index stands at the top, or with `foot` its foot
// above the action bar.
void scrollToSheet(QQuickItem* root, int index, bool foot) {
    // Cards are gathered depth first along childItems, the visual tree, so `index` counts them in
    // that order from 0.
    QList<QQuickItem*> cards;
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
        if (item->objectName() == u"invoiceEditorSheetCard") cards << item;
        for (QQuickItem* c : item->childItems()) walk(c);
    };
    walk(root);
    // An index past the last card leaves the page where it is. Negative ones are held back by the
    // caller.
    if (index >= cards.size()) return;
    // Climbs from the card to the nearest Flickable around it. The class is tested by name because
    // QQuickFlickable is not part of Qt's public API.
    for (QQuickItem* p = cards[index]->parentItem(); p; p = p->parentItem()) {
        if (!p->inherits("QQuickFlickable")) continue;
        auto* content = p->property("contentItem").value<QQuickItem*>();
        // Mapped into the content item, the position does not depend on how far the page is
        // scrolled already.
        const qreal top = cards[index]->mapToItem(content, QPointF(0, 0)).y();
        // For a card at 2000 with height 1100 in a view 800 high, `foot` gives 2000 + 1100 - 800 +
        // 100 = 2400, which leaves 100 free below the card. Without `foot` it is 1880, with 120
        // free above.
        const qreal y = foot ? top + cards[index]->height() - p->height() + 100 : top - 120;
        // The furthest scroll position: content of 3000 in a view of 800 gives 2200, so 2400 would
        // be cut to that. Content shorter than the view makes it negative, and the outer max then
        // keeps the page at 0.
        const qreal most = p->property("contentHeight").toReal() - p->height();
        p->setProperty("contentY", std::max<qreal>(0, std::min(y, most)));
        return;
    }
}

// `sheet` above -1: that sheet scrolled to the top, or with `foot` its foot into view.
std::function<void(QQuickItem*)> editorSetup(QString kind, QString action = {}, int sheet = -1, bool foot = false) {
    return [kind, action, sheet, foot](QQuickItem* root) {
        QObject* vm = samples::sampleInvoiceEditorViewModel(kind, root);
        root->setProperty("viewModel", QVariant::fromValue<QObject*>(vm));
        settle(400);
        auto* screen = root->property("screen").value<QQuickItem*>();
        if (!screen) return;
        if (sheet >= 0) scrollToSheet(root, sheet, foot);
        if (action == u"inline") {
            auto* editor = findItem(root, u"invoiceItemsEditor"_qs);
            QList<QQuickItem*> editors;
            std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
                if (item->objectName() == u"invoiceItemsEditor" && item->property("showInlineAdd").toBool()) editors << item;
                for (QQuickItem* c : item->childItems()) walk(c);
            };
            walk(root);
            // Prefers the first editor that shows the inline add row; the one findItem returned
            // stays as the fallback.
            if (!editors.isEmpty()) editor = editors.first();
            call(editor, "startAdding");
            settle(200);
            if (auto* input = editor ? editor->property("descriptionInput").value<QQuickItem*>() : nullptr) {
                // Focus comes before the text, as when someone types; the single letter is what
                // the row's options are shown for.
                input->forceActiveFocus();
                input->setProperty("text", u"e"_qs);
            }
            settle(300);
        } else if (action == u"dialog" || action == u"dialogErrors") {
            // Opened from here as the screen opens it (a dialog awaited in QML would outlive the picture's
            // engine).
            QVariant props;
            QMetaObject::invokeMethod(screen, "itemDialog", Q_RETURN_ARG(QVariant, props),
                                      Q_ARG(QVariant, action == u"dialog" ? 1 : -1));
            const QString view = screen->property("itemDialogView").toString();
            // An object returned by a QML function arrives as a QJSValue inside the QVariant, so
            // it is converted to a map before the host gets it.
            auto opened = DialogHost::shared().open(view, props.value<QJSValue>().toVariant().toMap());
            settle(300);
            if (action == u"dialogErrors" && opened.view) {
                QQuickItem* dialog = opened.view;
                // Blank, zero and malformed text go in before confirm, so the messages come from
                // the dialog's own check. Comparing with std::string compares the characters; ==
                // on two char pointers would compare addresses.
                for (const char* name : {"description", "quantity", "unitPrice"})
                    if (auto* c = dialog->property(name).value<QObject*>())
                        c->setProperty("text", name == std::string("description") ? u"   "_qs
                                               : name == std::string("quantity") ? u"0"_qs : u"12,5x"_qs);
                call(dialog, "confirm");
            }
        } else if (action == u"zero" || action == u"close") {
            QVariant props;
            if (action == u"zero") {
                // A line without price: "mindestens eine Position hat 0 € Preis".
                QMetaObject::invokeMethod(vm, "updateItem", Q_ARG(int, 2), Q_ARG(QString, u"Hausbesuch"_qs),
                                          Q_ARG(qint64, 1), Q_ARG(qint64, 0));
                QStringList warnings;
                // Asked after updateItem, so that the warnings take the changed line into account.
                QMetaObject::invokeMethod(vm, "zeroWarnings", Q_RETURN_ARG(QStringList, warnings));
                QMetaObject::invokeMethod(screen, "zeroWarningDialog", Q_RETURN_ARG(QVariant, props),
                                          Q_ARG(QVariant, QVariant(warnings)));
            }
            else
                QMetaObject::invokeMethod(screen, "closeWithoutInvoiceDialog", Q_RETURN_ARG(QVariant, props));
            DialogHost::shared().open(u"DialogAlert"_qs, props.value<QJSValue>().toVariant().toMap());
        } else if (action == u"discard") {
            // Changes the invoice first, so that going back meets unsaved edits.
            QMetaObject::invokeMethod(vm, "removeItem", Q_ARG(int, 2));
            settle(100);
            call(screen, "goBack");
        }
        settle(600);
    };
}

}  // namespace

std::vector<ScreenshotView> invoiceEditorScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/InvoiceEditorScreenPage.qml"_qs);
    return {
        {u"invoice_editor_one_page"_qs, page, editorSetup(u"one"_qs)},
        {u"invoice_editor_three_pages"_qs, page, editorSetup(u"three"_qs)},
        {u"invoice_editor_three_pages_second"_qs, page, editorSetup(u"three"_qs, {}, 1)},
        {u"invoice_editor_three_pages_last"_qs, page, editorSetup(u"three"_qs, {}, 2, true)},
        {u"invoice_editor_one_page_foot"_qs, page, editorSetup(u"one"_qs, {}, 0, true)},
        {u"invoice_editor_empty"_qs, page, editorSetup(u"empty"_qs)},
        {u"invoice_editor_inline_options"_qs, page, editorSetup(u"empty"_qs, u"inline"_qs)},
        {u"invoice_editor_dunning_lock"_qs, page, editorSetup(u"dunning"_qs)},
        {u"invoice_editor_manual"_qs, page, editorSetup(u"manual"_qs)},
        {u"invoice_editor_loading"_qs, page, editorSetup(u"loading"_qs)},
        {u"invoice_editor_line_dialog"_qs, page, editorSetup(u"one"_qs, u"dialog"_qs)},
        {u"invoice_editor_line_dialog_errors"_qs, page, editorSetup(u"one"_qs, u"dialogErrors"_qs)},
        {u"invoice_editor_zero_warning"_qs, page, editorSetup(u"one"_qs, u"zero"_qs)},
        {u"invoice_editor_close_without_invoice"_qs, page, editorSetup(u"one"_qs, u"close"_qs)},
        {u"invoice_editor_missing_address"_qs, page, editorSetup(u"noAddress"_qs)},
        {u"invoice_editor_discard"_qs, page, editorSetup(u"one"_qs, u"discard"_qs)},
    };
}

}  // namespace halvex::screenshots
