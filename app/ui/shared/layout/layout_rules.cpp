/*
 * Computes the sizes, choices and colours of the shared layouts. The free functions hold the rules
 * and keep no state between calls. The LayoutRules methods below them translate for QML: negative
 * numbers or a flag become an empty optional, and maps become structs and back.
 */
#include "ui/shared/layout/layout_rules.h"

#include "ui/shared/theme/theme_helpers.h"

#include <QFontMetricsF>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace halvex {

QString initialsOf(const QString& name) {
    // Any run of other characters becomes a blank and so separates parts: "Hans-Peter" counts as
    // two and gives "HP".
    static const QRegularExpression other(u"[^A-Za-z0-9ÄÖÜäöüß ]+"_qs);
    static const QRegularExpression blanks(u"\\s+"_qs);
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) return u"??"_qs;
    QString cleaned = trimmed;
    cleaned.replace(other, u" "_qs);
    const QStringList parts = cleaned.trimmed().split(blanks, Qt::SkipEmptyParts);
    if (parts.size() >= 2) return (parts[0].left(1) + parts[1].left(1)).toUpper();
    // A name made only of signs, such as "--- !!", passes the first empty check and ends here.
    if (parts.isEmpty()) return u"??"_qs;
    const QString& part = parts.front();
    if (part.size() >= 2) return part.left(2).toUpper();
    return (part + part).toUpper();
}

SortChoice nextSortChoice(SortChoice current, int tapped) {
    // With no sorted column the empty index equals no tapped one, so the first tap sorts
    // descending.
    if (current.index == tapped) return {tapped, !current.ascending};
    return {tapped, false};
}

bool nextTableCardFloating(bool floating, std::optional<double> measured, double available, bool hasAction) {
    // Without a measurement or a finite height there is nothing to compare, so the state stays as
    // it is. For 800 available with an action, floating starts at 783.5 and ends below 688;
    // between the two the present state holds.
    if (!measured || !std::isfinite(available)) return floating;
    if (!floating && *measured >= available - 16.5) return true;
    if (floating && *measured < available - 16 - (hasAction ? 96 : 1)) return false;
    return floating;
}

int expandedTileFirstRowCount(int tiles, double width) {
    // Five tiles at a width of 650 give a first row of 3, leaving 2 for the next.
    if (width < 700 && tiles > 4) return (tiles + 1) / 2;
    return tiles;
}

// The check for an empty count comes first because std::clamp must not get an upper bound below
// its lower one.
int clampIndex(int index, int count) { return count <= 0 ? 0 : std::clamp(index, 0, count - 1); }

int bottomBarCompactThreshold(bool action4HasLabel, bool action3HasLabel) {
    // The label of action 3 matters only once action 4 has one.
    if (!action4HasLabel) return 400;
    return action3HasLabel ? 600 : 500;
}

double bottomBarNeededWidth(const BottomBarLabels& labels, const QFont& labelFont) {
    const QFontMetricsF metrics(labelFont);
    // One icon button is counted even without a back button, so a bar without labels needs 44 + 32
    // + 8 = 84.
    const int iconButtons = labels.backButton ? 2 : 1;
    double total = 44.0 * iconButtons + 32 + (labels.leadingView ? 208 : 0);
    int buttons = 0;
    for (const QString& label : labels.actionLabels) {
        total += metrics.horizontalAdvance(label) + 74;
        ++buttons;
    }
    // A primary label that is set but empty still counts as a button, with 74 plus its gap of 8.
    if (labels.primaryLabel) {
        total += metrics.horizontalAdvance(*labels.primaryLabel) + 74;
        ++buttons;
    }
    return total + 8.0 * (iconButtons + buttons);
}

double detailTabsWidth(const QStringList& labels, const QFont& labelFont) {
    const QFontMetricsF metrics(labelFont);
    double total = 0;
    // The minimum applies to the label before the padding is added, so an empty label still makes
    // a tab 56 wide.
    for (const QString& label : labels) total += std::max(24.0, metrics.horizontalAdvance(label)) + 32;
    return total;
}

std::vector<double> columnWidths(const std::vector<ColumnSize>& columns, double available, double spacing) {
    std::vector<double> out(columns.size(), 0);
    // An empty row returns early, as the unsigned size less one would wrap around in the spacing
    // below.
    if (columns.empty()) return out;
    // For 416 available, spacing 8, one column fixed at 100 and two of weights 1 and 2: 416 − 16 −
    // 100 leaves 300, shared by 100 and 200 parts as 100 and 200.
    double free = available - spacing * double(columns.size() - 1);
    long flexTotal = 0;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].width) {
            out[i] = *columns[i].width;
            free -= *columns[i].width;
        } else {
            flexTotal += std::lround(columns[i].weight * 100);
        }
    }
    // Fixed widths are never shrunk; when they take more than the row has, the flexible columns
    // get 0 instead of a negative width.
    free = std::max(0.0, free);
    for (std::size_t i = 0; i < columns.size(); ++i)
        if (!columns[i].width && flexTotal > 0) out[i] = free * double(std::lround(columns[i].weight * 100)) / double(flexTotal);
    return out;
}

