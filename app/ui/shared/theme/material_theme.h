#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>

#include <optional>

namespace halvex {

// A text style: font (family, pixel size, weight) and colour. In QML a value type with the
// properties font and color.
struct TextStyle {
    Q_GADGET
    QML_VALUE_TYPE(textStyle)
    Q_PROPERTY(QFont font MEMBER font)
    Q_PROPERTY(QColor color MEMBER color)
    Q_PROPERTY(int pixelSize READ pixelSize)
public:
    QFont font;
    QColor color;

    int pixelSize() const { return font.pixelSize(); }
    // A copy with only the colour replaced.
    TextStyle withColor(const QColor& c) const { return {font, c}; }
    TextStyle withPixelSize(int px) const;
    friend bool operator==(const TextStyle& a, const TextStyle& b) { return a.font == b.font && a.color == b.color; }
};

// The fifteen text styles of the design system.
struct TextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;
};

// The colour roles of a colour scheme; unset roles fall back as the theme helpers say.
struct ColorScheme {
    QColor primary, onPrimary;
    std::optional<QColor> primaryContainer, onPrimaryContainer;
    QColor secondary, onSecondary;
    std::optional<QColor> onSecondaryContainer;
    std::optional<QColor> tertiary;
    std::optional<QColor> onTertiaryContainer;
    QColor error, onError;
    QColor surface, onSurface;
    std::optional<QColor> outline, outlineVariant;
};

// The looks of the navigation and the pickers.
struct BottomNavigationTheme {
    int height = 72;
    QColor background = Qt::transparent;
    qreal elevation = 0;
    QColor indicator;
    int labelPixelSize = 11;
    QColor icon;
    QColor pressedOverlay;  // no overlay in any other state
};

struct NavigationRailTheme {
    int labelPixelSize = 11;  // selected and unselected
    QColor icon;              // selected and unselected
    bool labelsAlwaysShown = true;
    QColor indicator;
    int minWidth = 90;
};

struct TimePickerTheme {
    QColor background, dialBackground, dialHand, dialText, entryModeIcon;
    QColor hourMinuteFill, hourMinuteText;
    qreal hourMinuteRadius = 16;  // without border
    qreal dayPeriodRadius = 16;
    QColor dayPeriodBorder, dayPeriodText, dayPeriodFill;
    QColor buttonText;
};

struct DatePickerTheme {
    QColor headerText, weekdayText, dayText, yearText;
    QColor selectedDayText, selectedDayBackground;  // unselected days have no background
    QColor todayText, buttonText;
};

struct ThemeData {
    ColorScheme colors;
    TextTheme text;
    QColor canvas;             // page and canvas background
    QColor progressIndicator;  // progress indicators
    BottomNavigationTheme bottomNavigation;
    NavigationRailTheme navigationRail;
    TimePickerTheme timePicker;
    DatePickerTheme datePicker;
};

// The application's text theme: Montserrat for all styles, Roboto for body and label styles,
// Advent Pro for the display styles.
TextTheme createTextTheme();

class MaterialTheme {
public:
    explicit MaterialTheme(TextTheme textTheme) : m_text(std::move(textTheme)) {}
    // The application's one light theme.
    ThemeData light() const;

private:
    TextTheme m_text;
};

// The application theme (built once from createTextTheme).
const ThemeData& appTheme();

}  // namespace halvex
