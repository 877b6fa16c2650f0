#pragma once

#include "data/billing/heilpraktiker/heilpraktiker_catalog_entry.h"

#include <QAbstractListModel>
#include <QSet>
#include <QSortFilterProxyModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace halvex {

// 0 for a GebüH position, 1 for every other type.
int catalogTypeRank(const QString& type);
// Compares two codes part by part at ".", each part a decimal number (0 when it is none); with equal
// common parts the shorter code comes first: 2 < 9 < 9.1 < 9.2 < 10 < 10.1, 9 < 9.0. Negative, 0 or
// positive.
int compareCatalogCodes(const QString& a, const QString& b);

// The fee catalogue of the position dialog in display order (type rank, then code), with the marks of
// positions already present and the ticked ones. The ticks are kept by position key, so a position
// keeps its tick while a filter hides it.
class ServiceBlockCatalogModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the dialog's caller")
    Q_PROPERTY(int chosenCount READ chosenCount NOTIFY chosenChanged)
public:
    enum Role { KeyRole = Qt::UserRole + 1, TitleRole, SubtitleRole, PresentRole, CheckedRole };

    explicit ServiceBlockCatalogModel(QObject* parent = nullptr) : QAbstractListModel(parent) {}
    ServiceBlockCatalogModel(std::vector<HeilpraktikerCatalogEntry> catalog, const QStringList& presentKeys,
                             QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Ticks or unticks a position; positions already present stay as they are.
    Q_INVOKABLE void setChecked(const QString& key, bool checked);
    // The ticked positions' keys in the catalogue's own order.
    Q_INVOKABLE QStringList chosenKeys() const;
    int chosenCount() const { return int(m_chosen.size()); }

    // Whether the row (display order) passes a search (trimmed, lower case; empty: all) in name, code,
    // type or short name, and the type filter (empty: all).
    bool matches(int row, const QString& query, const QSet<QString>& types) const;

Q_SIGNALS:
    void chosenChanged();

private:
    struct Row {
        int entry = 0;  // index into the catalogue
        QString key, name, code, type, shortName;  // the searched texts in lower case
        bool present = false;
    };
    std::vector<HeilpraktikerCatalogEntry> m_catalog;
    std::vector<Row> m_rows;
    QHash<QString, int> m_rowOfKey;
    QSet<QString> m_chosen;
};

// The positions the dialog shows: the catalogue model filtered by the search text and the chosen types.
class ServiceBlockCatalogFilter : public QSortFilterProxyModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(QStringList types READ types WRITE setTypes NOTIFY typesChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)
public:
    explicit ServiceBlockCatalogFilter(QObject* parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString& query);
    QStringList types() const { return m_types.values(); }
    void setTypes(const QStringList& types);
    int count() const { return rowCount(); }
    // The keys of the positions shown, in display order.
    Q_INVOKABLE QStringList keys() const;
    void setSourceModel(QAbstractItemModel* model) override;

Q_SIGNALS:
    void queryChanged();
    void typesChanged();
    void countChanged();

protected:
    bool filterAcceptsRow(int sourceRow, const QModelIndex& sourceParent) const override;

private:
    const ServiceBlockCatalogModel* m_catalog = nullptr;
    QString m_query;
    QString m_needle;  // trimmed, lower case
    QSet<QString> m_types;
};

}  // namespace halvex
