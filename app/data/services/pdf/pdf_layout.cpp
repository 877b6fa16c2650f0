/*
 * Lays out trees of nodes on pages and paints them into a PDF, with points as the unit. A node is
 * measured at a maximum width and then painted into a box; texts, columns and tables can also be
 * split at a height, which lets content flow over pages. Document repeats the layout, a few times
 * at most, until the page count given to the builders matches the pages produced, and render
 * paints that result. Measuring and painting have to agree, so nodes derive both from the same
 * helpers and texts are measured on a device with the writer's resolution.
 */
#include "data/services/pdf/pdf_layout.h"

#include <QBuffer>
#include <QPainter>
#include <QPainterPath>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <numeric>

namespace halvex::pdf {

namespace {

// Slack for rounding in sums of sizes: a child exactly as high as the free space still fits, and a
// text painted at its own measured width does not wrap its last word.
constexpr qreal kEpsilon = 0.01;

// Horizontal offset of a child of width w inside a box of width outer.
qreal alignX(Qt::Alignment align, qreal outer, qreal w) {
    // Without a horizontal flag the child sits at the left. A child wider than the box gets a
    // negative offset here: 120 in a box of 100, aligned right, starts at -20.
    if (align & Qt::AlignRight) return outer - w;
    if (align & Qt::AlignHCenter) return (outer - w) / 2;
    return 0;
}
qreal alignY(Qt::Alignment align, qreal outer, qreal h) {
    if (align & Qt::AlignBottom) return outer - h;
    if (align & Qt::AlignVCenter) return (outer - h) / 2;
    return 0;
}
// Stretch falls into the default, since a stretched child fills the extent and needs no offset.
qreal crossOffset(CrossAlign a, qreal outer, qreal inner) {
    switch (a) {
    case CrossAlign::Center: return (outer - inner) / 2;
    case CrossAlign::End: return outer - inner;
    default: return 0;
    }
}

// FontPropertiesAll writes every property of the font into the format, so a run takes none from
// the layout's font, which belongs to the first span.
QTextCharFormat charFormat(const TextStyle& style) {
    QTextCharFormat f;
    f.setFont(style.font(), QTextCharFormat::FontPropertiesAll);
    f.setForeground(style.color);
    return f;
}

// A text in one or several styles, held as one string. Both parts of a split keep the whole string
// and differ only in the range of line numbers they show, so the line breaks stay as they were
// while both are laid out at the width of the split.
class TextNode final : public Node {
public:
    TextNode(std::vector<Span> spans, Qt::Alignment align, std::optional<int> maxLines)
        : m_align(align), m_maxLines(maxLines) {
        // The base style is read from the first span, so an empty list gets one empty span.
        if (spans.empty()) spans.push_back({});
        m_base = spans.front().style;
        m_font = m_base.font();
        // One style is the layout's font and the painter's pen; runs of several styles are formats.
        for (const Span& s : spans) {
            // Upper-casing comes before the format range is recorded because it can lengthen the
            // text (ß becomes SS), and start and length have to count the characters shown.
            QString shown = s.style.shown(s.text);
            // QTextLayout breaks a line at the line separator, not at a plain newline.
            shown.replace(u'\n', QChar::LineSeparator);
            if (spans.size() > 1) m_formats.push_back({int(m_text.size()), int(shown.size()), charFormat(s.style)});
            m_text += shown;
        }
    }

    // The width is that of the longest line, capped at maxWidth, so a short text in a row takes no
    // more room than it needs.
    QSizeF measureAt(qreal maxWidth) const override {
        const Lines& lines = layOut(maxWidth);
        return {std::min(maxWidth, lines.naturalWidth), lines.height()};
    }

    void paint(QPainter& painter, const QRectF& box) const override {
        // The box is often exactly the natural width measured before; without the slack a rounding
        // difference could add a line that nobody reserved height for.
        const qreal width = box.width() + kEpsilon;
        const Lines& lines = layOut(width);
        painter.setPen(m_base.color);
        // Tops count from the first line of the whole text. In the tail of a split the first line
        // shown may lie at 120, and subtracting that puts it at the top of the box.
        const qreal top = lines.tops.empty() ? 0 : lines.tops.front();
        for (std::size_t i = 0; i < lines.indices.size(); ++i) {
            // A line draws itself at the given point plus its own position in the layout; the lines
            // are laid out flush left and aligned here, within the width painted.
            const QTextLine line = lines.layout->lineAt(lines.indices[i]);
            const qreal free = width - line.naturalTextWidth();
            const qreal dx = justified()                   ? 0
                             : (m_align & Qt::AlignHCenter) ? free / 2
                             : (m_align & Qt::AlignRight)   ? free
                                                            : 0;
            // The clamp keeps a line that is wider than the box from starting left of it.
            line.draw(&painter, QPointF(box.left() + std::max<qreal>(0, dx), box.top() - top));
        }
    }

