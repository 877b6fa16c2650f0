/*
 * Checks how the catalogue list is ordered, marked, searched and ticked, with a small hand-made
 * catalogue and with the built-in one. The entries go into ServiceBlockCatalogModel, which holds
 * the ticks, and ServiceBlockCatalogFilter sits on top of it as the displayed list. Ticks are set
 * on the model by key ("type|code"), while row order, searches and counts are read from the
 * filter. Two orders are therefore in play: the display order of the filter and the catalogue's
 * own order of the chosen keys.
 */
#include "ui/office/screens/leistungen/serviceblock/service_block_catalog_model.h"

#include "data/billing/heilpraktiker/heilpraktiker_catalog_loader.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace halvex {
namespace {

// The minimum rate is derived as half the maximum in whole cents, so 2681 gives 1340.
HeilpraktikerCatalogEntry entry(const char16_t* type, const char16_t* code, const char16_t* name, qint64 max = 0,
                                std::optional<QString> shortName = std::nullopt) {
    return {.type = QString::fromUtf16(type), .code = QString::fromUtf16(code), .name = QString::fromUtf16(name),
            .shortName = std::move(shortName), .priceMinCents = max / 2, .priceMaxCents = max};
}

// Rows come in the order of the model passed in, so over the filter this is the display order, and
// the place in the list equals the row.
QStringList rolesOf(const QAbstractItemModel& m, int role) {
    QStringList out;
    for (int r = 0; r < m.rowCount(); ++r) out << m.index(r, 0).data(role).toString();
    return out;
}

TEST(ServiceBlockCatalogModelTest, CodesCompareByTheirNumbersPartByPart) {
    struct Case {
        const char16_t *a, *b;
        int sign;
    };
    // Parts compare as numbers, so "9.2" comes before "10", which a text comparison would turn
    // round. A code comes before its own extension, even "9" before "9.0". "A1" ranks equal to
    // "0", and a leading zero makes no difference.
    const Case cases[] = {{u"2", u"9", -1},   {u"9", u"9.1", -1},  {u"9.1", u"9.2", -1}, {u"9.2", u"10", -1},
                          {u"10", u"10.1", -1}, {u"9", u"9.0", -1}, {u"A1", u"1", -1},   {u"A1", u"0", 0},
                          {u"12", u"3", 1},     {u"09", u"9", 0}};
    for (const Case& c : cases) {
        const int got = compareCatalogCodes(QString::fromUtf16(c.a), QString::fromUtf16(c.b));
        // Folds any result to -1, 0 or 1, so the comparison may return any magnitude.
        EXPECT_EQ((got > 0) - (got < 0), c.sign) << QString::fromUtf16(c.a).toStdString() << " vs "
                                                 << QString::fromUtf16(c.b).toStdString();
    }
    EXPECT_EQ(catalogTypeRank(u"GebüH"_qs), 0);
    EXPECT_EQ(catalogTypeRank(u"GOÄ"_qs), 1);
    // The rank depends on the exact spelling: in lower case the type no longer gets the first
    // place.
    EXPECT_EQ(catalogTypeRank(u"gebüh"_qs), 1);
}

// The order of the members matters: the model is built from entries, and the filter, declared
// last, is destroyed before the model it reads.
struct Catalog : ::testing::Test {
    // In catalogue order: GOÄ before GebüH, codes out of order.
    std::vector<HeilpraktikerCatalogEntry> entries{
        entry(u"GOÄ", u"5", u"Symptombezogene Untersuchung", 1072),
        entry(u"GebüH", u"10", u"Blutentnahme", 900),
        entry(u"GebüH", u"9.1", u"Injektion, subkutan", 2050, u"Inj s.c."_qs),
        entry(u"GebüH", u"A1", u"Sonderposition", 500),
        entry(u"GebüH", u"9.2", u"Injektion, intramuskulär", 2050),
        entry(u"GOÄ", u"269", u"Akupunktur", 2681),
        entry(u"Sonstiges", u"1", u"Eigene Leistung", 100)};
    // The second argument names the positions already in the block, here one that is displayed in
    // row 3.
    ServiceBlockCatalogModel model{entries, {u"GebüH|10"_qs}};
    ServiceBlockCatalogFilter filter;
    Catalog() { filter.setSourceModel(&model); }
};

TEST_F(Catalog, ListsGebuehFirstByCodeWithMarksAndMaximumRate) {
    // Behind the GebüH rows the codes run 1, 5, 269 across the two other types, so Sonstiges|1
    // stands before GOÄ|5 although the catalogue lists it last.
    EXPECT_EQ(filter.keys(), (QStringList{u"GebüH|A1"_qs, u"GebüH|9.1"_qs, u"GebüH|9.2"_qs, u"GebüH|10"_qs,
                                          u"Sonstiges|1"_qs, u"GOÄ|5"_qs, u"GOÄ|269"_qs}));
    EXPECT_EQ(rolesOf(filter, ServiceBlockCatalogModel::TitleRole)[1], u"GebüH 9.1 – Injektion, subkutan"_qs);
    EXPECT_EQ(rolesOf(filter, ServiceBlockCatalogModel::SubtitleRole)[1], u"Höchstsatz 20,50 €"_qs);
    // A position already present: marked, ticked, and it stays so.
    const QModelIndex present = filter.index(3, 0);
    EXPECT_EQ(present.data(ServiceBlockCatalogModel::SubtitleRole).toString(), u"Bereits im Block"_qs);
    EXPECT_TRUE(present.data(ServiceBlockCatalogModel::CheckedRole).toBool());
    // Neither unticking nor ticking changes a present position, and it does not count as chosen,
    // so it is not handed back as a new one.
    model.setChecked(u"GebüH|10"_qs, false);
    EXPECT_TRUE(present.data(ServiceBlockCatalogModel::CheckedRole).toBool());
    model.setChecked(u"GebüH|10"_qs, true);
    EXPECT_TRUE(model.chosenKeys().isEmpty());
}

TEST_F(Catalog, FiltersBySearchAndTypes) {
    struct Case {
        const char* tag;
        QString query;
        QStringList types;
        QStringList keys;
    };
    // An empty type list means no restriction, whereas naming both types drops Sonstiges|1. In the
    // last case the word matches two GebüH rows, which the type then excludes, so nothing is left.
    const std::vector<Case> cases{
        {"code with a dot", u"9.1"_qs, {}, {u"GebüH|9.1"_qs}},
        {"short name only, any case, trimmed", u"  INJ S.C "_qs, {}, {u"GebüH|9.1"_qs}},
        {"type text", u"goä"_qs, {}, {u"GOÄ|5"_qs, u"GOÄ|269"_qs}},
        {"one type", u""_qs, {u"GOÄ"_qs}, {u"GOÄ|5"_qs, u"GOÄ|269"_qs}},
        {"both chips: exactly these types",
         u""_qs,
         {u"GebüH"_qs, u"GOÄ"_qs},
         {u"GebüH|A1"_qs, u"GebüH|9.1"_qs, u"GebüH|9.2"_qs, u"GebüH|10"_qs, u"GOÄ|5"_qs, u"GOÄ|269"_qs}},
        {"search and type", u"injektion"_qs, {u"GOÄ"_qs}, {}},
    };
    for (const Case& c : cases) {
        // Query and types are both set for each case, because the filter is shared and would
        // otherwise keep the previous case's values.
        filter.setQuery(c.query);
        filter.setTypes(c.types);
        EXPECT_EQ(filter.keys(), c.keys) << c.tag;
        EXPECT_EQ(filter.count(), c.keys.size()) << c.tag;
    }
}

TEST_F(Catalog, TicksOutliveTheFilterAndComeBackInCatalogueOrder) {
    // The spy listens on the filter, so each of the four changes must travel from the model up to
    // the displayed list.
    QSignalSpy changed(&filter, &QAbstractItemModel::dataChanged);
    model.setChecked(u"GOÄ|269"_qs, true);
    model.setChecked(u"GebüH|9.2"_qs, true);
    model.setChecked(u"GOÄ|5"_qs, true);
    model.setChecked(u"GOÄ|5"_qs, false);
    EXPECT_EQ(changed.count(), 4);
    filter.setQuery(u"blut"_qs);
    EXPECT_EQ(filter.keys(), QStringList{u"GebüH|10"_qs});
    // Hidden now, and still chosen; the catalogue's own order, not the display order.
    EXPECT_EQ(model.chosenKeys(), (QStringList{u"GebüH|9.2"_qs, u"GOÄ|269"_qs}));
    EXPECT_EQ(model.chosenCount(), 2);
    // A key that the catalogue does not have is ignored and not counted.
    model.setChecked(u"GebüH|99"_qs, true);
    EXPECT_EQ(model.chosenCount(), 2);
}

TEST(ServiceBlockCatalogModelTest, TheBuiltInCatalogueIsListedWhole) {
    const auto& builtIn = HeilpraktikerCatalogLoader::builtIn();
    ServiceBlockCatalogModel model(builtIn, {});
    ServiceBlockCatalogFilter filter;
    filter.setSourceModel(&model);
    ASSERT_EQ(filter.count(), int(builtIn.size()));
    const QStringList keys = filter.keys();
    // Sorted: no GOÄ before a GebüH, codes ascending within a type.
    for (int i = 1; i < keys.size(); ++i) {
        const QString a = keys[i - 1], b = keys[i];
        // The type is the text before the first bar and the code everything after it.
        const QString ta = a.section(u'|', 0, 0), tb = b.section(u'|', 0, 0);
        ASSERT_LE(catalogTypeRank(ta), catalogTypeRank(tb)) << a.toStdString() << " " << b.toStdString();
        if (ta == tb) ASSERT_LE(compareCatalogCodes(a.section(u'|', 1), b.section(u'|', 1)), 0) << a.toStdString();
    }
}

}  // namespace
}  // namespace halvex
