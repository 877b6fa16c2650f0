/*
 * Supplies the font faces of PDF texts, registering each bundled file when its face is first asked
 * for and keeping the family name in one table for all of them. Later calls only read that table,
 * and registerPdfFonts calls every bundled face once to move the registration to a chosen moment.
 */
#include "data/services/pdf/pdf_fonts.h"

#include "core/debug_log.h"

#include <QFontDatabase>
#include <QHash>

namespace halvex::pdf {

namespace {

// Registers the bundled file once; the face, or Helvetica when the file is missing or unreadable.
FontFace bundled(const char* file, int weight, bool italic) {
    // Maps file name to family name. An empty family marks a file that failed, so it is neither
    // tried nor logged again and its face stays Helvetica.
    static QHash<QString, QString> families;
    const QString name = QString::fromLatin1(file);
    auto it = families.find(name);
    if (it == families.end()) {
        const int id = QFontDatabase::addApplicationFont(u":/assets/fonts/pdf/"_qs + name);
        // A failed registration gives a negative id, for which no families are asked.
        const QStringList found = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (found.isEmpty()) debugLog(u"⚠️ PDF-Schrift nicht geladen, Helvetica statt "_qs + name);
        it = families.insert(name, found.isEmpty() ? QString() : found.front());
    }
    if (it->isEmpty()) return helvetica();
    return FontFace{*it, weight, italic};
}

}  // namespace

FontFace helvetica() { return FontFace{u"Helvetica"_qs, QFont::Normal, false}; }

FontFace robotoRegular() { return bundled("Roboto-Regular.ttf", QFont::Normal, false); }
FontFace robotoBold() { return bundled("Roboto-Bold.ttf", QFont::Bold, false); }
FontFace robotoItalic() { return bundled("Roboto-Italic.ttf", QFont::Normal, true); }
FontFace montserratRegular() { return bundled("Montserrat-Regular.ttf", QFont::Normal, false); }
FontFace newsreaderMedium() { return bundled("Newsreader-Medium.ttf", QFont::Medium, false); }
FontFace notoSansRegular() { return bundled("NotoSans-Regular.ttf", QFont::Normal, false); }
FontFace notoSansBold() { return bundled("NotoSans-Bold.ttf", QFont::Bold, false); }

void registerPdfFonts() {
    for (FontFace (*face)() : {robotoRegular, robotoBold, robotoItalic, montserratRegular, newsreaderMedium,
                               notoSansRegular, notoSansBold})
        face();
}

}  // namespace halvex::pdf
