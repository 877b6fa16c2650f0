/*
 * Lists the pictures of the invoice area from three kinds of setup: the bank tab alone, the
 * settings tab alone and the whole screen with one tab selected. Each setup returns a callback
 * that puts sample data on the loaded page, brings it into the wanted state and settles. The bank
 * and screen setups work through an InvoiceViewModel, the settings setup through an office set on
 * the tab. The list at the end crosses tabs with filter, empty and portrait variants and then adds
 * the single cases.
 */
#include "invoice_screenshots.h"

#include "invoice_samples.h"

#include "core/clock.h"
#include "ui/office/screens/invoice/invoice_view_model.h"

#include <QQuickItem>
#include <QTime>

#include <algorithm>

namespace halvex::screenshots {

namespace {

std::function<void(QQuickItem*)> bankSetup(QString kind, bool everyStatus) {
    return [kind, everyStatus](QQuickItem* root) {
        auto* vm = qobject_cast<InvoiceViewModel*>(samples::sampleInvoiceViewModel(kind, root));
        // The sample factory's result is cast to the class whose methods are called below; if that
        // fails, the page is left without a view model.
        if (!vm) return;
        if (everyStatus) {
            // Statuses and filter are set before the page gets the view model, so it is first
            // shown in that state.
            for (const char* s : {"amount_mismatch", "matched", "other_output", "reversal"})
                vm->toggleBankTransactionStatus(QString::fromUtf8(s), true);
            vm->toggleBankTransactionStatusFilter();
        }
        root->setProperty("viewModel", QVariant::fromValue<QObject*>(vm));
        // Taken from the app's Clock, so the fetch time is 07:45 on the day before whatever that
        // clock says: on 1 March, the last day of February. The empty kind gets no fetch time.
        const QDate yesterday = Clock::now().toLocal().date().addDays(-1);
        if (kind != u"empty") root->setProperty("lastFetched", QDateTime(yesterday, QTime(7, 45)));
        settle(500);
    };
}

// `scrollTo`: the object name of an item the tab scrolls to the top.
std::function<void(QQuickItem*)> settingsSetup(QString office, bool editReminders, bool editNumber, QString scrollTo = {}) {
    return [office, editReminders, editNumber, scrollTo](QQuickItem* root) {
        auto* tab = root->findChild<QQuickItem*>(u"settingsTab"_qs);
        if (!tab) return;
        tab->setProperty("office", samples::sampleInvoiceOffice(office));
        settle(100);
        // There are two forms, the tab's own and that of its number section. Each enters editing
        // on its own flag, after the office has been set and settled.
        if (editReminders)
            if (auto* form = tab->property("form").value<QObject*>()) QMetaObject::invokeMethod(form, "beginEdit");
        if (editNumber)
            if (auto* section = tab->property("numberSection").value<QObject*>())
                if (auto* form = section->property("form").value<QObject*>()) QMetaObject::invokeMethod(form, "beginEdit");
        settle(300);
        auto* flick = tab->findChild<QQuickItem*>(u"settingsFlick"_qs);
        // An empty `scrollTo` gives no target, and the tab stays at its top. The lookup and the
        // measuring come after the settle because edit mode can move the items.
        auto* target = scrollTo.isEmpty() ? nullptr : findItem(tab, scrollTo);
        if (flick && target) {
            auto* content = flick->property("contentItem").value<QQuickItem*>();
            // Leaves 16 above the target: one at 900 asks for 884. With content of 1500 in a view
            // of 700 the limit is 800, so the tab stops there; content shorter than the view ends
            // at 0.
            const qreal y = target->mapToItem(content, QPointF(0, 0)).y() - 16;
            const qreal most = flick->property("contentHeight").toReal() - flick->height();
            flick->setProperty("contentY", std::max<qreal>(0, std::min(y, most)));
        }
        settle(300);
    };
}

// The screen over the sample practice `kind` at the tab `kind`'s position; `chips`: its chip row open;
// `reason`: the payment reason dialog over the first waiting invoice with that text.
std::function<void(QQuickItem*)> screenSetup(QString kind, QString tab, bool portrait, bool chips, QString reason = {}) {
    return [=](QQuickItem* root) {
        auto* vm = qobject_cast<InvoiceViewModel*>(samples::sampleInvoiceScreenViewModel(kind, root));
        if (!vm) return;
        // Set before the view model, so that the page takes up its data in the final orientation.
        root->setProperty("portrait", portrait);
        root->setProperty("viewModel", QVariant::fromValue<QObject*>(vm));
        settle(200);
        // `tab` has to be one of the view model's tab names, as indexOf gives -1 for others.
        const int index = int(vm->tabKindNames().indexOf(tab));
        // The selected tab is held twice, by the tab layout and by the view model. Both get the
        // same index, or the shown tab and the model's would differ.
        if (auto* layout = findItem(root, u"invoiceTabs"_qs))
            if (auto* selection = layout->property("tabSelection").value<QObject*>())
                QMetaObject::invokeMethod(selection, "select", Q_ARG(QVariant, index));
        vm->setSelectedTabIndex(index);
        if (chips) {
            // The comma keeps both calls under the one condition: the filter row is toggled and
            // one of its filters switched on, so the picture has an active chip. Bank receipts get
            // the row alone, and the two tabs not named here have no chip variant.
            if (tab == u"abrechenbar") vm->toggleAbrechenbarSectionFilter(), vm->toggleBillableReasonFilter(u"manual"_qs, true);
            if (tab == u"warten") vm->toggleWaitingPaymentSectionFilter(), vm->toggleInvoiceStatusFilter(u"Offen"_qs, true);
            if (tab == u"abgeschlossen") vm->togglePaidSectionFilter(), vm->toggleShowExportedInvoices(true);
            if (tab == u"kontoeingaenge") vm->toggleBankTransactionStatusFilter();
        }
        // Tests for null, not for empty: the default null leaves the dialog out, while an empty
        // text that is not null would still open it.
        if (!reason.isNull()) {
            vm->startMarkPaid(1);
            settle(400);
            // Searched from the window's content item, so the dialog is found even if it lies
            // outside the page's root.
            if (auto* dialog = findItem(root->window()->contentItem(), u"manualPaymentReasonDialog"_qs))
                if (auto* controller = dialog->property("controller").value<QObject*>()) controller->setProperty("text", reason);
        }
        settle(700);
    };
}

}  // namespace

std::vector<ScreenshotView> invoiceScreenshotViews() {
    const QUrl bank(u"qrc:/screenshots/pages/InvoiceBankTabPage.qml"_qs);
    const QUrl settings(u"qrc:/screenshots/pages/InvoiceSettingsPage.qml"_qs);
    const QUrl screen(u"qrc:/screenshots/pages/InvoiceScreenPage.qml"_qs);
    std::vector<ScreenshotView> out;
    for (const char* tab : {"abrechenbar", "gkv", "warten", "abgeschlossen", "kontoeingaenge", "einstellungen"}) {
        const QString t = QString::fromUtf8(tab);
        out.push_back({u"invoice_screen_"_qs + t, screen, screenSetup(u"filled"_qs, t, false, false)});
    }
    // Five variants for each of the four tabs that have a chip row, on top of their plain pictures
    // from the loop above.
    for (const char* tab : {"abrechenbar", "warten", "abgeschlossen", "kontoeingaenge"}) {
        const QString t = QString::fromUtf8(tab);
        out.push_back({u"invoice_screen_"_qs + t + u"_chips"_qs, screen, screenSetup(u"filled"_qs, t, false, true)});
        out.push_back({u"invoice_screen_"_qs + t + u"_empty"_qs, screen, screenSetup(u"empty"_qs, t, false, false)});
        out.push_back({u"invoice_screen_"_qs + t + u"_portrait"_qs, screen, screenSetup(u"filled"_qs, t, true, false)});
        out.push_back({u"invoice_screen_"_qs + t + u"_portrait_chips"_qs, screen, screenSetup(u"filled"_qs, t, true, true)});
        out.push_back({u"invoice_screen_"_qs + t + u"_portrait_empty"_qs, screen, screenSetup(u"empty"_qs, t, true, false)});
    }
    out.push_back({u"invoice_screen_many"_qs, screen, screenSetup(u"open51"_qs, u"warten"_qs, false, false)});
    out.push_back({u"invoice_payment_reason"_qs, screen, screenSetup(u"filled"_qs, u"warten"_qs, false, false, u""_qs)});
    out.push_back({u"invoice_payment_reason_filled"_qs, screen,
                   screenSetup(u"filled"_qs, u"warten"_qs, false, false, u"Bar bezahlt"_qs)});
    std::vector<ScreenshotView> rest = {
        {u"invoice_bank_receipts"_qs, bank, bankSetup(u"receipts"_qs, true)},
        {u"invoice_bank_chargebacks"_qs, bank, bankSetup(u"chargebacks"_qs, false)},
        {u"invoice_bank_many"_qs, bank, bankSetup(u"many"_qs, false)},
        {u"invoice_bank_empty"_qs, bank, bankSetup(u"empty"_qs, false)},
        {u"invoice_settings_read"_qs, settings, settingsSetup(u"connected"_qs, false, false)},
        {u"invoice_settings_edit"_qs, settings, settingsSetup(u"connected"_qs, true, false)},
        {u"invoice_settings_no_bank"_qs, settings, settingsSetup(u"noBank"_qs, false, false)},
        {u"invoice_settings_no_bank_switches"_qs, settings, settingsSetup(u"noBank"_qs, true, false, u"editSendingTitle"_qs)},
        {u"invoice_settings_edit_switches"_qs, settings, settingsSetup(u"connected"_qs, true, false, u"editSendingTitle"_qs)},
        {u"invoice_settings_defaults"_qs, settings, settingsSetup(u"defaults"_qs, false, false)},
        {u"invoice_number_read"_qs, settings, settingsSetup(u"connected"_qs, false, false, u"invoiceNumberSettingsSection"_qs)},
        {u"invoice_number_edit"_qs, settings, settingsSetup(u"connected"_qs, false, true, u"invoiceNumberSettingsSection"_qs)},
    };
    // The non-const reference lets each entry move its strings and callback into `out`; `rest` is
    // not read afterwards.
    for (auto& v : rest) out.push_back(std::move(v));
    return out;
}

}  // namespace halvex::screenshots
