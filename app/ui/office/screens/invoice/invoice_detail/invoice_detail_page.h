#pragma once

#include "core/stream.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcoroqmltask.h>

#include <memory>
#include <optional>

namespace halvex {

// The rim of a timeline dot: the colour moved towards white, by 30 % for the red, 65 % for the others.
quint32 invoiceTimelineRimColor(quint32 color);

// The page's plain values over the view model: the frame's conditions, the texts of each section and
// the rows of the receipt tables. Amounts are the view model's texts.
QVariantMap invoiceDetailValues(const InvoiceDetailViewModel& vm);
// One row of the receipt table: {id, name, purpose, amount, date, manual, partial, missing, amountText,
// missingText}.
QVariantMap invoiceReceiptRow(const InvoiceDetailViewModel& vm, const BankTransaction& t);

// The QML side of the invoice page: the view model from the route's arguments, its values rebuilt on
// each notify and on each change of the messaging switch, and the actions the sections and the bar
// start.
class InvoiceDetailPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap page READ page NOTIFY changed)
    Q_PROPERTY(QVariantList linkedRows READ linkedRows NOTIFY changed)
    // The assign dialog's rows: the free receipts, searched and sorted.
    Q_PROPERTY(QVariantList bankRows READ bankRows NOTIFY changed)
    Q_PROPERTY(bool messagingOn READ messagingOn NOTIFY changed)
    Q_PROPERTY(TextController* searchController READ searchController NOTIFY opened)
public:
    explicit InvoiceDetailPage(QObject* parent = nullptr);
    ~InvoiceDetailPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    // `messaging`: the switch to follow (MessagingSwitch::changes() when not given).
    void open(std::unique_ptr<InvoiceDetailViewModel> vm, std::optional<Stream<bool>> messaging = std::nullopt);
    InvoiceDetailViewModel* viewModel() const { return m_vm.get(); }

    QVariantMap page() const { return m_page; }
    QVariantList linkedRows() const { return m_linked; }
    QVariantList bankRows() const { return m_rows; }
    bool messagingOn() const { return m_messagingOn; }
    TextController* searchController() const { return m_vm ? m_vm->searchController() : nullptr; }

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();

    Q_INVOKABLE void printPdf();
    Q_INVOKABLE void downloadPdf();
    Q_INVOKABLE void sendInvoice();
    // True when the invoice was marked paid.
    Q_INVOKABLE QCoro::QmlTask markAsPaid(const QString& reason);
    // True when the receipt was assigned.
    Q_INVOKABLE QCoro::QmlTask assignReceipt(qint64 receiptId);
    // "Zuweisen + Patient benachrichtigen" of a receipt: the assignment and then the notice, one confirmed job.
    Q_INVOKABLE void assignReceiptAndNotify(qint64 receiptId, double missingEuros);
    Q_INVOKABLE void unassignReceipt(qint64 receiptId);
    Q_INVOKABLE void confirmRefund();
    Q_INVOKABLE void fetchBankData();
    Q_INVOKABLE void exportLawyerPdf();
    Q_INVOKABLE void confirmCancellation();
    Q_INVOKABLE void sortBankTransactions(const QString& column, bool ascending);
    Q_INVOKABLE void openPatient();
    Q_INVOKABLE void openPrescription();
    Q_INVOKABLE void openReceipt(qint64 receiptId);

Q_SIGNALS:
    void changed();
    void opened();

private:
    void refresh();
    std::optional<BankTransaction> receipt(qint64 id) const;

    std::unique_ptr<InvoiceDetailViewModel> m_vm;
    QPointer<QObject> m_context;
    Subscription m_messaging;
    bool m_messagingOn = true;
    QVariantMap m_page;
    QVariantList m_linked;
    QVariantList m_rows;
};

}  // namespace halvex
