#pragma once

#include "ui/office/screens/invoice/invoice_view_model.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// The rows of one list tab of the invoice screen for its ListView: one role "row", the view model's
// row texts. It follows the view model while live (its tab is shown): the rows are reset when the
// shown entries change and re-read otherwise; taken live again, it catches up at once.
class InvoiceListModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::InvoiceViewModel* viewModel READ viewModel WRITE setViewModel NOTIFY viewModelChanged)
    // "billable", "open" or "closed".
    Q_PROPERTY(QString list READ listName WRITE setListName NOTIFY listChanged)
    Q_PROPERTY(bool live READ live WRITE setLive NOTIFY liveChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit InvoiceListModel(QObject* parent = nullptr);

    InvoiceViewModel* viewModel() const { return m_viewModel.data(); }
    void setViewModel(InvoiceViewModel* viewModel);
    QString listName() const;
    void setListName(const QString& name);
    bool live() const { return m_live; }
    void setLive(bool live);
    int count() const { return m_count; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void viewModelChanged();
    void listChanged();
    void liveChanged();
    void countChanged();

private:
    void refresh();

    QPointer<InvoiceViewModel> m_viewModel;
    InvoiceScreenList m_list = InvoiceScreenList::billable;
    bool m_live = true;
    int m_count = 0;
    quint64 m_version = 0;
    QMetaObject::Connection m_stateConnection;
};

}  // namespace halvex