    std::optional<Split> split(qreal width, qreal height) const override {
        const Lines& lines = layOut(width);
        if (lines.indices.size() < 2) return std::nullopt;
        const qreal top = lines.tops.front();
        std::size_t fit = 0;
        while (fit < lines.indices.size() && lines.tops[fit] + lines.heights[fit] - top <= height + kEpsilon) ++fit;
        if (fit == 0 || fit == lines.indices.size()) return std::nullopt;
        // The copies keep the other end of this node's range, so a part can be split again. Cached
        // lines belong to the old range and have to go.
        auto head = std::make_shared<TextNode>(*this);
        head->m_to = lines.indices[fit];
        head->m_laidOut.clear();
        auto tail = std::make_shared<TextNode>(*this);
        tail->m_from = lines.indices[fit];
        tail->m_laidOut.clear();
        return Split{head, tail};
    }

private:
    // The result for one width. The layout holds the lines of the whole text, while indices, tops
    // and heights list those in the node's range, entry by entry.
    struct Lines {
        std::shared_ptr<QTextLayout> layout;
        std::vector<int> indices;  // the lines of this node
        std::vector<qreal> tops;
        std::vector<qreal> heights;
        qreal naturalWidth = 0;
        qreal widestLine = 0;  // of all lines laid out, also those of the other parts of a split
        int count = 0;          // of all lines laid out
        bool complete = false;  // the whole text is laid out (no line limit cut it)
        // Measured from the first line shown, so lines before the range do not count: tops of 28
        // and 42 with heights of 14 give 42 + 14 - 28 = 28.
        qreal height() const { return tops.empty() ? 0 : tops.back() + heights.back() - tops.front(); }
    };

    // Measuring, splitting and painting ask for the same few widths again and again (every pass of
    // the page layout measures the whole tree): the lines of the last widths are kept, and lines that
    // break the same way at another width serve it too. A node is laid out on one thread at a time.
    const Lines& layOut(qreal width) const {
        // The returned reference is good until the next call, since adding a width can move or
        // drop entries. Callers fetch the lines once and do not ask for another width while using
        // them.
        for (const auto& [w, lines] : m_laidOut)
            if (w == width) return lines;
        if (!justified())
            for (const auto& [w, lines] : m_laidOut)
                if (breakTheSame(w, lines, width)) return lines;
        // At most four widths are kept; the one added first goes first, however recently it was
        // used.
        if (m_laidOut.size() >= 4) m_laidOut.erase(m_laidOut.begin());
        m_laidOut.emplace_back(width, layOutAnew(width));
        return m_laidOut.back().second;
    }

    // Lines laid out at a larger width in which every line fits into the other one break the same way
    // there (each line still fits, and what followed it fitted the larger width neither); the whole
    // text on one line stays one line at any width it fits into. Justified lines depend on the exact
    // width.
    static bool breakTheSame(qreal laidOutWidth, const Lines& lines, qreal width) {
        // Lines broken at 200 whose widest is 150 also serve 160, but not 140. A complete single
        // line of 80 laid out at 100 serves 300 as well.
        return lines.widestLine <= width && (laidOutWidth >= width || (lines.complete && lines.count == 1));
    }

    bool justified() const { return m_align & Qt::AlignJustify; }

    // Starts at the first line of the text even for the part of a split, because the range is
    // given in line numbers. Lines outside it only advance y and index.
    Lines layOutAnew(qreal width) const {
        Lines out;
        auto layout = std::make_shared<QTextLayout>(m_text, m_font, measureDevice());
        QTextOption option;
        // Breaks between words, and inside a word only when it does not fit a line by itself;
        // otherwise a long word would run out of the box.
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        // Other alignments are laid out flush left and shifted in paint, which is what lets lines
        // of one width serve another.
        option.setAlignment(justified() ? m_align : Qt::Alignment(Qt::AlignLeft));
        option.setUseDesignMetrics(true);
        layout->setTextOption(option);
        layout->setFormats(QList<QTextLayout::FormatRange>(m_formats.begin(), m_formats.end()));
        layout->beginLayout();
        qreal y = 0;
        int index = 0;
        while (true) {
            // The limit counts from the first line of the text. Once it is reached complete stays
            // false, since it is not known whether more text would follow.
            if (m_maxLines && index >= *m_maxLines) break;
            QTextLine line = layout->createLine();
            if (!line.isValid()) {
                out.complete = true;
                break;
            }
            line.setLineWidth(std::max<qreal>(0, width));
            line.setPosition(QPointF(0, y));
            // Spacing scales the whole line, so the extra room lies below it, also below the last:
            // a 12 pt line at 1.5 takes 18.
            const qreal h = line.height() * m_base.lineSpacing;
            out.widestLine = std::max(out.widestLine, line.naturalTextWidth());
            ++out.count;
            if (index >= m_from && (m_to < 0 || index < m_to)) {
                out.indices.push_back(index);
                out.tops.push_back(y);
                out.heights.push_back(h);
                out.naturalWidth = std::max(out.naturalWidth, line.naturalTextWidth());
            }
            y += h;
            ++index;
        }
        layout->endLayout();
        out.layout = std::move(layout);
        return out;
    }

    QString m_text;
    std::vector<QTextLayout::FormatRange> m_formats;
    TextStyle m_base;
    QFont m_font;
    Qt::Alignment m_align;
    std::optional<int> m_maxLines;
    // The lines shown run from m_from up to but not including m_to; an m_to of -1 means to the end
    // of the text.
    int m_from = 0;
    int m_to = -1;
    mutable std::vector<std::pair<qreal, Lines>> m_laidOut;
};

// Children side by side. Measuring and painting both call geometry, so a row painted at another
// width than it was measured at distributes its children anew and may need another height.
class RowNode final : public Node {
public:
    RowNode(std::vector<NodePtr> children, qreal spacing, CrossAlign cross)
        : m_children(std::move(children)), m_spacing(spacing), m_cross(cross) {}

