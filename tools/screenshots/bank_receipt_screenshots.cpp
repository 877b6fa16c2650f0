/*
 * Builds the views of the bank receipt page. A setup takes the page model from the screen, fills
 * it with a sample kind and, for the dialog views, opens the assignment dialog and sets its search
 * text, with a settle after each step.
 */
#include "bank_receipt_screenshots.h"

#include "bank_receipt_samples.h"
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_page.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// `search`: typed into the assignment dialog, which opens when not null.
std::function<void(QQuickItem*)> receiptSetup(QString kind, std::optional<QString> search = std::nullopt) {
    return [kind, search](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"bankTransactionDetailScreen"_qs);
        auto* page = screen ? qobject_cast<BankTransactionDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        if (!page) return;
        // Root owns the samples, so they stay alive after this setup returns.
        auto* samples = new samples::SampleBankReceipts(root);
        samples->fill(page, kind);
        settle(400);
        // An unset optional and an empty text differ: std::nullopt stops here with no dialog,
        // while QString() opens the dialog with an empty search field.
        if (!search) return;
        QMetaObject::invokeMethod(screen, "openAssignDialog");
        settle(200);
        // The text goes through the page's search controller and not the input field, once the
        // dialog has had time to open.
        if (page->searchController()) page->searchController()->setText(*search);
        settle(400);
    };
}

}  // namespace

std::vector<ScreenshotView> bankReceiptScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/BankTransactionDetailScreenPage.qml"_qs);
    return {
        {u"bank_receipt_matched"_qs, page, receiptSetup(u"matched"_qs)},
        {u"bank_receipt_mismatch"_qs, page, receiptSetup(u"mismatch"_qs)},
        {u"bank_receipt_unmatched"_qs, page, receiptSetup(u"unmatched"_qs)},
        {u"bank_receipt_loading"_qs, page, receiptSetup(u"loading"_qs)},
        {u"bank_receipt_assign_dialog"_qs, page, receiptSetup(u"unmatched"_qs, QString())},
        {u"bank_receipt_assign_search"_qs, page, receiptSetup(u"unmatched"_qs, u"krü"_qs)},
    };
}

}  // namespace halvex::screenshots
