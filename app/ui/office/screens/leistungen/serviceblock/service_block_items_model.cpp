/*
 * Serves the editor's rows to QML as a flat list and turns each new list into row changes that
 * views can follow. sync removes rows whose keys are gone, inserts new keys while checking the
 * order, then compares contents row by row. The reading methods use m_rows directly, so its size
 * may change only between the matching begin and end calls.
 */
#include "ui/office/screens/leistungen/serviceblock/service_block_items_model.h"

#include <QSet>

namespace halvex {

int ServiceBlockItemsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServiceBlockItemsModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& r = m_rows[std::size_t(index.row())];
    switch (role) {
    case KeyRole:
        return r.item.key();
    case ZifferRole:
        return r.item.type + u' ' + r.item.code;
    case NameRole:
        return r.item.name;
    case RangeRole:
        return r.range;
    case PriceCentsRole:
        return r.item.priceCents;
    case AnalogRole:
        return r.item.isAnalog;
    case PriceErrorRole:
        return r.priceError;
    default:
        return {};
    }
}

QHash<int, QByteArray> ServiceBlockItemsModel::roleNames() const {
    return {{KeyRole, "key"},       {ZifferRole, "ziffer"},         {NameRole, "name"},
            {RangeRole, "range"},   {PriceCentsRole, "priceCents"}, {AnalogRole, "isAnalog"},
            {PriceErrorRole, "priceError"}};
}

void ServiceBlockItemsModel::sync(std::vector<Row> rows) {
    const int before = count();
    QSet<QString> wanted;
    for (const Row& r : rows) wanted.insert(r.item.key());
    // Runs from the back so that erasing row i does not shift the rows still to be visited.
    for (int i = count() - 1; i >= 0; --i) {
        if (wanted.contains(m_rows[std::size_t(i)].item.key())) continue;
        beginRemoveRows({}, i, i);
        m_rows.erase(m_rows.begin() + i);
        endRemoveRows();
    }
    // What is left must come in the new order; new keys are inserted where they stand.
    std::size_t kept = 0;
    bool inOrder = true;
    // kept equals k at the start of each pass. From A, B to B, C: A is already gone, B matches at
    // 0 and C is inserted at 1.
    for (std::size_t k = 0; k < rows.size() && inOrder; ++k) {
        if (kept < m_rows.size() && m_rows[kept].item.key() == rows[k].item.key()) {
            ++kept;
            continue;
        }
        bool later = false;
        // A key found further down means a changed order: going from A, B to B, A finds B at 1,
        // and the whole list is reset.
        for (std::size_t j = kept; j < m_rows.size() && !later; ++j) later = m_rows[j].item.key() == rows[k].item.key();
        if (later) {
            inOrder = false;
            break;
        }
        beginInsertRows({}, int(k), int(k));
        m_rows.insert(m_rows.begin() + std::ptrdiff_t(k), rows[k]);
        endInsertRows();
        ++kept;
    }
    if (!inOrder) {
        beginResetModel();
        m_rows = std::move(rows);
        endResetModel();
    } else {
        // With unique keys both lists now have the same length and key order, so i is valid in
        // both.
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            if (m_rows[i] == rows[i]) continue;
            m_rows[i] = rows[i];
            const QModelIndex at = index(int(i));
            Q_EMIT dataChanged(at, at);
        }
    }
    // Swapping one position for another leaves the count equal, so nothing is signalled.
    if (count() != before) Q_EMIT countChanged();
}

}  // namespace halvex