    QSizeF measureAt(qreal maxWidth) const override {
        const Geometry g = geometry(maxWidth);
        return {g.width, g.height};
    }

    void paint(QPainter& painter, const QRectF& box) const override {
        const Geometry g = geometry(box.width());
        qreal x = box.left();
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const qreal h = m_cross == CrossAlign::Stretch ? g.height : g.sizes[i].height();
            m_children[i]->paint(painter, QRectF(x, box.top() + crossOffset(m_cross, g.height, h), g.widths[i], h));
            x += g.widths[i] + m_spacing;
        }
    }

private:
    struct Geometry {
        std::vector<qreal> widths;
        std::vector<QSizeF> sizes;
        qreal width = 0;
        qreal height = 0;
    };

    // Fixed children are measured first, each offered what those before it left, and flexible ones
    // share the rest. At a width of 300 with spacing 10, a fixed child of 90 and flexes of 1 and
    // 2, used is 20 + 90 = 110, and the remaining 190 become 63.3 and 126.7.
    Geometry geometry(qreal maxWidth) const {
        Geometry g;
        const std::size_t n = m_children.size();
        g.widths.assign(n, 0);
        g.sizes.assign(n, QSizeF());
        const qreal spacing = n > 1 ? m_spacing * qreal(n - 1) : 0;
        qreal used = spacing;
        int flexTotal = 0;
        for (std::size_t i = 0; i < n; ++i) {
            if (m_children[i]->flex() > 0) {
                flexTotal += m_children[i]->flex();
                continue;
            }
            g.sizes[i] = m_children[i]->measure(std::max<qreal>(0, maxWidth - used));
            g.widths[i] = g.sizes[i].width();
            used += g.widths[i];
        }
        const qreal free = std::max<qreal>(0, maxWidth - used);
        for (std::size_t i = 0; i < n; ++i) {
            if (m_children[i]->flex() <= 0) continue;
            // Reached only for children with a flex above 0, which are part of flexTotal, so the
            // divisor is positive.
            g.widths[i] = free * m_children[i]->flex() / flexTotal;
            g.sizes[i] = m_children[i]->measure(g.widths[i]);
        }
        // One flexible child makes the row claim the full width. Fixed children that need more
        // than maxWidth make it wider than offered.
        g.width = flexTotal > 0 ? std::max(maxWidth, used) : used;
        for (const QSizeF& s : g.sizes) g.height = std::max(g.height, s.height());
        return g;
    }

    std::vector<NodePtr> m_children;
    qreal m_spacing;
    CrossAlign m_cross;
};

// Children one below the other, each measured at the full width. It can be split, also inside the
// child that crosses the break.
class ColumnNode final : public Node {
public:
    ColumnNode(std::vector<NodePtr> children, qreal spacing, CrossAlign cross)
        : m_children(std::move(children)), m_spacing(spacing), m_cross(cross) {}

    QSizeF measureAt(qreal maxWidth) const override {
        qreal w = 0;
        qreal h = 0;
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const QSizeF s = m_children[i]->measure(maxWidth);
            w = std::max(w, s.width());
            // Spacing goes between children only, but also beside a child of height 0.
            h += s.height() + (i > 0 ? m_spacing : 0);
        }
        return {m_cross == CrossAlign::Stretch ? maxWidth : w, h};
    }

    void paint(QPainter& painter, const QRectF& box) const override {
        qreal y = box.top();
        for (const NodePtr& child : m_children) {
            const QSizeF s = child->measure(box.width());
            // Stretch hands on the full width, which a right-aligned or centred text needs: at its
            // own natural width it has no room to move.
            const qreal w = m_cross == CrossAlign::Stretch ? box.width() : s.width();
            child->paint(painter, QRectF(box.left() + crossOffset(m_cross, box.width(), w), y, w, s.height()));
            y += s.height() + m_spacing;
        }
    }

    // Finds the first child that does not fit and divides it, or else moves it whole to the tail.
    // With three children of 40, spacing 10 and a height of 100, the first two end at 40 and 90;
    // the third would start at 100 and goes to the tail.
    std::optional<Split> split(qreal width, qreal height) const override {
        qreal y = 0;
        for (std::size_t i = 0; i < m_children.size(); ++i) {
            const qreal h = m_children[i]->measure(width).height();
            if (y + h <= height + kEpsilon) {
                y += h + m_spacing;
                continue;
            }
            std::vector<NodePtr> head(m_children.begin(), m_children.begin() + qsizetype(i));
            std::vector<NodePtr> tail;
            if (auto inner = m_children[i]->split(width, height - y)) {
                head.push_back(inner->head);
                tail.push_back(inner->tail);
            } else {
                tail.push_back(m_children[i]);
            }
            // An empty head would leave a tail equal to the whole column, and the page loop would
            // gain nothing from the split.
            if (head.empty()) return std::nullopt;
            tail.insert(tail.end(), m_children.begin() + qsizetype(i) + 1, m_children.end());
            return Split{column(std::move(head), m_spacing, m_cross), column(std::move(tail), m_spacing, m_cross)};
        }
        return std::nullopt;
    }

private:
    std::vector<NodePtr> m_children;
    qreal m_spacing;
    CrossAlign m_cross;
};

