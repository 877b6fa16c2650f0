/*
 * Computes the derived colours, fonts and overflow checks that views need beyond plain theme
 * lookups. The free functions serve C++ callers directly, and some of them also back ThemeHelpers
 * methods of the same name. Font requests that need a new font end in appFont.
 */
#include "ui/shared/theme/theme_helpers.h"

#include "ui/shared/theme/app_fonts.h"

#include <QtQml/qqmlengine.h>
#include <QFontMetricsF>
#include <QTextLayout>

#include <cmath>

namespace halvex {

// For the error red (195, 74, 54) and t = 0.3 this gives (213, 128, 114). t must stay within 0 to
// 1, or channels can leave the range 0 to 255.
QColor blendTowardWhite(const QColor& color, double t) {
    auto ch = [t](int c) { return int(std::lround(c + (255 - c) * t)); };
    return QColor(ch(color.red()), ch(color.green()), ch(color.blue()), color.alpha());
}

QColor statusBorderColor(const QColor& color, bool onLightBackground) {
    if (onLightBackground) return color;
    const bool errorRed = color.rgba() == appTheme().colors.error.rgba();
    return blendTowardWhite(color, errorRed ? 0.3 : 0.65);
}

QColor colorForTone(MainNavBadgeTone tone) {
    return tone == MainNavBadgeTone::success ? kSuccessGreen : appTheme().colors.error;
}

bool textOverflows(const QString& text, const QFont& font, qreal width, int maxLines) {
    // Written as !(width > 0) so that NaN is caught too; with an infinite width even a text with
    // line breaks counts as fitting.
    if (text.isEmpty() || !(width > 0) || std::isinf(width)) return false;
    const qreal limit = width + 0.5;
    if (maxLines <= 1) {
        if (text.contains(u'\n')) return true;
        return QFontMetricsF(font).horizontalAdvance(text) > limit;
    }
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(limit);
        // One line beyond the limit settles the answer, so a long text is not laid out to its end.
        if (++lines > maxLines) break;
    }
    layout.endLayout();
    return lines > maxLines;
}

QColor ThemeHelpers::outline() const { return theme().colors.outline.value_or(QColor(0xFF79747Eu)); }

QColor ThemeHelpers::outlineVariant() const { return theme().colors.outlineVariant.value_or(QColor(0xFFCAC4D0u)); }

bool ThemeHelpers::fontsLoaded() const { return appFontsLoaded(); }

QFont ThemeHelpers::styledFont(const TextStyle& style, int weight, bool italic) const {
    const QFont& f = style.font;
    const int w = weight < 0 ? f.weight() : weight;
    if (w == f.weight() && italic == f.italic()) return f;
    // Find the bundled family the style's font stands for (its registered name may carry a weight).
    QString family = f.family();
    // A family that no bundled font lists goes to appFont unchanged.
    for (const auto& loaded : loadAppFonts())
        if (loaded.families.contains(family)) {
            family = loaded.font.family;
            break;
        }
    return appFont(family, w, f.pixelSize(), italic);
}

QFont ThemeHelpers::font(const QString& family, int weight, int pixelSize) const {
    return appFont(family, weight, pixelSize);
}

QColor ThemeHelpers::withAlpha(const QColor& color, qreal alpha) const {
    QColor c = color;
    c.setAlphaF(float(alpha));
    return c;
}

QString ThemeHelpers::glyph(int codePoint) const {
    const char32_t cp = char32_t(codePoint);
    // A code point above 0xFFFF becomes two QChars, so the result can have length 2.
    return QString::fromUcs4(&cp, 1);
}

}  // namespace halvex
