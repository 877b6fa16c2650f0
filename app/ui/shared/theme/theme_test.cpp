/*
 * Checks the look that screens share: bundled fonts, colour roles and text styles, the tint of
 * status borders, the detection of cut text, and the background pictures chosen by gender. Many
 * cases are rows of a local table, each pairing inputs with the expected result, run through one
 * loop. ThemeHelpers is read once as it comes by default and once over a changed copy of the
 * theme, which shows both the set colours and their fallbacks.
 */
#include "ui/shared/theme/app_fonts.h"
#include "ui/shared/theme/material_theme.h"
#include "ui/shared/theme/screen_shape.h"
#include "ui/shared/theme/theme_helpers.h"

#include <QFile>
#include <QFontInfo>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace halvex;

TEST(AppFonts, EveryBundledFontLoadsWithItsFamily) {
    const auto& loaded = loadAppFonts();
    // A fatal check: with a font missing from the result, the per-font checks below would pass
    // over the gap.
    ASSERT_EQ(loaded.size(), bundledFonts().size());
    for (const auto& f : loaded) {
        EXPECT_NE(f.id, -1) << f.font.resource.toStdString();
        // Fatal as well, because first() on an empty list is invalid. The id check above may fail
        // and go on.
        ASSERT_FALSE(f.families.isEmpty()) << f.font.resource.toStdString();
        EXPECT_TRUE(f.families.first().startsWith(f.font.family)) << f.families.first().toStdString();
    }
    EXPECT_TRUE(appFontsLoaded());
    for (const QString& family : {kMontserrat, kRoboto, kAdventPro, kIconFontFamily, kRoundedIconFontFamily}) {
        const QFont font = appFont(family, 400, 16);
        // QFontInfo reports the font that Qt really matched, so a silent substitution by a system
        // font shows up here; QFont::family() would just repeat the request.
        EXPECT_TRUE(QFontInfo(font).family().startsWith(family)) << family.toStdString();
    }
    // Weights whose files name themselves as families of their own resolve to those names.
    for (int weight : {400, 500, 600, 700}) {
        const QFontInfo info(appFont(kMontserrat, weight, 16));
        EXPECT_TRUE(info.family().startsWith(kMontserrat));
        EXPECT_EQ(info.weight(), weight) << weight;
    }
    // Missing weights: heavier first above 500, 400 and 500 stand in for each other.
    struct Case {
        int wanted;
        int got;
    };
    // Here the weight is read from the QFont itself, so this tests the choice appFont() makes and
    // not Qt's matching. 600 moves up to 700, 800 comes down to 700, and 300 moves up to 400.
    for (const auto& c : std::vector<Case>{{600, 700}, {800, 700}, {300, 400}, {400, 400}, {500, 500}})
        EXPECT_EQ(appFont(kRoboto, c.wanted, 14).weight(), c.got) << c.wanted;
    EXPECT_EQ(appFont(kAdventPro, 600, 14).weight(), 700);
    // A weight between the usual steps also resolves: 450 comes down to 400, while 600 above goes
    // up to 700.
    EXPECT_EQ(appFont(kAdventPro, 450, 14).weight(), 400);
}