// Claims all the width it is offered. The row reads its flex; in a column it just fills the width,
// and its height is still that of its child.
class ExpandedNode final : public Node {
public:
    // Raised to at least 1, because the row treats a flex of 0 as a fixed child, and this node
    // would then take all the width left.
    ExpandedNode(NodePtr child, int flex) : m_child(std::move(child)), m_flex(std::max(1, flex)) {}
    QSizeF measureAt(qreal maxWidth) const override {
        return {maxWidth, m_child ? m_child->measure(maxWidth).height() : 0};
    }
    void paint(QPainter& painter, const QRectF& box) const override {
        if (m_child) m_child->paint(painter, box);
    }
    int flex() const override { return m_flex; }

private:
    NodePtr m_child;
    int m_flex;
};

// Blank room. Its width shrinks to what is offered, its height does not.
class SpaceNode final : public Node {
public:
    SpaceNode(qreal w, qreal h) : m_size(w, h) {}
    QSizeF measureAt(qreal maxWidth) const override { return {std::min(maxWidth, m_size.width()), m_size.height()}; }
    void paint(QPainter&, const QRectF&) const override {}

private:
    QSizeF m_size;
};

// A frame with fill, border and padding around an optional child. Fixed sizes take precedence over
// both the child's needs and the box handed to paint.
class BoxNode final : public Node {
public:
    BoxNode(NodePtr child, BoxStyle style) : m_child(std::move(child)), m_style(std::move(style)) {}

    QSizeF measureAt(qreal maxWidth) const override {
        const QMarginsF& p = m_style.padding;
        // The padding comes off before the child is measured: a fixed width of 170 with 16 on
        // either side leaves it 138.
        const qreal outer = m_style.width ? *m_style.width : maxWidth;
        const QSizeF cs = m_child ? m_child->measure(std::max<qreal>(0, outer - p.left() - p.right())) : QSizeF();
        // A fixed width wins over expand, and expand over the width of the child.
        const qreal w = m_style.width ? *m_style.width
                        : m_style.expand ? maxWidth
                                         : cs.width() + p.left() + p.right();
        const qreal h = m_style.height ? *m_style.height : cs.height() + p.top() + p.bottom();
        return {w, h};
    }

    void paint(QPainter& painter, const QRectF& box) const override {
        const QRectF rect(box.topLeft(), QSizeF(m_style.width ? *m_style.width : box.width(),
                                                m_style.height ? *m_style.height : box.height()));
        const bool clips = m_child && m_style.clip;
        // Only the clip has to be undone. Pen and brush stay as set here, so a node that draws
        // later has to set its own.
        if (clips) painter.save();
        if (m_style.fill.alpha() > 0 || (m_style.borderWidth > 0 && m_style.border.alpha() > 0)) {
            const bool stroke = m_style.borderWidth > 0 && m_style.border.alpha() > 0;
            painter.setPen(stroke ? QPen(m_style.border, m_style.borderWidth) : QPen(Qt::NoPen));
            painter.setBrush(m_style.fill.alpha() > 0 ? QBrush(m_style.fill) : QBrush(Qt::NoBrush));
            // The painter centres a stroke on its path. Moving the path in by half the width, 1 pt
            // for a border of 2, keeps the border inside the box.
            const qreal inset = stroke ? m_style.borderWidth / 2 : 0;
            const QRectF shape = rect.adjusted(inset, inset, -inset, -inset);
            if (m_style.radius > 0)
                painter.drawRoundedRect(shape, m_style.radius, m_style.radius);
            else
                painter.drawRect(shape);
        }
        if (m_child) {
            // Intersecting leaves the clip of an outer box or of the page in force.
            if (m_style.clip) painter.setClipRect(rect, Qt::IntersectClip);
            const QRectF inner = rect.marginsRemoved(m_style.padding);
            const QSizeF cs = m_child->measure(std::max<qreal>(0, inner.width()));
            // With a horizontal flag the child gets its own width and is shifted; without one it
            // gets the full inner width and can align its content itself.
            const bool horizontal = m_style.align & Qt::AlignHorizontal_Mask;
            const qreal w = horizontal ? cs.width() : inner.width();
            m_child->paint(painter, QRectF(inner.left() + alignX(m_style.align, inner.width(), w),
                                           inner.top() + alignY(m_style.align, inner.height(), cs.height()), w,
                                           cs.height()));
        }
        if (clips) painter.restore();
    }

private:
    NodePtr m_child;
    BoxStyle m_style;
};

// A picture in an area of fixed size, whatever width is offered. A null picture still takes up its
// area but draws nothing.
class ImageNode final : public Node {
public:
    ImageNode(QImage picture, qreal w, qreal h, Qt::Alignment align)
        : m_picture(std::move(picture)), m_size(w, h), m_align(align) {}
    QSizeF measureAt(qreal) const override { return m_size; }
    void paint(QPainter& painter, const QRectF& box) const override {
        if (m_picture.isNull() || m_picture.width() <= 0 || m_picture.height() <= 0) return;
        // The smaller of both ratios decides: 340 × 120 in 170 × 84 gives 0.5 and 0.7, so the
        // picture becomes 170 × 60 and the alignment distributes the 24 pt left over.
        const QSizeF fitted = QSizeF(m_picture.size()).scaled(m_size, Qt::KeepAspectRatio);
        const QRectF target(box.left() + alignX(m_align, m_size.width(), fitted.width()),
                            box.top() + alignY(m_align, m_size.height(), fitted.height()), fitted.width(),
                            fitted.height());
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(target, m_picture);
        painter.restore();
    }

private:
    QImage m_picture;
    QSizeF m_size;
    Qt::Alignment m_align;
};

