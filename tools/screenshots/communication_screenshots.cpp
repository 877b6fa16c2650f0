/*
 * Lists the pictures of the communication screen: its tabs for several kinds of sample data, and
 * some states that need a further step, such as an open filter, a dialog or the footer editor.
 * Each picture starts in setUp, which gives the screen a sample view model and selects a tab by
 * its key. The special pictures then work on the view model it returns, so they have to check for
 * null first.
 */
#include "communication_screenshots.h"

#include "communication_samples.h"
#include "ui/office/screens/communication/communication_view_model.h"
#include "ui/shared/views/dialog_host.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

const QString kViews = u"qrc:/qt/qml/Halvex/ui/office/screens/communication/views/"_qs;

// Returns null if the page has no communication screen or the sample is not a
// CommunicationViewModel. Callers that go on working with the result depend on this.
CommunicationViewModel* setUp(QQuickItem* root, const QString& kind, const QString& tabKey) {
    auto* screen = root->findChild<QQuickItem*>(u"communicationScreen"_qs);
    if (!screen) return nullptr;
    auto* vm = qobject_cast<CommunicationViewModel*>(samples::sampleCommunicationViewModel(kind, screen));
    // The cast to QObject* fixes the type stored in the variant, so the property receives a plain
    // object pointer.
    screen->setProperty("viewModel", QVariant::fromValue(static_cast<QObject*>(vm)));
    settle(300);
    const QVariantList tabs = vm ? vm->tabs() : QVariantList{};
    // The tab view selects by position while callers name a key, so the key is looked up in the
    // model's own list. With "email" as its second entry, select gets 1. A key that is not in the
    // list leaves the selection as it was, and without a model the list is empty.
    for (int i = 0; i < tabs.size(); ++i) {
        if (tabs[i].toMap().value(u"key"_qs).toString() != tabKey) continue;
        if (auto* layout = root->findChild<QQuickItem*>(u"communicationTabs"_qs))
            if (auto* selection = layout->property("tabSelection").value<QObject*>())
                QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, i));
    }
    settle(700);
    return vm;
}

// An item of the visual tree by name (tab pages are items of a view, not its children).
QQuickItem* visualChild(QQuickItem* item, const QString& name) {
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = visualChild(child, name)) return found;
    return nullptr;
}

std::function<void(QQuickItem*)> shot(QString kind, QString tab) {
    // Both texts are copied into the closure, which runs after this call has returned.
    return [kind, tab](QQuickItem* root) { (void)setUp(root, kind, tab); };
}

}  // namespace

std::vector<ScreenshotView> communicationScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/CommunicationScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    // The tab key serves twice, as the end of the picture's name and as the tab to select: "email"
    // gives communication_admin_email. Renaming a key in the model therefore means changing it
    // here too.
    for (const char* tab : {"terminaenderungen", "email", "briefversand", "feedback", "einstellungen"})
        out.push_back({u"communication_admin_"_qs + QString::fromUtf8(tab), page, shot(u"admin"_qs, QString::fromUtf8(tab))});
    out.push_back({u"communication_receptionist_email"_qs, page, shot(u"receptionist"_qs, u"email"_qs)});
    for (const char* tab : {"terminaenderungen", "email", "briefversand"})
        out.push_back({u"communication_empty_"_qs + QString::fromUtf8(tab), page, shot(u"empty"_qs, QString::fromUtf8(tab))});
    out.push_back({u"communication_loading_email"_qs, page, shot(u"loading"_qs, u"email"_qs)});
    out.push_back({u"communication_messaging_off"_qs, page, shot(u"off"_qs, u"einstellungen"_qs)});
    out.push_back({u"communication_settings_private"_qs, page, shot(u"private"_qs, u"einstellungen"_qs)});
    out.push_back({u"communication_settings_read_failed"_qs, page, shot(u"failing"_qs, u"einstellungen"_qs)});
    out.push_back({u"communication_letter_filter"_qs, page, [](QQuickItem* root) {
                       // The row is toggled first and the "open" filter second, both on a freshly
                       // made view model, so one toggle is enough to change the state.
                       if (auto* vm = setUp(root, u"admin"_qs, u"briefversand"_qs)) {
                           vm->toggleLetterFilterRow();
                           vm->toggleLetterFilter(u"open"_qs, true);
                       }
                       settle(600);
                   }});
    out.push_back({u"communication_correction_dialog"_qs, page, [](QQuickItem* root) {
                       auto* vm = setUp(root, u"admin"_qs, u"email"_qs);
                       if (!vm) return;
                       // The dialog's texts come from the sample data. A key missing from the map
                       // yields an invalid value and not an error, so the sample has to know entry
                       // 10 for the dialog to show its texts.
                       const QVariantMap mail = vm->correctionOf(10);
                       DialogHost::shared().open(u"EmailCorrectionDialog"_qs,
                                                 {{u"statusLabel"_qs, mail.value(u"statusLabel"_qs)},
                                                  {u"subject"_qs, mail.value(u"subject"_qs)},
                                                  {u"address"_qs, mail.value(u"address"_qs)}});
                       settle(500);
                   }});
    out.push_back({u"communication_footer_editor"_qs, page, [](QQuickItem* root) {
                       if (auto* vm = setUp(root, u"admin"_qs, u"einstellungen"_qs)) vm->startEditingFooterHtml();
                       // Gives the editor time to take its place, because the scroll position
                       // below is worked out from the content height.
                       settle(300);
                       // Scrolls to the end: content 1500 high in a tab of 900 gives 600. Content
                       // shorter than the tab would give a negative position, which the lower
                       // limit turns into 0.
                       if (auto* tab = visualChild(root, u"communicationSettingsTab"_qs))
                           tab->setProperty("contentY", std::max(0.0, tab->property("contentHeight").toDouble() - tab->height()));
                       settle(400);
                   }});
    // The closure keeps only the pointer, which stays valid after the loop because string literals
    // live as long as the program.
    for (const char* dialog : {"FooterEditChoiceDialog", "FooterAiDialog"})
        out.push_back({u"communication_"_qs + QString::fromUtf8(dialog), page, [dialog](QQuickItem* root) {
                           auto* vm = setUp(root, u"admin"_qs, u"einstellungen"_qs);
                           if (!vm) return;
                           // The dialog works on the same view model as the screen behind it.
                           DialogHost::shared().open(kViews + QString::fromUtf8(dialog) + u".qml"_qs,
                                                     {{u"viewModel"_qs, QVariant::fromValue(static_cast<QObject*>(vm))}});
                           settle(500);
                       }});
    return out;
}

}  // namespace halvex::screenshots
