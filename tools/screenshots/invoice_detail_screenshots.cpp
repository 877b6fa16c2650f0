/*
 * Builds the list of pictures of the invoice page. Each view pairs the same QML page with a
 * callback from invoiceSetup, which finds the screen and its model, fills the model with the
 * samples of one kind and waits for the page to settle. Three views then open a dialog or question
 * on the filled page, and a second settle lets it appear.
 */
#include "invoice_detail_screenshots.h"

#include "invoice_detail_samples.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include <QQuickItem>

namespace halvex::screenshots {

namespace {

// `then`: what happens on the filled page, such as opening a dialog.
std::function<void(QQuickItem*)> invoiceSetup(QString kind,
                                              std::function<void(QQuickItem* screen, InvoiceDetailPage*)> then = {}) {
    // Captures by value, since the callback runs after the arguments of invoiceSetup are gone.
    return [kind, then](QQuickItem* root) {
        auto* screen = root->findChild<QQuickItem*>(u"invoiceDetailScreen"_qs);
        auto* page = screen ? qobject_cast<InvoiceDetailPage*>(screen->property("model").value<QObject*>()) : nullptr;
        // Without the screen, or with a model of another class, the page stays unfilled and `then`
        // is skipped.
        if (!page) return;
        auto* samples = new samples::SampleInvoiceDetail(root);
        samples->fill(page, kind);
        settle(400);
        if (!then) return;
        then(screen, page);
        settle(400);
    };
}

void openAssignDialog(QQuickItem* screen, InvoiceDetailPage*) { QMetaObject::invokeMethod(screen, "openAssignTransaction"); }

// The question after a tap on the partial receipt of the assign dialog.
void askPartial(QQuickItem* screen, InvoiceDetailPage* page) {
    openAssignDialog(screen, page);
    settle(200);
    // The first row with a true `partial` raises the question, and the return keeps a second such
    // row from raising another. If no row has it, the picture shows just the assign dialog.
    for (const QVariant& row : page->bankRows())
        if (row.toMap().value(u"partial"_qs).toBool()) {
            QMetaObject::invokeMethod(screen, "assignBankTransaction", Q_ARG(QVariant, row));
            return;
        }
}

void askRefund(QQuickItem* screen, InvoiceDetailPage*) {
    if (auto* section = screen->findChild<QQuickItem*>(u"reconciliationSection"_qs))
        QMetaObject::invokeMethod(section, "confirmRefund");
}

}  // namespace

std::vector<ScreenshotView> invoiceDetailScreenshotViews() {
    const QUrl page(u"qrc:/screenshots/pages/InvoiceDetailScreenPage.qml"_qs);
    std::vector<ScreenshotView> views;
    // The kind is both the sample's key and the end of the view's name: "overdue" gives
    // invoice_detail_overdue.
    for (const char* kind : {"open", "disconnected", "overdue", "stale", "failed", "underpaid", "notified", "overpaid",
                             "covered", "paid", "readonly", "cancelled", "storno", "orphan", "deleted", "loading"})
        views.push_back({u"invoice_detail_"_qs + QString::fromLatin1(kind), page, invoiceSetup(QString::fromLatin1(kind))});
    views.push_back({u"invoice_detail_assign_dialog"_qs, page, invoiceSetup(u"open"_qs, openAssignDialog)});
    views.push_back({u"invoice_detail_partial_question"_qs, page, invoiceSetup(u"open"_qs, askPartial)});
    views.push_back({u"invoice_detail_refund_question"_qs, page, invoiceSetup(u"overpaid"_qs, askRefund)});
    return views;
}

}  // namespace halvex::screenshots