// Reserves an area for a drawing callback, over the full width when none is given. Without a
// callback the area stays blank.
class CustomNode final : public Node {
public:
    CustomNode(std::optional<qreal> w, qreal h, std::function<void(QPainter&, const QRectF&)> fn)
        : m_width(w), m_height(h), m_paint(std::move(fn)) {}
    QSizeF measureAt(qreal maxWidth) const override { return {m_width ? *m_width : maxWidth, m_height}; }
    void paint(QPainter& painter, const QRectF& box) const override {
        if (!m_paint) return;
        // The callback may change any state of the painter, so all of it is put back afterwards.
        painter.save();
        // Nodes set the pen and brush they draw with and leave them (a pen written again and again
        // costs every text run its graphics state in the page); custom drawing starts from the defaults.
        painter.setPen(QPen());
        painter.setBrush(Qt::NoBrush);
        m_paint(painter, QRectF(box.topLeft(), QSizeF(m_width ? *m_width : box.width(), m_height)));
        painter.restore();
    }

private:
    std::optional<qreal> m_width;
    qreal m_height;
    std::function<void(QPainter&, const QRectF&)> m_paint;
};

// Children at fixed offsets in an area of fixed size, painted in list order, so later ones lie on
// top. The size does not follow the children, and they are not clipped to it.
class StackNode final : public Node {
public:
    StackNode(QSizeF size, std::vector<Placed> children) : m_size(size), m_children(std::move(children)) {}
    QSizeF measureAt(qreal) const override { return m_size; }
    void paint(QPainter& painter, const QRectF& box) const override {
        for (const Placed& c : m_children) {
            if (!c.child) continue;
            // Without a width of its own a child may use what lies right of its offset: 70 for an
            // offset of 30 in an area of 100.
            const qreal maxW = c.width ? *c.width : std::max<qreal>(0, m_size.width() - c.offset.x());
            const QSizeF s = c.child->measure(maxW);
            c.child->paint(painter, QRectF(box.topLeft() + c.offset, QSizeF(c.width ? *c.width : s.width(), s.height())));
        }
    }

private:
    QSizeF m_size;
    std::vector<Placed> m_children;
};

// The page loop of Document reacts to it among the nodes of a flow's content. Inside a column or
// another container it is merely a node of size zero.
class PageBreakNode final : public Node {
public:
    QSizeF measureAt(qreal) const override { return {}; }
    void paint(QPainter&, const QRectF&) const override {}
    bool isPageBreak() const override { return true; }
};

// Rows under an optional header. Column widths follow from the table's width alone and not from
// the cells, so the parts of a split table stay aligned across pages.
class TableNode final : public Node {
public:
    TableNode(std::vector<TableColumn> columns, std::optional<std::vector<NodePtr>> header,
              std::vector<std::vector<NodePtr>> rows, TableStyle style, std::size_t firstRowIndex)
        : m_columns(std::move(columns)), m_header(std::move(header)), m_rows(std::move(rows)),
          m_style(std::move(style)), m_firstRowIndex(firstRowIndex) {}

    QSizeF measureAt(qreal maxWidth) const override {
        const std::vector<qreal> widths = columnWidths(maxWidth);
        qreal h = m_header ? rowHeight(*m_header, widths) : 0;
        for (const auto& r : m_rows) h += rowHeight(r, widths);
        return {maxWidth, h};
    }

    void paint(QPainter& painter, const QRectF& box) const override {
        const std::vector<qreal> widths = columnWidths(box.width());
        qreal y = box.top();
        // The lines are collected and drawn after all rows; drawn at once, the fill of the next
        // row would cover half of each.
        std::vector<qreal> lines;
        if (m_header) {
            const qreal h = rowHeight(*m_header, widths);
            if (m_style.headerFill.alpha() > 0) painter.fillRect(QRectF(box.left(), y, box.width(), h), m_style.headerFill);
            paintRow(painter, *m_header, widths, box.left(), y, h);
            y += h;
            lines.push_back(y);
        }
        for (std::size_t i = 0; i < m_rows.size(); ++i) {
            const qreal h = rowHeight(m_rows[i], widths);
            if (!m_style.rowFills.empty()) {
                // The index counts from the first row of the whole table, so alternating fills
                // carry on after a page break: with two fills and five rows before the break, the
                // next part begins with fill 5 % 2 = 1.
                const QColor& fill = m_style.rowFills[(m_firstRowIndex + i) % m_style.rowFills.size()];
                if (fill.alpha() > 0) painter.fillRect(QRectF(box.left(), y, box.width(), h), fill);
            }
            paintRow(painter, m_rows[i], widths, box.left(), y, h);
            y += h;
            // The last row of each part of a split counts as a last row here, so lineUnderLastRow
            // also decides about the line at a page break.
            if (i + 1 < m_rows.size() || m_style.lineUnderLastRow) lines.push_back(y);
        }
        if (m_style.lineColor.alpha() > 0 && m_style.lineWidth > 0) {
            painter.setPen(QPen(m_style.lineColor, m_style.lineWidth));
            for (qreal ly : lines) painter.drawLine(QPointF(box.left(), ly), QPointF(box.right(), ly));
        }
        if (m_style.border.alpha() > 0 && m_style.borderWidth > 0) {
            painter.setPen(QPen(m_style.border, m_style.borderWidth));
            painter.setBrush(Qt::NoBrush);
            // By now y is the foot of the last row, so the border encloses the rows even when the
            // box is taller.
            painter.drawRect(QRectF(box.left(), box.top(), box.width(), y - box.top()));
        }
    }