double colorLuminance(const QColor& color) {
    // The channels are made linear before they are weighted. The weights add up to 1, so white
    // gives 1 and black 0; alpha plays no part.
    auto channel = [](double c) { return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
    return 0.2126 * channel(color.redF()) + 0.7152 * channel(color.greenF()) + 0.0722 * channel(color.blueF());
}

double contrastRatio(const QColor& a, const QColor& b) {
    const double la = colorLuminance(a), lb = colorLuminance(b);
    // The added 0.05 keeps the divisor above zero for black: against white it gives 1.05 / 0.05 =
    // 21. The order of the two colours does not matter.
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readableTextOn(const QColor& background, const QColor& preferred) {
    if (contrastRatio(background, preferred) >= 4.5) return preferred;
    return ThemeHelpers().onPrimaryContainer();
}

QVariantMap LayoutRules::nextSort(int sortedIndex, bool ascending, int tapped) const {
    SortChoice current{sortedIndex >= 0 ? std::optional<int>(sortedIndex) : std::nullopt, ascending};
    const SortChoice next = nextSortChoice(current, tapped);
    return {{u"index"_qs, next.index.value_or(-1)}, {u"ascending"_qs, next.ascending}};
}

bool LayoutRules::nextFloating(bool floating, double measured, double available, bool hasAction) const {
    // A measured height of 0 is a real measurement; only values below it mean none.
    return nextTableCardFloating(floating, measured >= 0 ? std::optional<double>(measured) : std::nullopt, available,
                                 hasAction);
}

double LayoutRules::bottomBarWidth(bool backButton, bool leadingView, const QStringList& actionLabels,
                                   bool hasPrimary, const QString& primaryLabel, const QFont& font) const {
    return bottomBarNeededWidth(
        {backButton, leadingView, actionLabels, hasPrimary ? std::optional<QString>(primaryLabel) : std::nullopt}, font);
}

QVariantList LayoutRules::flexWidths(const QVariantList& columns, double available, double spacing) const {
    std::vector<ColumnSize> sizes;
    sizes.reserve(std::size_t(columns.size()));
    for (const QVariant& c : columns) {
        const QVariantMap m = c.toMap();
        ColumnSize size;
        if (const QVariant w = m.value(u"width"_qs); w.isValid() && !w.isNull() && w.canConvert<double>())
            size.width = w.toDouble();
        // An avatar gap is 40 wide even when the column names a width, while the icon cells below
        // keep a width of their own.
        if (m.value(u"avatarGap"_qs).toBool()) size.width = 40;
        const bool iconCell = m.value(u"spacer"_qs).toBool() || m.value(u"editAction"_qs).toBool() ||
                              m.value(u"deleteAction"_qs).toBool() || m.value(u"icon"_qs).toInt() > 0;
        if (iconCell && !size.width) size.width = 40;
        // A missing or null weight leaves the default of 1.
        if (const QVariant wt = m.value(u"weight"_qs); wt.isValid() && !wt.isNull()) size.weight = wt.toDouble();
        sizes.push_back(size);
    }
    QVariantList out;
    for (double w : columnWidths(sizes, available, spacing)) out.push_back(w);
    return out;
}

QColor LayoutRules::foregroundOn(const QColor& color) const {
    ThemeHelpers theme;
    // Luminance is not linear in the channel values: a middle grey of 128 has about 0.22 and still
    // takes on-primary.
    return colorLuminance(color) > 0.5 ? theme.onPrimaryContainer() : theme.onPrimary();
}

QColor LayoutRules::borderOn(const QColor& color) const {
    QColor c = foregroundOn(color);
    c.setAlphaF(0.18);
    return c;
}

QColor LayoutRules::barColor(const QColor& color, int alpha, bool darken) const {
    QColor c = color;
    // The darkened colour is built anew and opaque, so the alpha has to be set after it. Channels
    // 100, 200, 50 become 90, 180, 45.
    if (darken) c = QColor::fromRgbF(c.redF() * 0.9, c.greenF() * 0.9, c.blueF() * 0.9);
    c.setAlpha(std::clamp(alpha, 0, 255));
    return c;
}

}  // namespace halvex
