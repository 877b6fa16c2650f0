/*
 * Turns the fee catalogue into a sorted, tickable list and a proxy that narrows it by text and
 * type. The model's constructor does the costly work once: it parses codes, lower-cases the
 * searched texts, sorts the rows and indexes them by key; afterwards only the set of ticked keys
 * changes. The filter normalises the search text and asks the model's matches() for each source
 * row, so the two must agree on trimmed, lower-case queries. Ticks go to the model by key and not
 * by row, which keeps them independent of what the filter shows.
 */
#include "ui/office/screens/leistungen/serviceblock/service_block_catalog_model.h"

#include "data/billing/money/money_format.h"

#include <algorithm>

namespace halvex {

namespace {

// "9.1" gives {9, 1}. A part that is empty, not a number or too large for an int becomes 0, so an
// empty code gives {0} and "9a" does too.
std::vector<int> codeParts(const QString& code) {
    std::vector<int> out;
    for (const QStringView part : QStringView(code).split(u'.')) {
        bool ok = false;
        const int n = part.toInt(&ok);
        out.push_back(ok ? n : 0);
    }
    return out;
}

// Compares numbers, not text: 9.1 comes before 10 because 9 < 10, whereas as strings "10" would
// come first.
int compareParts(const std::vector<int>& a, const std::vector<int>& b) {
    const std::size_t common = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < common; ++i)
        if (a[i] != b[i]) return a[i] < b[i] ? -1 : 1;
    return a.size() == b.size() ? 0 : a.size() < b.size() ? -1 : 1;
}

}  // namespace

// The comparison is exact, including case; any other spelling ranks with the other types.
int catalogTypeRank(const QString& type) { return type == u"GebüH" ? 0 : 1; }

int compareCatalogCodes(const QString& a, const QString& b) { return compareParts(codeParts(a), codeParts(b)); }

ServiceBlockCatalogModel::ServiceBlockCatalogModel(std::vector<HeilpraktikerCatalogEntry> catalog,
                                                   const QStringList& presentKeys, QObject* parent)
    : QAbstractListModel(parent), m_catalog(std::move(catalog)) {
    const QSet<QString> present(presentKeys.begin(), presentKeys.end());
    // Sort keys parsed once per entry, since parsing inside the comparison would repeat it many
    // times. They are needed only while the constructor runs.
    struct Order {
        int rank;
        std::vector<int> parts;
    };
    std::vector<Order> order;
    order.reserve(m_catalog.size());
    m_rows.reserve(m_catalog.size());
    for (std::size_t i = 0; i < m_catalog.size(); ++i) {
        const HeilpraktikerCatalogEntry& e = m_catalog[i];
        order.push_back({catalogTypeRank(e.type), codeParts(e.code)});
        m_rows.push_back({.entry = int(i),
                          .key = e.key(),
                          .name = e.name.toLower(),
                          .code = e.code.toLower(),
                          .type = e.type.toLower(),
                          .shortName = e.shortName.value_or(QString()).toLower(),
                          .present = present.contains(e.key())});
    }
    // The sort moves the rows but not the keys, so each row finds its key through its catalogue
    // index. Being stable, it keeps the catalogue's order for equal rank and code, such as the
    // same number in two types that both rank 1.
    std::stable_sort(m_rows.begin(), m_rows.end(), [&order](const Row& a, const Row& b) {
        const Order& x = order[std::size_t(a.entry)];
        const Order& y = order[std::size_t(b.entry)];
        if (x.rank != y.rank) return x.rank < y.rank;
        return compareParts(x.parts, y.parts) < 0;
    });
    // Only possible after sorting, because the map holds final display positions.
    for (int r = 0; r < int(m_rows.size()); ++r) m_rowOfKey.insert(m_rows[std::size_t(r)].key, r);
}

int ServiceBlockCatalogModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant ServiceBlockCatalogModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_rows.size())) return {};
    const Row& row = m_rows[std::size_t(index.row())];
    // Display texts come from the catalogue entry, as the row's own copies are in lower case.
    const HeilpraktikerCatalogEntry& e = m_catalog[std::size_t(row.entry)];
    switch (role) {
    case KeyRole:
        return row.key;
    case Qt::DisplayRole:
    case TitleRole:
        return e.type + u' ' + e.code + u" – "_qs + e.name;
    case SubtitleRole:
        return row.present ? u"Bereits im Block"_qs : u"Höchstsatz "_qs + formatPriceListCents(e.priceMaxCents);
    case PresentRole:
        return row.present;
    case CheckedRole:
        // Present positions show as ticked without being in m_chosen, so they count neither in
        // chosenCount nor in chosenKeys.
        return row.present || m_chosen.contains(row.key);
    default:
        return {};
    }
}

