#pragma once

#include <QColor>
#include <QString>

#include <optional>

namespace halvex {

// The practice's brand colour as stored: "#RRGGBB", "RRGGBB" or "AARRGGBB" (every "#" ignored); none for
// any other text, also for a blank one.
std::optional<QColor> parseHexColor(const std::optional<QString>& text);
// The parsed colour, or the fallback when the text gives none.
QColor resolveBrandColor(const std::optional<QString>& text, const QColor& fallback);
// The WCAG 2.0 relative luminance (alpha ignored).
double brandRelativeLuminance(const QColor& color);
// Text and icons on a brand-coloured background: black above a luminance of 0.45, white otherwise.
QColor resolveOnBrandColor(const QColor& color);
// A brand colour that stays readable on white: above a luminance of 0.28 its HSL lightness becomes 0.34.
QColor readableBrandColor(const QColor& color);
// The colour with its HSL lightness set to `lightness`, clamped to 0…1 (hue, saturation and alpha kept).
QColor withBrandLightness(const QColor& color, double lightness);

}  // namespace halvex
