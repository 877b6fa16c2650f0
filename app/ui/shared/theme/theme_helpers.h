/*
 * Gives views their colours and text styles by role, so that they need not know the theme's
 * numbers. The role and style getters ask theme(), and an optional role that is unset is filled
 * from a related role or a fixed grey. Styles named after a background are copies of a base style
 * in that role's colour. The QML properties are CONSTANT, so bindings do not watch them and the
 * theme must not change while views use it. statusBorderColor and colorForTone read appTheme()
 * directly, whatever theme an object was given.
 */
#pragma once

#include "ui/shared/theme/material_theme.h"
#include "ui/shared/views/main_nav_badge.h"

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>

class QQmlEngine;
class QJSEngine;

namespace halvex {

// The success green that views compare and pass on (the error red is the theme's error colour).
inline const QColor kSuccessGreen = QColor(0xFF318843u);

// The border colour of a status pill: unchanged on a light background; otherwise blended toward
// white, by 0.3 for the theme's opaque error red and by 0.65 for every other colour.
QColor statusBorderColor(const QColor& color, bool onLightBackground = false);
// The fill colour of a dot badge for a tone.
QColor colorForTone(MainNavBadgeTone tone);
// Each channel c becomes c + (255 − c) × t, rounded; alpha kept.
QColor blendTowardWhite(const QColor& color, double t);
// Whether a text laid out in the font within the width needs more than maxLines lines or is
// wider than the width plus 0.5 logical pixels. A width that is not positive never overflows.
bool textOverflows(const QString& text, const QFont& font, qreal width, int maxLines = 1);

// The colour roles and text styles of the application theme, for every view. In QML the singleton
// ThemeHelpers.
class ThemeHelpers : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(QColor primaryColor READ primaryColor CONSTANT)
    Q_PROPERTY(QColor onPrimary READ onPrimary CONSTANT)
    Q_PROPERTY(QColor primaryContainer READ primaryContainer CONSTANT)
    Q_PROPERTY(QColor onPrimaryContainer READ onPrimaryContainer CONSTANT)
    Q_PROPERTY(QColor secondaryColor READ secondaryColor CONSTANT)
    Q_PROPERTY(QColor onSecondary READ onSecondary CONSTANT)
    Q_PROPERTY(QColor onSecondaryContainer READ onSecondaryContainer CONSTANT)
    Q_PROPERTY(QColor tertiary READ tertiary CONSTANT)
    Q_PROPERTY(QColor error READ error CONSTANT)
    Q_PROPERTY(QColor onSurface READ onSurface CONSTANT)
    Q_PROPERTY(QColor outline READ outline CONSTANT)
    Q_PROPERTY(QColor outlineVariant READ outlineVariant CONSTANT)
    Q_PROPERTY(QColor canvasColor READ canvasColor CONSTANT)
    Q_PROPERTY(QColor successColor READ successColor CONSTANT)