    // Breaks between rows and never inside one. The header counts towards the height, and nothing
    // is split unless at least one row fits below it, so a split leaves no header alone at the
    // foot of a page.
    std::optional<Split> split(qreal width, qreal height) const override {
        const std::vector<qreal> widths = columnWidths(width);
        qreal y = m_header ? rowHeight(*m_header, widths) : 0;
        std::size_t fit = 0;
        while (fit < m_rows.size()) {
            const qreal h = rowHeight(m_rows[fit], widths);
            if (y + h > height + kEpsilon) break;
            y += h;
            ++fit;
        }
        if (fit == 0 || fit == m_rows.size()) return std::nullopt;
        std::vector<std::vector<NodePtr>> head(m_rows.begin(), m_rows.begin() + qsizetype(fit));
        std::vector<std::vector<NodePtr>> tail(m_rows.begin() + qsizetype(fit), m_rows.end());
        return Split{std::make_shared<TableNode>(m_columns, m_header, std::move(head), m_style, m_firstRowIndex),
                     std::make_shared<TableNode>(m_columns, m_style.repeatHeader ? m_header : std::nullopt,
                                                 std::move(tail), m_style, m_firstRowIndex + fit)};
    }

private:
    // Fixed columns come off first and the others share the rest by ratio: at 500 with a fixed 100
    // and ratios of 1 and 3 the widths are 100, 100 and 300. Fixed columns wider than the table
    // leave the others 0.
    std::vector<qreal> columnWidths(qreal width) const {
        qreal fixed = 0;
        qreal ratios = 0;
        for (const TableColumn& c : m_columns) {
            if (c.fixedWidth > 0)
                fixed += c.fixedWidth;
            else
                ratios += c.ratio;
        }
        const qreal rest = std::max<qreal>(0, width - fixed);
        std::vector<qreal> out;
        for (const TableColumn& c : m_columns)
            out.push_back(c.fixedWidth > 0 ? c.fixedWidth : (ratios > 0 ? rest * c.ratio / ratios : 0));
        return out;
    }

    qreal cellWidth(qreal column) const {
        return std::max<qreal>(0, column - m_style.cellPadding.left() - m_style.cellPadding.right());
    }

    // The tallest cell decides. Null cells add nothing, cells beyond the last column are ignored,
    // and a row of empty cells still has the height of its padding.
    qreal rowHeight(const std::vector<NodePtr>& cells, const std::vector<qreal>& widths) const {
        qreal h = 0;
        for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i)
            if (cells[i]) h = std::max(h, cells[i]->measure(cellWidth(widths[i])).height());
        return h + m_style.cellPadding.top() + m_style.cellPadding.bottom();
    }

    void paintRow(QPainter& painter, const std::vector<NodePtr>& cells, const std::vector<qreal>& widths, qreal x,
                  qreal y, qreal h) const {
        const qreal inner = h - m_style.cellPadding.top() - m_style.cellPadding.bottom();
        for (std::size_t i = 0; i < cells.size() && i < widths.size(); ++i) {
            if (cells[i]) {
                const qreal w = cellWidth(widths[i]);
                const qreal ch = cells[i]->measure(w).height();
                // A stretched cell gets the whole inner height; otherwise it keeps its own and is
                // shifted within the row.
                const qreal dy = m_style.cellAlign == CrossAlign::Stretch ? 0 : crossOffset(m_style.cellAlign, inner, ch);
                cells[i]->paint(painter, QRectF(x + m_style.cellPadding.left(), y + m_style.cellPadding.top() + dy, w,
                                                m_style.cellAlign == CrossAlign::Stretch ? inner : ch));
            }
            // Null cells advance x as well, so the cells after them stay in their columns.
            x += widths[i];
        }
    }

    std::vector<TableColumn> m_columns;
    std::optional<std::vector<NodePtr>> m_header;
    std::vector<std::vector<NodePtr>> m_rows;
    TableStyle m_style;
    std::size_t m_firstRowIndex;
};

}  // namespace

QFont TextStyle::font() const {
    QFont f;
    // The families are tried in this order for characters the face itself lacks.
    QStringList families{face.family};
    families += fallbackFamilies;
    f.setFamilies(families);
    f.setWeight(QFont::Weight(face.weight));
    f.setItalic(face.italic);
    f.setPointSizeF(size);
    f.setKerning(true);
    f.setStrikeOut(strikeOut);
    // Hinting fits glyphs to the pixel grid, which at 72 dpi is a whole point. Without it the
    // widths stay fractional and the same at any zoom.
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    // Any letter spacing turns the shaper's ligatures off ("ff" stays two letters in the PDF's text
    // layer, which copy and search read); 100 % leaves every advance and the kerning as they are.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    else
        f.setLetterSpacing(QFont::PercentageSpacing, 100);
    return f;
}

// German rules whatever the system's locale. The result can be longer than the text, so lengths
// have to be taken from it.
QString TextStyle::shown(const QString& text) const {
    return uppercase ? QLocale(QLocale::German, QLocale::Germany).toUpper(text) : text;
}

