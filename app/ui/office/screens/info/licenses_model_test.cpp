/*
 * Checks the licence list at three levels: grouping of hand-made entries, the notices built in as
 * a resource, and the model that QML uses. The grouped list belongs to the process, not to a
 * model, so each test that creates a LicensesModel first calls resetForTests() to choose what the
 * next load reads. The test with the damaged file resets once more at its end, or its empty list
 * would stay for later tests. load() only schedules the work, which is why processEvents() stands
 * between it and the checks of the result.
 */
#include "ui/office/screens/info/licenses_model.h"

#include "test_support/test_util.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace halvex {
namespace {

QStringList names(const std::vector<LicensePackage>& packages) {
    QStringList out;
    for (const auto& p : packages) out << p.name;
    return out;
}

TEST(LicensesTest, PackagesAreGroupedAndSortedWithoutRegardToCase) {
    const std::vector<LicenseRegistryEntry> entries{
        {{u"zlib"_qs, u"Qt Core"_qs}, {{u"first"_qs, -1}, {u"a"_qs, 0}}},
        {{u"openssl"_qs}, {{u"apache"_qs, 0}}},
        {{u"Qt Core"_qs}, {{u"second"_qs, 0}}},
        {{u"Orbit"_qs}, {{u"x"_qs, 2}}},
    };
    const auto grouped = groupLicenses(entries);
    // Five names with Qt Core twice give four rows. A case-sensitive sort would put openssl behind
    // Qt Core, since capitals come before small letters in code order.
    EXPECT_EQ(names(grouped), (QStringList{u"openssl"_qs, u"Orbit"_qs, u"Qt Core"_qs, u"zlib"_qs}));
    // A package named by several entries has one row holding every entry, in registry order.
    const auto& qt = grouped[2];
    ASSERT_EQ(qt.licenses.size(), 2u);
    EXPECT_EQ(qt.licenses[0].front(), (LicenseParagraph{u"first"_qs, -1}));
    EXPECT_EQ(qt.licenses[1].front().text, u"second"_qs);
}

TEST(LicensesTest, TheProgramsNoticesNameTheLibrariesItContains) {
    const auto entries = readLicenseRegistry();
    ASSERT_TRUE(entries);
    const auto grouped = groupLicenses(*entries);
    const QStringList all = names(grouped);
    for (const char* lib : {"Qt Core", "Qt Quick", "QCoro", "nlohmann/json", "OpenSSL", "SQLite3 Multiple Ciphers",
                            "QtKeychain", "libqrencode", "Material Symbols", "Roboto", "Montserrat"})
        EXPECT_TRUE(all.contains(QString::fromUtf8(lib))) << lib;
    // Equal neighbours are allowed, as two names may differ in case alone.
    for (qsizetype i = 1; i < all.size(); ++i) EXPECT_LE(QString::compare(all[i - 1], all[i], Qt::CaseInsensitive), 0);
    for (const auto& p : grouped) {
        ASSERT_FALSE(p.licenses.empty()) << p.name.toStdString();
        EXPECT_FALSE(p.licenses.front().empty()) << p.name.toStdString();
    }
}

TEST(LicensesTest, AMissingOrDamagedRegistryReadsAsNone) {
    QTemporaryDir dir;
    EXPECT_FALSE(readLicenseRegistry(dir.filePath(u"missing.json"_qs)));
    const QString damaged = dir.filePath(u"damaged.json"_qs);
    QFile f(damaged);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The text breaks off inside the array, so parsing itself fails.
    f.write("{\"packages\": [");
    f.close();
    EXPECT_FALSE(readLicenseRegistry(damaged));

    // The list then shows its empty text: loaded, no rows.
    LicensesModel::resetForTests(damaged);
    LicensesModel model;
    model.load();
    EXPECT_TRUE(model.loading());
    QCoreApplication::processEvents();
    EXPECT_TRUE(model.loaded());
    EXPECT_TRUE(model.packages().isEmpty());
    LicensesModel::resetForTests();
}

TEST(LicensesTest, TheGroupedListIsKeptForLaterVisits) {
    LicensesModel::resetForTests();
    {
        LicensesModel first;
        first.load();
        QCoreApplication::processEvents();
        ASSERT_TRUE(first.loaded());
    }
    LicensesModel second;
    // No load() was called on this model: only the kept list can make it loaded.
    EXPECT_TRUE(second.loaded()) << "no second progress circle";
    EXPECT_FALSE(second.packages().isEmpty());
    EXPECT_EQ(second.licensesOf(u"Qt Core"_qs).size(), 2) << "LGPL and the GPL it builds on";
    EXPECT_TRUE(second.licensesOf(u"unknown"_qs).isEmpty());
}

}  // namespace
}  // namespace halvex
