#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QMarginsF>
#include <QPageLayout>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <functional>
#include <memory>
#include <limits>
#include <optional>
#include <vector>

class QPainter;
class QPaintDevice;

// A small layout kit for PDF documents over QPdfWriter and QPainter. Every measure is a PDF point: the
// writer runs at 72 dots per inch, so device units, font sizes and pen widths are points.
namespace halvex::pdf {

// One face of a font family; the bundled faces are in pdf_fonts.h.
struct FontFace {
    QString family;
    int weight = QFont::Normal;
    bool italic = false;
    friend bool operator==(const FontFace&, const FontFace&) = default;
};

struct TextStyle {
    FontFace face;
    qreal size = 10.5;
    QColor color = QColor(0, 0, 0);
    qreal letterSpacing = 0;  // points added after every character
    bool uppercase = false;   // capital label: the text is upper-cased ("ß" becomes "SS")
    qreal lineSpacing = 1.0;  // factor of the font's line height
    bool strikeOut = false;   // a line through the middle of every line of text
    QStringList fallbackFamilies;
    // The font at this size, resolved for the PDF device.
    QFont font() const;
    // The text as this style shows it.
    QString shown(const QString& text) const;
};

// The fonts a document sets its texts in.
struct PageTheme {
    FontFace base;
    FontFace bold;
    FontFace italic;
    std::vector<FontFace> fallback;
};

struct PageContext {
    int pageNumber = 1;  // counted from 1
    int pageCount = 1;
};

class Node;
using NodePtr = std::shared_ptr<const Node>;

// An element of a page. Nodes are immutable and may be measured and painted any number of times.
class Node {
public:
    Node() = default;
    // A copy (the parts of a split node) measures anew.
    Node(const Node&) {}
    Node& operator=(const Node&) = delete;
    virtual ~Node() = default;
    // The size the node takes when it may use up to maxWidth (its height is not limited). The page
    // layout asks each node for the same widths many times: the last two answers are kept (a node is
    // laid out on one thread at a time).
    QSizeF measure(qreal maxWidth) const;
    // Paints into box: its top-left corner and the width given to the node, its measured height.
    virtual void paint(QPainter& painter, const QRectF& box) const = 0;
    // In the page flow: the part that fits into height and the rest; none when the node moves whole.
    struct Split {
        NodePtr head;
        NodePtr tail;
    };
    virtual std::optional<Split> split(qreal width, qreal height) const;
    // Above 0: the node shares the free width of a row by this factor.
    virtual int flex() const { return 0; }
    virtual bool isPageBreak() const { return false; }

protected:
    virtual QSizeF measureAt(qreal maxWidth) const = 0;

private:
    mutable qreal m_measuredWidths[2] = {std::numeric_limits<qreal>::quiet_NaN(), std::numeric_limits<qreal>::quiet_NaN()};
    mutable QSizeF m_measuredSizes[2];
    mutable int m_nextMeasured = 0;
};

enum class CrossAlign { Start, Center, End, Stretch };

// One run of a paragraph in its own style.
struct Span {
    QString text;
    TextStyle style;
};

// A paragraph, wrapped at word boundaries (QTextLayout); line breaks in the text start new lines. It
// splits between lines across pages.
NodePtr text(const QString& text, const TextStyle& style, Qt::Alignment align = Qt::AlignLeft,
             std::optional<int> maxLines = std::nullopt);
// A paragraph of runs in several styles.
NodePtr richText(std::vector<Span> spans, Qt::Alignment align = Qt::AlignLeft);

// Children side by side. Children with a flex share the width the others leave; crossAlign places the
// children vertically in the row's height.
NodePtr row(std::vector<NodePtr> children, qreal spacing = 0, CrossAlign crossAlign = CrossAlign::Start);
// Children one below the other; crossAlign places them horizontally (Stretch: every child gets the
// whole width). Splits between (and inside) children across pages.
NodePtr column(std::vector<NodePtr> children, qreal spacing = 0, CrossAlign crossAlign = CrossAlign::Stretch);
// Takes a flex share of a row's free width and gives it to its child.
NodePtr expanded(NodePtr child, int flex = 1);
// Flexible empty space in a row.
NodePtr flexSpace(int flex = 1);
// Fixed empty space.
NodePtr space(qreal width, qreal height);
inline NodePtr vspace(qreal height) { return space(0, height); }

struct BoxStyle {
    std::optional<qreal> width;   // none: the child's width plus padding (all the width with expand)
    std::optional<qreal> height;  // none: the child's height plus padding
    bool expand = false;          // takes the whole width given
    QMarginsF padding;
    QColor fill = Qt::transparent;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    qreal radius = 0;
    // Where the child sits inside; without a horizontal flag the child gets the whole inner width.
    Qt::Alignment align = Qt::AlignTop;
    bool clip = false;
};
// A box around an optional child: fixed size or fitted, padding, fill, border, rounded corners.
NodePtr box(NodePtr child, BoxStyle style);

// A picture scaled to fit into width × height with its aspect ratio kept ("contain"), placed by align.
NodePtr image(QImage picture, qreal width, qreal height, Qt::Alignment align = Qt::AlignCenter);

// Painting of one's own into a box of a fixed height (width none: the whole width given).
NodePtr custom(std::optional<qreal> width, qreal height, std::function<void(QPainter&, const QRectF&)> paint);

// Children placed at fixed offsets inside a box of a fixed size.
struct Placed {
    QPointF offset;
    NodePtr child;
    std::optional<qreal> width;  // none: the child's measured width
};
NodePtr stack(QSizeF size, std::vector<Placed> children);

// Starts a new page in the page flow.
NodePtr pageBreak();

struct TableColumn {
    qreal ratio = 1;        // share of the width the fixed columns leave
    qreal fixedWidth = 0;   // above 0: this width
};
struct TableStyle {
    QMarginsF cellPadding{4, 3, 4, 3};
    QColor headerFill = Qt::transparent;
    std::vector<QColor> rowFills;  // taken in turn, row by row
    QColor lineColor = Qt::transparent;  // lines under the header and between rows
    qreal lineWidth = 0.5;
    QColor border = Qt::transparent;      // the frame around the table
    qreal borderWidth = 0.5;
    CrossAlign cellAlign = CrossAlign::Center;  // vertically in the row
    bool repeatHeader = true;  // the header row again on every page
    bool lineUnderLastRow = false;  // a line (lineColor) under the last row of every page's part too
};
// Rows of cells in columns of fixed widths or ratios of the rest; splits between rows across pages.
NodePtr table(std::vector<TableColumn> columns, std::optional<std::vector<NodePtr>> header,
              std::vector<std::vector<NodePtr>> rows, TableStyle style = {});

struct PageSetup {
    QPageSize size = QPageSize(QPageSize::A4);
    QPageLayout::Orientation orientation = QPageLayout::Portrait;
    QMarginsF margins;
    // The page in points.
    QSizeF pointSize() const;
};

using PageBuilder = std::function<NodePtr(const PageContext&)>;

// Content that flows over as many pages as it needs, with a header and a footer on every page
// (built per page; both take their height from the content area).
struct MultiPage {
    PageSetup setup;
    PageTheme theme;
    std::vector<NodePtr> content;
    PageBuilder header;
    PageBuilder footer;
};

// A document of flowing parts and single pages. Page numbers and the page count run over the whole
// document; the layout is repeated until the page count that the footers show is the one that results.
class Document {
public:
    void add(MultiPage part);
    // One page of its own: the built content at the top of the content area (cut at its bottom).
    void addPage(PageSetup setup, PageBuilder build);
    // The PDF.
    QByteArray render(const QString& title = {}) const;
    // The pages render() writes.
    int pageCount() const;

private:
    struct PlacedNode {
        NodePtr node;
        qreal y = 0;
    };
    struct LaidPage {
        PageSetup setup;
        NodePtr header;
        NodePtr footer;
        std::vector<PlacedNode> content;
        bool clip = false;
    };
    std::vector<LaidPage> layout(int assumedCount) const;
    std::vector<LaidPage> settledLayout() const;

    struct Part {
        std::optional<MultiPage> flow;
        PageSetup setup;
        PageBuilder single;
    };
    std::vector<Part> m_parts;
};

// The device fonts are measured on: a PDF device at 72 dots per inch.
QPaintDevice* measureDevice();

}  // namespace halvex::pdf
