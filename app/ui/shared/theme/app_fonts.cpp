/*
 * Lists the embedded font files, registers them with Qt and builds fonts from what was registered.
 * The table feeds loadAppFonts, whose stored result serves both appFontsLoaded and appFont, so the
 * first call to either does the loading. appFont then picks the closest registered weight of a
 * family.
 */
#include "ui/shared/theme/app_fonts.h"

#include "core/debug_log.h"

#include <QFontDatabase>
#include <QResource>

#include <cstdlib>

namespace halvex {

const std::vector<BundledFont>& bundledFonts() {
    static const std::vector<BundledFont> fonts = [] {
        std::vector<BundledFont> v;
        // Weight 600 becomes ":/fonts/montserrat-latin-600-normal.woff".
        for (int w : {400, 500, 600, 700})
            v.push_back({QString(kMontserrat), w, false, u":/fonts/montserrat-latin-%1-normal.woff"_qs.arg(w)});
        for (int w : {400, 500, 700})
            v.push_back({QString(kAdventPro), w, false, u":/fonts/advent-pro-latin-%1-normal.woff"_qs.arg(w)});
        v.push_back({QString(kRoboto), 400, false, u":/fonts/Roboto-Regular.ttf"_qs});
        v.push_back({QString(kRoboto), 400, true, u":/fonts/Roboto-Italic.ttf"_qs});
        v.push_back({QString(kRoboto), 500, false, u":/fonts/Roboto-Medium.ttf"_qs});
        v.push_back({QString(kRoboto), 700, false, u":/fonts/Roboto-Bold.ttf"_qs});
        v.push_back({QString(kIconFontFamily), 400, false, u":/fonts/material-symbols-outlined.ttf"_qs});
        v.push_back({QString(kRoundedIconFontFamily), 400, false, u":/fonts/material-symbols-rounded.ttf"_qs});
        return v;
    }();
    return fonts;
}

const std::vector<LoadedFont>& loadAppFonts() {
    static const std::vector<LoadedFont> loaded = [] {
        std::vector<LoadedFont> v;
        for (const auto& f : bundledFonts()) {
            // An uncompressed resource is handed over where it lies, without a copy.
            const QResource resource(f.resource);
            // Raw bytes can be used just when they are uncompressed; otherwise Qt opens the
            // resource by its path and unpacks it.
            const int id = resource.isValid() && resource.compressionAlgorithm() == QResource::NoCompression
                               ? QFontDatabase::addApplicationFontFromData(QByteArray::fromRawData(
                                     reinterpret_cast<const char*>(resource.data()), qsizetype(resource.size())))
                               : QFontDatabase::addApplicationFont(f.resource);
            const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
            if (id < 0) debugLog(u"❌ Schrift konnte nicht geladen werden: "_qs + f.resource);
            // A failed file is kept too, with id −1, which is how appFontsLoaded notices it.
            v.push_back({f, id, families});
        }
        return v;
    }();
    return loaded;
}

bool appFontsLoaded() {
    for (const auto& f : loadAppFonts())
        if (f.id < 0) return false;
    return true;
}

namespace {

// The order in which weights stand in for a missing one (as CSS matches font weights): above 500
// heavier first, below 400 lighter first, 400 tries 500 first and 500 tries 400 first.
int weightDistance(int wanted, int have) {
    if (have == wanted) return 0;
    const int d = std::abs(have - wanted);
    // The 10000 puts the less wanted direction behind the other: for 600, a 700 scores 100 and a
    // 500 scores 10100.
    if (wanted > 500) return have > wanted ? d : 10000 + d;
    if (wanted < 400) return have < wanted ? d : 10000 + d;
    // For 400, a 500 scores 1, a 300 scores 5100 and a 700 scores 10300.
    const int partner = wanted == 400 ? 500 : 400;
    if (have == partner) return 1;
    if (have < wanted) return 5000 + d;
    return 10000 + d;
}

}  // namespace

QFont appFont(const QString& family, int weight, qreal pixelSize, bool italic) {
    const LoadedFont* best = nullptr;
    for (const auto& f : loadAppFonts()) {
        // Italic must match exactly, so Roboto italic at 700 ends up with the one italic file,
        // weight 400.
        if (f.id < 0 || f.font.family != family || f.font.italic != italic) continue;
        if (!best || weightDistance(weight, f.font.weight) < weightDistance(weight, best->font.weight)) best = &f;
    }
    QString name = family;
    // Needed when the file declares just a name of its own; without any match, the asked family
    // and weight go to Qt unchanged.
    if (best && !best->families.contains(family) && !best->families.isEmpty()) name = best->families.first();
    QFont font(name);
    // QFont takes whole pixels, so 13.5 becomes 14.
    font.setPixelSize(qRound(pixelSize));
    // Asks for the weight of the chosen file: Advent Pro at 600 has no file and becomes 700.
    font.setWeight(QFont::Weight(best ? best->font.weight : weight));
    font.setItalic(italic);
    return font;
}

}  // namespace halvex