TEST(MaterialTheme, ColourRolesAndTextStyles) {
    const ThemeHelpers t;
    struct Case {
        QColor actual;
        QRgb expected;
    };
    // The expected values are 0xAARRGGBB, so the leading FF also requires each colour to be
    // opaque.
    const std::vector<Case> colours = {
        {t.primaryColor(), 0xFF06675F},
        {t.onPrimary(), 0xFFFFFFFF},
        {t.primaryContainer(), 0xFFFFFFFF},
        {t.onPrimaryContainer(), 0xFF055D55},
        {t.secondaryColor(), 0xFF088177},
        {t.onSecondary(), 0xFFFFFFFF},
        {t.onSecondaryContainer(), 0xFF888888},
        {t.tertiary(), 0xFFFFC75F},
        {t.error(), 0xFFC34A36},
        {t.onSurface(), 0xFFFFFFFF},
        {t.outlineVariant(), 0xFFDDDDDD},
        {t.canvasColor(), 0xFF088177},
    };
    // Comparing rgba() sets plain 8-bit channels against each other; QColor's own comparison also
    // looks at the colour spec.
    for (const auto& c : colours) EXPECT_EQ(c.actual.rgba(), c.expected) << std::hex << c.expected;

    struct Style {
        TextStyle style;
        QString family;
        int pixelSize;
        QRgb colour;
    };
    const std::vector<Style> styles = {
        {t.displayMedium(), kAdventPro, 45, 0xFFFFFFFF},
        {t.titleLarge(), kMontserrat, 22, 0xFFFFFFFF},
        {t.titleMedium(), kMontserrat, 16, 0xFFFFFFFF},
        {t.titleSmall(), kMontserrat, 14, 0xFFFFFFFF},
        {t.bodyLarge(), kRoboto, 16, 0xFFFFFFFF},
        {t.bodyMedium(), kRoboto, 14, 0xFFFFFFFF},
        {t.bodySmall(), kRoboto, 12, 0xFFFFFFFF},
        {t.bodyVerySmall(), kRoboto, 9, 0xFFFFFFFF},
        {t.bodyVerySmallOnPrimaryContainer(), kRoboto, 9, 0xFF055D55},
        {t.bodyMediumOnPrimaryContainer(), kRoboto, 14, 0xFF055D55},
        {t.bodyLargeOnSecondaryContainer(), kRoboto, 16, 0xFF888888},
        {t.titleLargeOnPrimaryContainer(), kMontserrat, 22, 0xFF055D55},
    };
    for (const auto& s : styles) {
        // startsWith, because the matched family may carry a weight suffix, as with the fonts that
        // name themselves as families of their own.
        EXPECT_TRUE(QFontInfo(s.style.font).family().startsWith(s.family)) << s.family.toStdString();
        EXPECT_EQ(s.style.pixelSize(), s.pixelSize);
        EXPECT_EQ(s.style.color.rgba(), s.colour);
    }
    const ThemeData& d = appTheme();
    EXPECT_EQ(d.bottomNavigation.height, 72);
    EXPECT_EQ(d.bottomNavigation.background.alpha(), 0);
    // The secondary colour's red, green and blue with alpha 100 of 255, about 39 % opaque. The
    // last number is decimal, unlike the others.
    EXPECT_EQ(d.bottomNavigation.pressedOverlay, QColor(0x08, 0x81, 0x77, 100));
    EXPECT_EQ(d.navigationRail.minWidth, 90);
    EXPECT_EQ(d.timePicker.dialHand.rgba(), 0xFF06675Fu);
    EXPECT_EQ(d.datePicker.selectedDayText.rgba(), 0xFF06675Fu);
    EXPECT_EQ(d.progressIndicator.rgba(), 0xFFFFFFFFu);

    // A style in a colour changes nothing but the colour.
    EXPECT_EQ(t.bodyMediumOnPrimaryContainer().font, t.bodyMedium().font);
}

TEST(ThemeHelpers, FallbacksOfUnsetRoles) {
    // A copy, so the resets below leave the theme used by the other tests as it is.
    ThemeData bare = appTheme();
    bare.colors.primaryContainer.reset();
    bare.colors.onPrimaryContainer.reset();
    bare.colors.onSecondaryContainer.reset();
    bare.colors.tertiary.reset();
    const ThemeHelpers t(bare);
    // Each unset role is compared with another role of the same helper, so these lines hold
    // whatever the theme's actual colours are.
    EXPECT_EQ(t.primaryContainer(), t.primaryColor());
    EXPECT_EQ(t.onPrimaryContainer(), t.onPrimary());
    EXPECT_EQ(t.onSecondaryContainer(), t.onSecondary());
    EXPECT_EQ(t.tertiary(), t.secondaryColor());
}

