#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QFont>
#include <QObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

class QQmlEngine;
class QJSEngine;

namespace halvex {

// The initials of a name for an avatar circle: the first letters of its first two parts, or the first
// two letters of a single part (a single letter twice); "??" when nothing is left.
QString initialsOf(const QString& name);

// The sort choice of a table header: the sorted column (none at first) and its direction.
struct SortChoice {
    std::optional<int> index;
    bool ascending = false;
    friend bool operator==(const SortChoice&, const SortChoice&) = default;
};
// A tap on the sortable title at `tapped`: the sorted column flips its direction, another column
// becomes the sorted one, descending first.
SortChoice nextSortChoice(SortChoice current, int tapped);

// Whether the table card floats its action after a layout: it starts floating when the measured
// height reaches the available height less 16.5, and stops only below the available height less 16
// less 96 (with an action) or 1 (without), so that it does not flip back when the action leaves the flow.
bool nextTableCardFloating(bool floating, std::optional<double> measured, double available, bool hasAction);

// How many tiles the first row of an equal-tile row holds: half (rounded up) when the width is below
// 700 and there are more than 4 tiles, else all of them.
int expandedTileFirstRowCount(int tiles, double width);

// An index clamped to 0 … count − 1 (0 when there is nothing to choose).
int clampIndex(int index, int count);

// The width below which the bottom bar of a detail page shows icon buttons.
int bottomBarCompactThreshold(bool action4HasLabel, bool action3HasLabel);

// The labels of a bottom bar, for the overflow test.
struct BottomBarLabels {
    bool backButton = false;
    bool leadingView = false;
    QStringList actionLabels;  // the further actions that have a label
    std::optional<QString> primaryLabel;  // set when there is a primary action
};
// The width the labelled buttons of a bottom bar need, with labels set in the font.
double bottomBarNeededWidth(const BottomBarLabels& labels, const QFont& labelFont);

// The width of the tabs of a detail page, with labels set in the font: per tab its label's width
// (at least 24) plus 32.
double detailTabsWidth(const QStringList& labels, const QFont& labelFont);

// The widths of a row of columns across the width, spacing between neighbours: a column with a fixed
// width takes it, the others share the rest by their flex (weight × 100, rounded).
struct ColumnSize {
    std::optional<double> width;
    double weight = 1;
};
std::vector<double> columnWidths(const std::vector<ColumnSize>& columns, double available, double spacing);

// The relative luminance of a colour (0 … 1) as the design rules use it.
double colorLuminance(const QColor& color);
// The contrast ratio of two opaque colours (1 … 21).
double contrastRatio(const QColor& a, const QColor& b);
// Text on `background`: `preferred` when it keeps a contrast of at least 4.5 : 1, else the theme's
// dark text colour (on-primary-container).
QColor readableTextOn(const QColor& background, const QColor& preferred);

// The layout rules for QML (singleton LayoutRules).
class LayoutRules : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE QString initials(const QString& name) const { return initialsOf(name); }
    // Index −1 for none; the answer is {index, ascending}.
    Q_INVOKABLE QVariantMap nextSort(int sortedIndex, bool ascending, int tapped) const;
    // measured < 0 for none.
    Q_INVOKABLE bool nextFloating(bool floating, double measured, double available, bool hasAction) const;
    Q_INVOKABLE int tileFirstRowCount(int tiles, double width) const { return expandedTileFirstRowCount(tiles, width); }
    Q_INVOKABLE int clamp(int index, int count) const { return clampIndex(index, count); }
    Q_INVOKABLE int compactThreshold(bool action4HasLabel, bool action3HasLabel) const {
        return bottomBarCompactThreshold(action4HasLabel, action3HasLabel);
    }
    Q_INVOKABLE double bottomBarWidth(bool backButton, bool leadingView, const QStringList& actionLabels,
                                      bool hasPrimary, const QString& primaryLabel, const QFont& font) const;
    Q_INVOKABLE double tabsWidth(const QStringList& labels, const QFont& font) const {
        return detailTabsWidth(labels, font);
    }
    // Per column {width, weight (1 when none)}: its width in the row; avatar gaps, spacers and
    // icon-button cells without a width are 40 wide.
    Q_INVOKABLE QVariantList flexWidths(const QVariantList& columns, double available, double spacing) const;
    // The insets of the list under a table header: {left 0, top 66, right 0, bottom + the screen's
    // bottom inset}.
    Q_INVOKABLE QVariantMap tableListPadding(double bottom = 8, double bottomInset = 0) const {
        return {{u"left"_qs, 0.0}, {u"top"_qs, 66.0}, {u"right"_qs, 0.0}, {u"bottom"_qs, bottom + bottomInset}};
    }
    Q_INVOKABLE double luminance(const QColor& color) const { return colorLuminance(color); }
    // The foreground on a colour: on-primary-container when it is light, else on-primary.
    Q_INVOKABLE QColor foregroundOn(const QColor& color) const;
    Q_INVOKABLE QColor readableOn(const QColor& background, const QColor& preferred) const {
        return readableTextOn(background, preferred);
    }
    // That foreground at alpha 0.18, the thin border colour on a surface of the colour.
    Q_INVOKABLE QColor borderOn(const QColor& color) const;
    // The colour with its alpha replaced (0 … 255); darken mixes it 10 % toward black first.
    Q_INVOKABLE QColor barColor(const QColor& color, int alpha, bool darken) const;
};

}  // namespace halvex