// Keeps the sizes of the last two widths, overwriting the slots in turn. This rests on measureAt
// giving the same size for the same width, so nothing that affects a node's size may change after
// it was measured.
QSizeF Node::measure(qreal maxWidth) const {
    for (int i = 0; i < 2; ++i)
        if (m_measuredWidths[i] == maxWidth) return m_measuredSizes[i];
    const QSizeF size = measureAt(maxWidth);
    m_measuredWidths[m_nextMeasured] = maxWidth;
    m_measuredSizes[m_nextMeasured] = size;
    m_nextMeasured = 1 - m_nextMeasured;
    return size;
}

// Nodes are indivisible unless they override this; the page loop then moves them to the next page
// whole.
std::optional<Node::Split> Node::split(qreal, qreal) const { return std::nullopt; }

NodePtr text(const QString& t, const TextStyle& style, Qt::Alignment align, std::optional<int> maxLines) {
    return std::make_shared<TextNode>(std::vector<Span>{{t, style}}, align, maxLines);
}
NodePtr richText(std::vector<Span> spans, Qt::Alignment align) {
    return std::make_shared<TextNode>(std::move(spans), align, std::nullopt);
}
NodePtr row(std::vector<NodePtr> children, qreal spacing, CrossAlign crossAlign) {
    // Null children drop out here, so a caller can pass null for a part it leaves out and no
    // spacing remains for it. The row's own code calls its children unchecked and relies on this.
    std::erase(children, nullptr);
    return std::make_shared<RowNode>(std::move(children), spacing, crossAlign);
}
NodePtr column(std::vector<NodePtr> children, qreal spacing, CrossAlign crossAlign) {
    std::erase(children, nullptr);
    return std::make_shared<ColumnNode>(std::move(children), spacing, crossAlign);
}
NodePtr expanded(NodePtr child, int flex) { return std::make_shared<ExpandedNode>(std::move(child), flex); }
// Without a child the node has height 0 and takes up width only.
NodePtr flexSpace(int flex) { return std::make_shared<ExpandedNode>(nullptr, flex); }
NodePtr space(qreal width, qreal height) { return std::make_shared<SpaceNode>(width, height); }
NodePtr box(NodePtr child, BoxStyle style) { return std::make_shared<BoxNode>(std::move(child), std::move(style)); }
NodePtr image(QImage picture, qreal width, qreal height, Qt::Alignment align) {
    return std::make_shared<ImageNode>(std::move(picture), width, height, align);
}
NodePtr custom(std::optional<qreal> width, qreal height, std::function<void(QPainter&, const QRectF&)> paint) {
    return std::make_shared<CustomNode>(width, height, std::move(paint));
}
NodePtr stack(QSizeF size, std::vector<Placed> children) {
    return std::make_shared<StackNode>(size, std::move(children));
}
NodePtr pageBreak() { return std::make_shared<PageBreakNode>(); }
NodePtr table(std::vector<TableColumn> columns, std::optional<std::vector<NodePtr>> header,
              std::vector<std::vector<NodePtr>> rows, TableStyle style) {
    // A new table starts at row 0; split passes on a higher index for its tail.
    return std::make_shared<TableNode>(std::move(columns), std::move(header), std::move(rows), std::move(style), 0);
}

// Page sizes are given upright, so landscape swaps the sides: A4 turns from about 595 × 842 to 842
// × 595.
QSizeF PageSetup::pointSize() const {
    const QSizeF s = size.size(QPageSize::Point);
    return orientation == QPageLayout::Landscape ? s.transposed() : s;
}

QPaintDevice* measureDevice() {
    // Kept for the process: fonts measured on it have the metrics of the writer's pages.
    static QPdfWriter* device = [] {
        auto* buffer = new QBuffer;
        buffer->open(QIODevice::WriteOnly);
        auto* writer = new QPdfWriter(buffer);
        // Has to equal the resolution set in render, otherwise the line breaks found here would
        // not match the text drawn there.
        writer->setResolution(72);
        return writer;
    }();
    return device;
}

void Document::add(MultiPage part) { m_parts.push_back(Part{.flow = std::move(part)}); }

void Document::addPage(PageSetup setup, PageBuilder build) {
    // A part carries either a flow or a builder for one page, and layout tells them apart by
    // whether flow is set.
    m_parts.push_back(Part{.setup = std::move(setup), .single = std::move(build)});
}

