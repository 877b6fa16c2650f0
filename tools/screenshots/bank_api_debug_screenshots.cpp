/*
 * Builds the views of the bank test page. Each setup creates a view model from a sample kind, sets
 * it as the screen's model, then attaches the screen as its context. The busy view goes on to
 * start two operations that are kept from finishing.
 */
#include "bank_api_debug_screenshots.h"

#include "bank_api_debug/bank_api_debug_samples.h"
#include "ui/office/screens/invoice/bank_api_debug/bank_api_debug_view_model.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// `busy`: a store and a fetch started and held.
std::function<void(QQuickItem*)> debugSetup(QString kind, bool busy = false) {
    return [kind, busy](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"bankApiDebugScreen"_qs);
        if (!screen) return;
        // Parented to root, so it outlives this function and can keep holding the calls.
        auto* samples = new samples::SampleBankApiDebug(root);
        auto* vm = qobject_cast<BankApiDebugViewModel*>(samples->create(kind, root));
        screen->setProperty("model", QVariant::fromValue<QObject*>(vm));
        vm->attachContext(screen);
        settle(300);
        if (!busy) return;
        // Set after the first settle and before the two calls, so the page has its content by the
        // time they hang.
        samples->setHoldWrites(true);
        vm->saveDummy();
        vm->triggerFetch();
        settle(300);
    };
}

}  // namespace

std::vector<ScreenshotView> bankApiDebugScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/bank_api_debug/BankApiDebugScreenPage.qml"_qs);
    return {
        {u"bank_api_debug_sample"_qs, page, debugSetup(u"empty"_qs)},
        {u"bank_api_debug_stored"_qs, page, debugSetup(u"stored"_qs)},
        {u"bank_api_debug_busy"_qs, page, debugSetup(u"stored"_qs, true)},
    };
}

}  // namespace halvex::screenshots