QHash<int, QByteArray> ServiceBlockCatalogModel::roleNames() const {
    return {{KeyRole, "key"}, {TitleRole, "title"}, {SubtitleRole, "subtitle"}, {PresentRole, "present"},
            {CheckedRole, "checked"}};
}

void ServiceBlockCatalogModel::setChecked(const QString& key, bool checked) {
    const auto at = m_rowOfKey.constFind(key);
    // Unknown keys are ignored as well, so a caller need not check them first.
    if (at == m_rowOfKey.constEnd() || m_rows[std::size_t(*at)].present) return;
    // Without a change there is no signal.
    if (checked == m_chosen.contains(key)) return;
    if (checked)
        m_chosen.insert(key);
    else
        m_chosen.remove(key);
    const QModelIndex i = index(*at);
    Q_EMIT dataChanged(i, i, {CheckedRole});
    Q_EMIT chosenChanged();
}

QStringList ServiceBlockCatalogModel::chosenKeys() const {
    QStringList out;
    // Walks the catalogue instead of the sorted rows, which gives the caller's original order. A
    // key that occurs twice is returned once.
    for (const HeilpraktikerCatalogEntry& e : m_catalog)
        if (m_chosen.contains(e.key()) && !out.contains(e.key())) out << e.key();
    return out;
}

// The row must be in range; it is not checked. Types are compared exactly with the entry's own
// spelling, while the query is looked up in the lower-case copies.
bool ServiceBlockCatalogModel::matches(int row, const QString& query, const QSet<QString>& types) const {
    const Row& r = m_rows[std::size_t(row)];
    if (!types.isEmpty() && !types.contains(m_catalog[std::size_t(r.entry)].type)) return false;
    return query.isEmpty() || r.name.contains(query) || r.code.contains(query) || r.type.contains(query) ||
           r.shortName.contains(query);
}

ServiceBlockCatalogFilter::ServiceBlockCatalogFilter(QObject* parent) : QSortFilterProxyModel(parent) {
    // Ticking changes neither the texts nor the types, so a dataChanged from the model need not
    // run the filter again. The setters do that explicitly.
    setDynamicSortFilter(false);
    const auto recount = [this] { Q_EMIT countChanged(); };
    // The count is simply rowCount(), so each signal that can change the number of rows is passed
    // on to bindings.
    connect(this, &QAbstractItemModel::rowsInserted, this, recount);
    connect(this, &QAbstractItemModel::rowsRemoved, this, recount);
    connect(this, &QAbstractItemModel::modelReset, this, recount);
    connect(this, &QAbstractItemModel::layoutChanged, this, recount);
}

void ServiceBlockCatalogFilter::setQuery(const QString& query) {
    if (query == m_query) return;
    m_query = query;
    // The text is kept as typed for the bound field, and only the normalised form drives the
    // filter. Going from "mt" to "mt " emits queryChanged but leaves the rows alone.
    const QString needle = query.trimmed().toLower();
    Q_EMIT queryChanged();
    if (needle == m_needle) return;
    m_needle = needle;
    invalidateFilter();
}

void ServiceBlockCatalogFilter::setTypes(const QStringList& types) {
    // Compared as sets, so another order or a repeated type is no change.
    const QSet<QString> next(types.begin(), types.end());
    if (next == m_types) return;
    m_types = next;
    Q_EMIT typesChanged();
    invalidateFilter();
}

QStringList ServiceBlockCatalogFilter::keys() const {
    QStringList out;
    for (int r = 0; r < rowCount(); ++r) out << index(r, 0).data(ServiceBlockCatalogModel::KeyRole).toString();
    return out;
}

void ServiceBlockCatalogFilter::setSourceModel(QAbstractItemModel* model) {
    // Set before the base call, because the reset in there can already ask for rows and thus run
    // filterAcceptsRow. A model of another class gives null, and then no row is accepted.
    m_catalog = qobject_cast<const ServiceBlockCatalogModel*>(model);
    QSortFilterProxyModel::setSourceModel(model);
    Q_EMIT countChanged();
}

bool ServiceBlockCatalogFilter::filterAcceptsRow(int sourceRow, const QModelIndex&) const {
    return m_catalog && m_catalog->matches(sourceRow, m_needle, m_types);
}

}  // namespace halvex
