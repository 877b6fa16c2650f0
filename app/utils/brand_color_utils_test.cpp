/*
 * Checks the parser with accepted and refused texts, and the two luminance thresholds with greys
 * placed just either side of them. greyOfLuminance supplies those greys, so it has to stay the
 * inverse of the conversion used by brandRelativeLuminance. The last test checks the HSL step
 * alone.
 */
#include "utils/brand_color_utils.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace halvex {
namespace {

TEST(BrandColorUtilsTest, HexTextsParseOnlyInTheSixAndEightDigitForms) {
    struct Case {
        std::optional<QString> text;
        std::optional<QRgb> argb;
    };
    const std::vector<Case> cases{
        {u"#088177"_qs, 0xFF088177}, {u"088177"_qs, 0xFF088177}, {u"##088177"_qs, 0xFF088177},
        {u"  #088177 "_qs, 0xFF088177}, {u"80112233"_qs, 0x80112233}, {u"#aBcDeF"_qs, 0xFFABCDEF},
        {u"#FFF"_qs, std::nullopt},   {u"0881777"_qs, std::nullopt}, {u"08817G"_qs, std::nullopt},
        {u"0x1234"_qs, std::nullopt}, {u"+12345"_qs, std::nullopt},  {u"08 177"_qs, std::nullopt},
        {u"   "_qs, std::nullopt},    {std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        const auto color = parseHexColor(c.text);
        // ASSERT ends the test here, as the value check below needs both optionals to agree.
        ASSERT_EQ(color.has_value(), c.argb.has_value()) << c.text.value_or(u"null"_qs).toStdString();
        if (color) EXPECT_EQ(color->rgba(), *c.argb) << c.text->toStdString();
    }
    EXPECT_NEAR(parseHexColor(u"80112233"_qs)->alphaF(), 128.0 / 255, 1e-6);
    EXPECT_EQ(resolveBrandColor(u"#FFF"_qs, Qt::red), QColor(Qt::red));
    EXPECT_EQ(resolveBrandColor(u"#088177"_qs, Qt::red), QColor(0x08, 0x81, 0x77));
}

// A grey of the given luminance: the inverse of the linearisation for equal channels.
QColor greyOfLuminance(double luminance) {
    // The three luminance weights add up to 1, so a grey's luminance is its linearised channel and
    // inverting one channel is enough: 0.4501 gives channels of about 0.70.
    const double c = luminance <= 0.03928 / 12.92 ? luminance * 12.92 : 1.055 * std::pow(luminance, 1 / 2.4) - 0.055;
    // fromRgbF keeps 16 bits a channel. With 8 bits the greys for 0.4499 and 0.4501 would both
    // round to 179 and the threshold could not be told apart.
    return QColor::fromRgbF(c, c, c);
}

TEST(BrandColorUtilsTest, TheTextColourAndTheReadableVariantSwitchAboveTheirThresholds) {
    struct Case {
        QColor color;
        QColor onBrand;
        bool darkened;
    };
    // The thresholds are independent: between 0.28 and 0.45 a colour takes white text and is
    // darkened as well, as at 0.2801 and 0.4499.
    const std::vector<Case> cases{
        {Qt::white, Qt::black, true},
        {Qt::black, Qt::white, false},
        {greyOfLuminance(0.4499), Qt::white, true},
        {greyOfLuminance(0.4501), Qt::black, true},
        {greyOfLuminance(0.2799), Qt::white, false},
        {greyOfLuminance(0.2801), Qt::white, true},
        {QColor(0x08, 0x81, 0x77), Qt::white, false},
        {QColor(0xF5, 0xD0, 0x50), Qt::black, true},
    };
    for (const Case& c : cases) {
        const QString name = c.color.name();
        EXPECT_EQ(resolveOnBrandColor(c.color), c.onBrand) << name.toStdString();
        const QColor readable = readableBrandColor(c.color);
        if (c.darkened) {
            EXPECT_NEAR(readable.toHsl().lightnessF(), 0.34, 0.005) << name.toStdString();
            EXPECT_LT(brandRelativeLuminance(readable), brandRelativeLuminance(c.color)) << name.toStdString();
        } else {
            // Equality is exact because the colour comes back as passed in, with no trip through
            // HSL.
            EXPECT_EQ(readable, c.color) << name.toStdString();
        }
    }
}

TEST(BrandColorUtilsTest, LightnessIsClampedAndKeepsHueSaturationAndAlpha) {
    const QColor brand = QColor::fromRgba(0x80088177);
    // At lightness 1 any hue is white and at 0 black, so only the alpha of 0x80 remains of the
    // brand colour.
    EXPECT_EQ(withBrandLightness(brand, 1.5).rgba(), qRgba(255, 255, 255, 0x80));
    EXPECT_EQ(withBrandLightness(brand, -0.2).rgba(), qRgba(0, 0, 0, 0x80));
    const QColor tint = withBrandLightness(brand, 0.9).toHsl();
    EXPECT_NEAR(tint.lightnessF(), 0.9, 0.005);
    EXPECT_NEAR(tint.hslHueF(), brand.toHsl().hslHueF(), 0.01);
    EXPECT_NEAR(tint.hslSaturationF(), brand.toHsl().hslSaturationF(), 0.01);
}

}  // namespace
}  // namespace halvex
