/*
 * Feeds one list of the invoice view model to a QML ListView without storing any row. The setters
 * for source, list and live flag, and each state change of the view model, lead to refresh(),
 * which compares the current row count and version with the last ones seen and picks a model reset
 * or a dataChanged. data() then fetches a row from the view model when the view asks for it.
 */
#include "ui/office/screens/invoice/views/invoice_list_model.h"

namespace halvex {

namespace {

constexpr int kRowRole = Qt::UserRole + 1;

}  // namespace

InvoiceListModel::InvoiceListModel(QObject* parent) : QAbstractListModel(parent) {}

void InvoiceListModel::setViewModel(InvoiceViewModel* viewModel) {
    if (viewModel == m_viewModel) return;
    if (m_stateConnection) disconnect(m_stateConnection);
    m_viewModel = viewModel;
    if (viewModel)
        m_stateConnection = connect(viewModel, &StateViewModelBase::stateChanged, this, &InvoiceListModel::refresh);
    // Forces a reset for the new source: if both view models show 3 rows at version 7, refresh()
    // compares 7 with 0 instead of 7 with 7.
    m_version = 0;
    refresh();
    Q_EMIT viewModelChanged();
}

QString InvoiceListModel::listName() const {
    switch (m_list) {
    case InvoiceScreenList::billable: return u"billable"_qs;
    case InvoiceScreenList::open: return u"open"_qs;
    case InvoiceScreenList::closed: return u"closed"_qs;
    }
    return {};
}

void InvoiceListModel::setListName(const QString& name) {
    const InvoiceScreenList list = name == u"open"     ? InvoiceScreenList::open
                                   : name == u"closed" ? InvoiceScreenList::closed
                                                       : InvoiceScreenList::billable;
    if (list == m_list) return;
    m_list = list;
    m_version = 0;
    refresh();
    Q_EMIT listChanged();
}

void InvoiceListModel::setLive(bool live) {
    if (live == m_live) return;
    m_live = live;
    if (live) refresh();
    Q_EMIT liveChanged();
}

void InvoiceListModel::refresh() {
    // While not live, count and version keep their last values, so the comparison on going live
    // again finds what changed meanwhile.
    if (!m_live) return;
    const InvoiceViewModel* vm = m_viewModel.data();
    // A missing or disposed view model gives count 0 and version 0, which empties a list that had
    // rows.
    const int count = vm && !vm->isDisposed() ? int(vm->shownCount(m_list)) : 0;
    const quint64 version = vm && !vm->isDisposed() ? vm->shownRowsVersion(m_list) : 0;
    if (version != m_version || count != m_count) {
        const bool counted = count != m_count;
        beginResetModel();
        m_version = version;
        m_count = count;
        endResetModel();
        if (counted) Q_EMIT countChanged();
    } else if (count > 0) {
        // The same entries: their texts may have changed (names, "new" marks, pills).
        Q_EMIT dataChanged(index(0), index(count - 1), {kRowRole});
    }
}

int InvoiceListModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_count; }

QVariant InvoiceListModel::data(const QModelIndex& index, int role) const {
    // The view model pointer clears itself on destruction while m_count keeps its old value until
    // the next refresh, so the row check alone is not enough.
    if (role != kRowRole || !index.isValid() || index.row() >= m_count || !m_viewModel) return {};
    return m_viewModel->shownRow(m_list, index.row());
}

QHash<int, QByteArray> InvoiceListModel::roleNames() const { return {{kRowRole, "row"}}; }

}  // namespace halvex