// One pass over all parts with an assumed page count. Page numbers run on across parts, as the
// pages so far plus one, and y counts from the top of the content area rather than of the page.
std::vector<Document::LaidPage> Document::layout(int assumedCount) const {
    std::vector<LaidPage> pages;
    for (const Part& part : m_parts) {
        if (!part.flow) {
            const PageContext ctx{int(pages.size()) + 1, assumedCount};
            // A single page cannot continue on another, so content that is too tall is cut at the
            // edge of its area.
            LaidPage page{.setup = part.setup, .clip = true};
            if (part.single) page.content.push_back({part.single(ctx), 0});
            pages.push_back(std::move(page));
            continue;
        }
        const MultiPage& flow = *part.flow;
        const QSizeF size = flow.setup.pointSize();
        const QMarginsF& m = flow.setup.margins;
        const qreal width = std::max<qreal>(0, size.width() - m.left() - m.right());

        qreal y = 0;
        qreal available = 0;
        // Header and footer are built anew for each page because their height may vary with its
        // number. What they and the margins leave is available: 842 - 46 - 30 - 82 = 684 for top
        // and bottom margins of 46 and 30 and a footer of 82.
        auto startPage = [&] {
            const PageContext ctx{int(pages.size()) + 1, assumedCount};
            LaidPage page{.setup = flow.setup};
            page.header = flow.header ? flow.header(ctx) : nullptr;
            page.footer = flow.footer ? flow.footer(ctx) : nullptr;
            const qreal hh = page.header ? page.header->measure(width).height() : 0;
            const qreal fh = page.footer ? page.footer->measure(width).height() : 0;
            available = size.height() - m.top() - m.bottom() - hh - fh;
            y = 0;
            pages.push_back(std::move(page));
        };
        // Runs before the content is looked at, so each flow begins on a new page and one without
        // content still yields a page.
        startPage();
        // Reversed so that the next node is at the back, where the tail of a split or a postponed
        // node can be put to be taken up next.
        std::vector<NodePtr> queue(flow.content.rbegin(), flow.content.rend());
        int guard = 0;
        // Bounds the loop in case a node keeps splitting without its tail getting shorter.
        while (!queue.empty() && ++guard < 100000) {
            NodePtr node = queue.back();
            queue.pop_back();
            if (!node) continue;
            if (node->isPageBreak()) {
                // Starts a page whatever is on the current one, so two breaks in a row leave a
                // blank page.
                startPage();
                continue;
            }
            const qreal h = node->measure(width).height();
            if (y + h <= available + kEpsilon) {
                pages.back().content.push_back({node, y});
                y += h;
                continue;
            }
            // The node gets the height still free. Its tail opens the new page and may be split
            // there again, so one text can run over many pages.
            if (auto parts = node->split(width, available - y)) {
                pages.back().content.push_back({parts->head, y});
                queue.push_back(parts->tail);
                startPage();
                continue;
            }
            // A node that cannot be divided here moves to a fresh page. Without the test for
            // content, one taller than a page would be moved on again and again.
            if (!pages.back().content.empty()) {
                queue.push_back(node);
                startPage();
                continue;
            }
            // Taller than a whole page and not divisible: it stands alone, cut at the page's foot.
            pages.back().content.push_back({node, y});
            pages.back().clip = true;
            // A page follows only when something is left to place, so the document does not end
            // with a blank one.
            if (!queue.empty()) startPage();
        }
    }
    return pages;
}

// Builders may print the page count, which is known only after a layout. The first pass assumes 1;
// if it yields 3, the next assumes 3 and is final when it yields 3 again. A footer that grows with
// the count can change the number of pages, so the passes end after four repeats and the last one
// counts.
std::vector<Document::LaidPage> Document::settledLayout() const {
    int assumed = 1;
    std::vector<LaidPage> pages = layout(assumed);
    for (int round = 0; round < 4 && int(pages.size()) != assumed; ++round) {
        assumed = int(pages.size());
        pages = layout(assumed);
    }
    return pages;
}

// Runs the full layout, builders included, and keeps nothing of it; render does the work again.
int Document::pageCount() const { return int(settledLayout().size()); }

QByteArray Document::render(const QString& title) const {
    const std::vector<LaidPage> pages = settledLayout();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    {
        // Writer and painter live in this inner block because the PDF is finished when they are
        // destroyed. The bytes are complete only after it.
        QPdfWriter writer(&buffer);
        writer.setResolution(72);
        writer.setCreator(QStringLiteral("halvex"));
        if (!title.isEmpty()) writer.setTitle(title);
        // The writer gets margins of zero, since those of the page setup are added to the
        // coordinates below and would otherwise count twice.
        auto layoutOf = [](const PageSetup& s) { return QPageLayout(s.size, s.orientation, QMarginsF()); };
        // The painter opens the first page, so its size has to be set before the painter is
        // created.
        if (!pages.empty()) writer.setPageLayout(layoutOf(pages.front().setup));
        QPainter painter(&writer);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        for (std::size_t i = 0; i < pages.size(); ++i) {
            const LaidPage& page = pages[i];
            if (i > 0) {
                // The layout has to be set before newPage, so that the new page already has its
                // own size and orientation.
                writer.setPageLayout(layoutOf(page.setup));
                writer.newPage();
            }
            const QSizeF size = page.setup.pointSize();
            const QMarginsF& m = page.setup.margins;
            const qreal width = std::max<qreal>(0, size.width() - m.left() - m.right());
            qreal top = m.top();
            if (page.header) {
                const qreal hh = page.header->measure(width).height();
                page.header->paint(painter, QRectF(m.left(), top, width, hh));
                top += hh;
            }
            // With top moved below the header and bottom above the footer, what lies between is
            // the same height that layout filled.
            qreal bottom = size.height() - m.bottom();
            if (page.footer) {
                const qreal fh = page.footer->measure(width).height();
                bottom -= fh;
                page.footer->paint(painter, QRectF(m.left(), bottom, width, fh));
            }
            // Saved so that the clip of a cut page ends with it; otherwise the header and footer
            // of the next page would be cut as well.
            painter.save();
            if (page.clip) painter.setClipRect(QRectF(m.left(), top, width, std::max<qreal>(0, bottom - top)));
            for (const PlacedNode& placed : page.content) {
                const QSizeF s = placed.node->measure(width);
                placed.node->paint(painter, QRectF(m.left(), top + placed.y, width, s.height()));
            }
            painter.restore();
        }
    }
    return bytes;
}

}  // namespace halvex::pdf
