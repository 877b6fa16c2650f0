#pragma once

#include <QFont>
#include <QString>

#include <vector>

namespace halvex {

inline const QString kMontserrat = QStringLiteral("Montserrat");
inline const QString kRoboto = QStringLiteral("Roboto");
inline const QString kAdventPro = QStringLiteral("Advent Pro");
inline const QString kIconFontFamily = QStringLiteral("Material Symbols Outlined");
inline const QString kRoundedIconFontFamily = QStringLiteral("Material Symbols Rounded");

// One font file embedded under :/fonts, with the family and weight it stands for.
struct BundledFont {
    QString family;
    int weight = 400;
    bool italic = false;
    QString resource;
};

const std::vector<BundledFont>& bundledFonts();

// The result of registering one bundled file: its id (−1 when it did not load) and the family
// names the file itself declares.
struct LoadedFont {
    BundledFont font;
    int id = -1;
    QStringList families;
};

// Registers every bundled font with the application font database, once per process (needs a
// QGuiApplication); later calls return the first result. Logs each file that fails.
const std::vector<LoadedFont>& loadAppFonts();
bool appFontsLoaded();

// A font of a bundled family at a weight and pixel size. Some files name their weights as families
// of their own ("Montserrat SemiBold"); this picks the registered name of the nearest bundled weight.
QFont appFont(const QString& family, int weight, qreal pixelSize, bool italic = false);

}  // namespace halvex
