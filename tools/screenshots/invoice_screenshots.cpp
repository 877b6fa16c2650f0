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
        if (!vm) return;
        if (everyStatus) {
            for (const char* s : {"amount_mismatch", "matched", "other_output", "reversal"})
                vm->toggleBankTransactionStatus(QString::fromUtf8(s), true);
            vm->toggleBankTransactionStatusFilter();
        }
        root->setProperty("viewModel", QVariant::fromValue<QObject*>(vm));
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
        if (editReminders)
            if (auto* form = tab->property("form").value<QObject*>()) QMetaObject::invokeMethod(form, "beginEdit");
        if (editNumber)
            if (auto* section = tab->property("numberSection").value<QObject*>())
                if (auto* form = section->property("form").value<QObject*>()) QMetaObject::invokeMethod(form, "beginEdit");
        settle(300);
        auto* flick = tab->findChild<QQuickItem*>(u"settingsFlick"_qs);
        auto* target = scrollTo.isEmpty() ? nullptr : findItem(tab, scrollTo);
        if (flick && target) {
            auto* content = flick->property("contentItem").value<QQuickItem*>();
            const qreal y = target->mapToItem(content, QPointF(0, 0)).y() - 16;
            const qreal most = flick->property("contentHeight").toReal() - flick->height();
            flick->setProperty("contentY", std::max<qreal>(0, std::min(y, most)));
        }
        settle(300);
    };
}

}  // namespace

std::vector<ScreenshotView> invoiceScreenshotViews() {
    const QUrl bank(u"qrc:/screenshots/pages/InvoiceBankTabPage.qml"_qs);
    const QUrl settings(u"qrc:/screenshots/pages/InvoiceSettingsPage.qml"_qs);
    return {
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
}

}  // namespace halvex::screenshots
