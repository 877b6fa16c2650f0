#pragma once

#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QVariantMap>
#include <qcoro/qcoroqmltask.h>

#include <memory>

namespace halvex {

// The QML side of the bank receipt page: the view model from the route's receipt, the page's plain
// values, the rows of the assignment table and the actions.
class BankTransactionDetailPage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantMap page READ page NOTIFY changed)
    Q_PROPERTY(QVariantList invoiceRows READ invoiceRows NOTIFY changed)
    Q_PROPERTY(TextController* searchController READ searchController NOTIFY opened)
public:
    explicit BankTransactionDetailPage(QObject* parent = nullptr);
    ~BankTransactionDetailPage() override;

    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void open(std::unique_ptr<BankTransactionDetailViewModel> vm);
    BankTransactionDetailViewModel* viewModel() const { return m_vm.get(); }

    QVariantMap page() const { return m_page; }
    // {id, number, patient, appointments, total} per found open invoice.
    QVariantList invoiceRows() const { return m_rows; }
    TextController* searchController() const { return m_vm ? &m_vm->searchController() : nullptr; }

    Q_INVOKABLE void attach(QObject* context);
    Q_INVOKABLE void dispose();
    Q_INVOKABLE void sortInvoices(const QString& column, bool ascending);
    // True when the invoice was assigned.
    Q_INVOKABLE QCoro::QmlTask assignInvoice(qint64 invoiceId);
    // True when the receipt was marked.
    Q_INVOKABLE QCoro::QmlTask markAsOtherOutput();
    Q_INVOKABLE void openAssignedInvoice();

Q_SIGNALS:
    void changed();
    void opened();

private:
    void refresh();

    std::unique_ptr<BankTransactionDetailViewModel> m_vm;
    QPointer<QObject> m_context;
    QVariantMap m_page;
    QVariantList m_rows;
};

}  // namespace halvex
