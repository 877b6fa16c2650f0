/*
 * Builds the application's look as plain data. createTextTheme turns the table of sizes and
 * weights into white text styles, MaterialTheme::light copies them and adds the colour scheme and
 * the widget colours, and appTheme keeps the one result for the whole run. Callers of appTheme
 * share that object by const reference.
 */
#include "ui/shared/theme/material_theme.h"

#include "ui/shared/theme/app_fonts.h"

namespace halvex {

// Works on a copy, so the theme style it is called on keeps its size; family, weight and colour
// carry over.
TextStyle TextStyle::withPixelSize(int px) const {
    TextStyle s = *this;
    s.font.setPixelSize(px);
    return s;
}

namespace {

struct StyleSpec {
    int pixelSize;
    int weight;
};

// Sizes and weights of the design system's type scale.
constexpr StyleSpec kDisplayLarge{57, 400}, kDisplayMedium{45, 400}, kDisplaySmall{36, 400};
constexpr StyleSpec kHeadlineLarge{32, 400}, kHeadlineMedium{28, 400}, kHeadlineSmall{24, 400};
constexpr StyleSpec kTitleLarge{22, 400}, kTitleMedium{16, 500}, kTitleSmall{14, 500};
constexpr StyleSpec kBodyLarge{16, 400}, kBodyMedium{14, 400}, kBodySmall{12, 400};
constexpr StyleSpec kLabelLarge{14, 500}, kLabelMedium{12, 500}, kLabelSmall{11, 500};

TextStyle style(const QString& family, StyleSpec spec) {
    return {appFont(family, spec.weight, spec.pixelSize), QColor(Qt::white)};
}

}  // namespace

TextTheme createTextTheme() {
    const QString montserrat(kMontserrat), roboto(kRoboto), advent(kAdventPro);
    // Designated initialisers must follow the declaration order of TextTheme, so a style moved
    // there has to move here too.
    TextTheme t{
        .displayLarge = style(advent, kDisplayLarge),
        .displayMedium = style(advent, kDisplayMedium),
        .displaySmall = style(advent, kDisplaySmall),
        .headlineLarge = style(montserrat, kHeadlineLarge),
        .headlineMedium = style(montserrat, kHeadlineMedium),
        .headlineSmall = style(montserrat, kHeadlineSmall),
        .titleLarge = style(montserrat, kTitleLarge),
        .titleMedium = style(montserrat, kTitleMedium),
        .titleSmall = style(montserrat, kTitleSmall),
        .bodyLarge = style(roboto, kBodyLarge),
        .bodyMedium = style(roboto, kBodyMedium),
        .bodySmall = style(roboto, kBodySmall),
        .labelLarge = style(roboto, kLabelLarge),
        .labelMedium = style(roboto, kLabelMedium),
        .labelSmall = style(roboto, kLabelSmall),
    };
    return t;
}

// Sets body and display styles to white, whatever colour they were passed in with; headline, title
// and label styles keep theirs. The changes go to the copy in d, so m_text stays as it was.
ThemeData MaterialTheme::light() const {
    ThemeData d;
    d.text = m_text;
    // Body and display texts white.
    for (TextStyle* s : {&d.text.bodyLarge, &d.text.bodyMedium, &d.text.bodySmall, &d.text.displayLarge,
                         &d.text.displayMedium, &d.text.displaySmall})
        s->color = QColor(Qt::white);
    // This QColor constructor ignores the top byte and makes the colour opaque, so a translucent
    // colour cannot be written this way.
    const QColor white(0xFFFFFFFFu);
    // outline is left unset, which makes ThemeHelpers::outline return its own fixed grey.
    d.colors = ColorScheme{
        .primary = QColor(0xFF06675Fu),
        .onPrimary = white,
        .primaryContainer = white,
        .onPrimaryContainer = QColor(0xFF055D55u),
        .secondary = QColor(0xFF088177u),
        .onSecondary = white,
        .onSecondaryContainer = QColor(0xFF888888u),
        .tertiary = QColor(0xFFFFC75Fu),
        .onTertiaryContainer = QColor(0xFFDDDDDDu),
        .error = QColor(0xFFC34A36u),
        .onError = white,
        .surface = QColor(0xFF06675Fu),
        .onSurface = white,
        .outline = std::nullopt,
        .outlineVariant = QColor(0xFFDDDDDDu),
    };
    const QColor primary(0xFF06675Fu), secondary(0xFF088177u);
    d.canvas = secondary;
    d.progressIndicator = white;
    d.bottomNavigation.indicator = secondary;
    d.bottomNavigation.icon = white;
    // The RGB of secondary with alpha 100 of 255, about 39 percent.
    d.bottomNavigation.pressedOverlay = QColor::fromRgb(0x08, 0x81, 0x77, 100);
    d.navigationRail.icon = white;
    d.navigationRail.indicator = secondary;
    d.timePicker = TimePickerTheme{
        .background = primary,
        .dialBackground = secondary,
        .dialHand = primary,
        .dialText = white,
        .entryModeIcon = white,
        .hourMinuteFill = secondary,
        .hourMinuteText = white,
        .dayPeriodBorder = white,
        .dayPeriodText = white,
        .dayPeriodFill = Qt::transparent,
        .buttonText = white,
    };
    d.datePicker = DatePickerTheme{
        .headerText = white,
        .weekdayText = white,
        .dayText = white,
        .yearText = white,
        .selectedDayText = primary,
        .selectedDayBackground = white,
        .todayText = white,
        .buttonText = white,
    };
    return d;
}

// The static is built on the first call, and C++ guarantees that this happens once even with
// several threads. The reference stays valid until static objects are destroyed at exit, so
// callers may keep it.
const ThemeData& appTheme() {
    static const ThemeData theme = MaterialTheme(createTextTheme()).light();
    return theme;
}

}  // namespace halvex