TEST(ThemeHelpers, StatusBorderBlendAndToneColours) {
    struct Case {
        QColor colour;
        bool onLight;
        QColor expected;
    };
    // On a light ground the colour comes back unchanged. In the last row 195 + 60 × 0.65 = 234, 74
    // + 181 × 0.65 = 191.65 → 192 and 54 + 201 × 0.65 = 184.65 → 185, with the alpha kept.
    // Channels must be rounded to 8 bits, since QColor compares them at 16.
    const std::vector<Case> cases = {
        // Error red 30 % toward white, c + (255 − c) × 0.3: 195 → 213, 74 → 128, 54 → 114.
        {QColor(0xFFC34A36u), false, QColor(213, 128, 114)},
        // Green 65 % toward white: 49 → 183, 136 → 213, 67 → 189.
        {QColor(0xFF318843u), false, QColor(183, 213, 189)},
        {QColor(0xFFC34A36u), true, QColor(0xFFC34A36u)},
        {QColor(0xFF318843u), true, QColor(0xFF318843u)},
        // The red with another alpha is not the theme's error colour: 65 %.
        {QColor(0xC3, 0x4A, 0x36, 0x80), false, QColor(234, 192, 185, 0x80)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(statusBorderColor(c.colour, c.onLight), c.expected) << c.colour.name().toStdString();

    EXPECT_EQ(colorForTone(MainNavBadgeTone::success).rgba(), 0xFF318843u);
    EXPECT_EQ(colorForTone(MainNavBadgeTone::error).rgba(), 0xFFC34A36u);
    // Warning shares the error red; it has no colour of its own.
    EXPECT_EQ(colorForTone(MainNavBadgeTone::warning).rgba(), 0xFFC34A36u);
}

TEST(ThemeHelpers, TextOverflowsOnlyWhenCut) {
    const QFont font = appFont(kRoboto, 400, 14);
    const QString text = u"Krankengymnastik am Gerät"_qs;
    // The widths below are derived from this measured one-line width, so the cases don't depend on
    // the pixel size of the glyphs.
    const qreal natural = QFontMetricsF(font).horizontalAdvance(text);
    struct Case {
        QString text;
        qreal width;
        int maxLines;
        bool overflows;
    };
    // Being 0.4 px short is tolerated, 1 px is not. With two lines, 0.6 of the width gives 1.2
    // times the room needed, while a quarter gives just half. A width of 0 or less counts as not
    // cut, and the line break overflows a single line however wide it is.
    const std::vector<Case> cases = {
        {text, natural + 10, 1, false},
        {text, natural, 1, false},
        {text, natural - 0.4, 1, false},
        {text, natural - 1, 1, true},
        {text, natural / 2, 1, true},
        {text, natural * 0.6, 2, false},
        {text, natural / 4, 2, true},
        {u""_qs, 10, 1, false},
        {text, 0, 1, false},
        {text, -5, 1, false},
        {u"Zeile 1\nZeile 2"_qs, 500, 1, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(textOverflows(c.text, font, c.width, c.maxLines), c.overflows) << c.width << " " << c.maxLines;
}

TEST(ScreenShape, WidthsOrientationAndHeaderPictures) {
    const QSizeF screen(1024, 768);
    // Both comparisons are strict: at exactly 1024 the screen is neither smaller nor bigger.
    EXPECT_FALSE(isScreenWidthSmaller(screen, 1024));
    EXPECT_FALSE(isScreenWidthBigger(screen, 1024));
    EXPECT_TRUE(isScreenWidthSmaller(screen, 1025));
    EXPECT_TRUE(isScreenWidthBigger(screen, 1023));
    EXPECT_FALSE(isPortrait(screen));
    EXPECT_TRUE(isPortrait(QSizeF(768, 1024)));
    EXPECT_FALSE(isTablet(QSizeF(1024, 768)));  // a desktop system is never a tablet

    struct Case {
        std::optional<QString> gender;
        QString word;
    };
    // Blanks around the word and its case are ignored. A missing, empty or unlisted value such as
    // "divers" gets the male picture, so there is a picture for every input here.
    const std::vector<Case> cases = {
        {u"  Weiblich "_qs, u"female"_qs}, {u"female"_qs, u"female"_qs},
        {u"FRAU"_qs, u"female"_qs},        {u""_qs, u"male"_qs},
        {std::nullopt, u"male"_qs},        {u"divers"_qs, u"male"_qs},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(patientBackgroundImage(c.gender), u"assets/images/background/patient_"_qs + c.word + u".webp"_qs);
        EXPECT_EQ(therapistBackgroundImage(c.gender), u"assets/images/background/therapist_"_qs + c.word + u".webp"_qs);
        // The path alone could be right while the picture is not in the resources; this looks it
        // up there.
        EXPECT_TRUE(QFile::exists(u":/"_qs + patientBackgroundImage(c.gender)));
        EXPECT_TRUE(QFile::exists(u":/"_qs + therapistBackgroundImage(c.gender)));
    }
    // Two by two values cover the four pairs, with the empty string standing for the male
    // fallback.
    for (const char* t : {"weiblich", ""})
        for (const char* p : {"weiblich", ""})
            EXPECT_TRUE(QFile::exists(u":/"_qs + appointmentBackgroundImage(QString::fromLatin1(p), QString::fromLatin1(t))))
                << t << " " << p;
    // The file name takes the arguments in reverse: männlich, weiblich gives female_male. The next
    // check has no second value, which falls back to male and comes first.
    EXPECT_EQ(appointmentBackgroundImage(u"männlich"_qs, u"weiblich"_qs),
              u"assets/images/background/appointment_female_male.webp"_qs);
    EXPECT_EQ(appointmentBackgroundImage(u"Frau"_qs, std::nullopt),
              u"assets/images/background/appointment_male_female.webp"_qs);
}