    Q_PROPERTY(halvex::TextStyle bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(halvex::TextStyle displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(halvex::TextStyle displayMedium READ displayMedium CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyVerySmall READ bodyVerySmall CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyVerySmallOnPrimaryContainer READ bodyVerySmallOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodySmallOnPrimaryContainer READ bodySmallOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodySmallOnSecondary READ bodySmallOnSecondary CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyMediumOnPrimary READ bodyMediumOnPrimary CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyMediumOnPrimaryContainer READ bodyMediumOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyMediumOnSecondary READ bodyMediumOnSecondary CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyLargeOnPrimary READ bodyLargeOnPrimary CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyLargeOnPrimaryContainer READ bodyLargeOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle bodyLargeOnSecondaryContainer READ bodyLargeOnSecondaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleSmallOnPrimaryContainer READ titleSmallOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleMediumOnPrimaryContainer READ titleMediumOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleLargeOnPrimaryContainer READ titleLargeOnPrimaryContainer CONSTANT)
    Q_PROPERTY(halvex::TextStyle titleLargeOnSecondary READ titleLargeOnSecondary CONSTANT)

    Q_PROPERTY(QString iconFontFamily READ iconFontFamily CONSTANT)
    Q_PROPERTY(QString roundedIconFontFamily READ roundedIconFontFamily CONSTANT)
    Q_PROPERTY(bool fontsLoaded READ fontsLoaded CONSTANT)

public:
    // Lets QML create its singleton without arguments. m_theme stays null, so appTheme() is first
    // asked for when a property is read, not during construction.
    explicit ThemeHelpers(QObject* parent = nullptr) : QObject(parent) {}
    // Keeps only the address of the theme, so the caller's ThemeData must outlive this object; a
    // temporary would leave the pointer dangling.
    explicit ThemeHelpers(const ThemeData& theme, QObject* parent = nullptr) : QObject(parent), m_theme(&theme) {}

    // Decides between the two sources on each call and returns a reference, so no ThemeData is
    // copied. Role and style getters must go through here, or a theme passed in would not reach
    // them.
    const ThemeData& theme() const { return m_theme ? *m_theme : appTheme(); }

    QColor primaryColor() const { return theme().colors.primary; }
    QColor onPrimary() const { return theme().colors.onPrimary; }
    // Falls back to the plain role, as onPrimaryContainer does, so a scheme that sets neither
    // still gets a matching pair: primary under onPrimary. The application theme sets both, white
    // and the dark green 0x055D55.
    QColor primaryContainer() const { return theme().colors.primaryContainer.value_or(primaryColor()); }
    QColor onPrimaryContainer() const { return theme().colors.onPrimaryContainer.value_or(onPrimary()); }
    QColor secondaryColor() const { return theme().colors.secondary; }
    QColor onSecondary() const { return theme().colors.onSecondary; }
    // The application theme sets the grey 0x888888 here, so its onSecondary white is not used for
    // this role.
    QColor onSecondaryContainer() const { return theme().colors.onSecondaryContainer.value_or(onSecondary()); }
    // Without a tertiary colour the secondary one takes its place; the application theme sets
    // 0xFFC75F.
    QColor tertiary() const { return theme().colors.tertiary.value_or(secondaryColor()); }
    QColor error() const { return theme().colors.error; }
    QColor onSurface() const { return theme().colors.onSurface; }
    // Unlike the optional roles above, the two outline roles each fall back to a fixed grey, not
    // to another role of the scheme.
    QColor outline() const;
    QColor outlineVariant() const;
    QColor canvasColor() const { return theme().canvas; }
    // Not part of ThemeData, so the green is the same for any theme passed in. colorForTone
    // returns the same constant for success, so comparing the two colours works.
    QColor successColor() const { return kSuccessGreen; }

    // The styles are returned by value, so a caller can change its copy without touching the
    // theme. In the application theme these base styles are white; on its white primary container
    // use the variants ending in OnPrimaryContainer, or the text cannot be seen.
    TextStyle bodySmall() const { return theme().text.bodySmall; }
    TextStyle bodyMedium() const { return theme().text.bodyMedium; }
    TextStyle bodyLarge() const { return theme().text.bodyLarge; }
    TextStyle titleSmall() const { return theme().text.titleSmall; }
    TextStyle titleMedium() const { return theme().text.titleMedium; }
    TextStyle titleLarge() const { return theme().text.titleLarge; }
    TextStyle displaySmall() const { return theme().text.displaySmall; }
    TextStyle displayMedium() const { return theme().text.displayMedium; }
    // Derived from bodySmall, as TextTheme has no style of this size: with the application theme
    // 12 pixels become 9, while family, weight and colour stay.
    TextStyle bodyVerySmall() const { return bodySmall().withPixelSize(9); }
    // Makes two copies in a row, first for the size and then for the colour, so a change to the
    // font of bodySmall reaches this style too.
    TextStyle bodyVerySmallOnPrimaryContainer() const { return bodyVerySmall().withColor(onPrimaryContainer()); }
    TextStyle bodySmallOnPrimaryContainer() const { return bodySmall().withColor(onPrimaryContainer()); }
    TextStyle bodySmallOnSecondary() const { return bodySmall().withColor(onSecondary()); }
    // onPrimary is white in the application theme, so there this equals bodyMedium; with another
    // scheme the two can differ.
    TextStyle bodyMediumOnPrimary() const { return bodyMedium().withColor(onPrimary()); }
    TextStyle bodyMediumOnPrimaryContainer() const { return bodyMedium().withColor(onPrimaryContainer()); }
    TextStyle bodyMediumOnSecondary() const { return bodyMedium().withColor(onSecondary()); }
    TextStyle bodyLargeOnPrimary() const { return bodyLarge().withColor(onPrimary()); }
    TextStyle bodyLargeOnPrimaryContainer() const { return bodyLarge().withColor(onPrimaryContainer()); }
    // With the application theme this is Roboto at 16 pixels in the grey 0x888888.
    TextStyle bodyLargeOnSecondaryContainer() const { return bodyLarge().withColor(onSecondaryContainer()); }
    TextStyle titleSmallOnPrimaryContainer() const { return titleSmall().withColor(onPrimaryContainer()); }
    TextStyle titleMediumOnPrimaryContainer() const { return titleMedium().withColor(onPrimaryContainer()); }
    TextStyle titleLargeOnPrimaryContainer() const { return titleLarge().withColor(onPrimaryContainer()); }
    TextStyle titleLargeOnSecondary() const { return titleLarge().withColor(onSecondary()); }

    // A character from glyph() shows as an icon only in a font that contains it, so a text item
    // needs an icon family set along with the glyph.
    QString iconFontFamily() const { return u"Material Symbols Outlined"_qs; }
    QString roundedIconFontFamily() const { return u"Material Symbols Rounded"_qs; }
    bool fontsLoaded() const;

    // The style's font at another weight (−1 keeps it) and slant, in the family's registered name.
    Q_INVOKABLE QFont styledFont(const halvex::TextStyle& style, int weight = -1, bool italic = false) const;
    // A bundled font family at a weight and pixel size.
    Q_INVOKABLE QFont font(const QString& family, int weight, int pixelSize) const;
    // Replaces the alpha the colour had instead of multiplying with it; 0 is transparent and 1
    // opaque.
    Q_INVOKABLE QColor withAlpha(const QColor& color, qreal alpha) const;
    Q_INVOKABLE QColor statusBorderColor(const QColor& color, bool onLightBackground = false) const {
        // The halvex:: prefix reaches the free function; the plain name would find this method
        // again and recurse.
        return halvex::statusBorderColor(color, onLightBackground);
    }
    // QML hands the tone over as a number, which is cast to the enum; a number other than that of
    // success gives the error colour.
    Q_INVOKABLE QColor colorForTone(int tone) const { return halvex::colorForTone(MainNavBadgeTone(tone)); }
    Q_INVOKABLE bool textOverflows(const QString& text, const QFont& font, qreal width, int maxLines = 1) const {
        // The default of one line repeats that of the free function. Keep the two equal, or QML
        // and C++ would judge the same text differently.
        return halvex::textOverflows(text, font, width, maxLines);
    }
    // The glyph of an icon code point of the icon font.
    Q_INVOKABLE QString glyph(int codePoint) const;

private:
    // Not owned; null stands for appTheme().
    const ThemeData* m_theme = nullptr;
};

}  // namespace halvex
