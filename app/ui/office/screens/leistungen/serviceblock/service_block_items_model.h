#pragma once

#include "ui/office/screens/leistungen/serviceblock/service_block_item_draft.h"

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace halvex {

// The rows of the block editor's items table. Rows follow their positions by key: an added or
// removed position inserts or removes its row only, and a changed price or flag changes the row's
// data, so a row's price field keeps its text while it is typed in.
class ServiceBlockItemsModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the block editor")
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    struct Row {
        ServiceBlockItemDraft item;
        QString range;       // the catalogue's fee range, "–" without an entry
        QString priceError;  // empty while the price text reads
        friend bool operator==(const Row&, const Row&) = default;
    };
    enum Role { KeyRole = Qt::UserRole + 1, ZifferRole, NameRole, RangeRole, PriceCentsRole, AnalogRole, PriceErrorRole };

    explicit ServiceBlockItemsModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;
    int count() const { return int(m_rows.size()); }

    // Takes the new rows (keys unique), as few row changes as the keys allow.
    void sync(std::vector<Row> rows);

Q_SIGNALS:
    void countChanged();

private:
    std::vector<Row> m_rows;
};

}  // namespace halvex
