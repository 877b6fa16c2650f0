/*
 * Turns a stored colour text into a QColor and derives contrasting variants of it. The contrast
 * choices compare the weighted luminance of linearised sRGB channels, not HSL lightness; only the
 * darkening itself works in HSL.
 */
#include "utils/brand_color_utils.h"

#include <algorithm>
#include <cmath>

namespace halvex {

namespace {

double linearize(double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }

bool isHexDigit(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

}  // namespace

std::optional<QColor> parseHexColor(const std::optional<QString>& text) {
    if (!text) return std::nullopt;
    QString digits = text->trimmed();
    digits.remove(u'#');
    if (digits.size() == 6) digits.prepend(u"FF"_qs);
    // The digit check comes before the conversion because toUInt in base 16 also accepts a "0x"
    // prefix or a sign: "0x123456" has eight characters and would pass as a colour.
    if (digits.size() != 8 || !std::all_of(digits.begin(), digits.end(), isHexDigit)) return std::nullopt;
    return QColor::fromRgba(digits.toUInt(nullptr, 16));
}

QColor resolveBrandColor(const std::optional<QString>& text, const QColor& fallback) {
    return parseHexColor(text).value_or(fallback);
}

double brandRelativeLuminance(const QColor& color) {
    const QColor rgb = color.toRgb();
    return 0.2126 * linearize(rgb.redF()) + 0.7152 * linearize(rgb.greenF()) + 0.0722 * linearize(rgb.blueF());
}

QColor resolveOnBrandColor(const QColor& color) {
    return brandRelativeLuminance(color) > 0.45 ? QColor(0, 0, 0) : QColor(255, 255, 255);
}

QColor readableBrandColor(const QColor& color) {
    return brandRelativeLuminance(color) > 0.28 ? withBrandLightness(color, 0.34) : color;
}

QColor withBrandLightness(const QColor& color, double lightness) {
    const QColor hsl = color.toHsl();
    // A grey reports hue -1, which fromHslF accepts, so greys stay grey.
    return QColor::fromHslF(hsl.hslHueF(), hsl.hslSaturationF(), std::clamp(lightness, 0.0, 1.0), hsl.alphaF())
        .toRgb();
}

}  // namespace halvex
