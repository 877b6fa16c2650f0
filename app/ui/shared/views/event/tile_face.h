#pragma once

#include <QColor>
#include <QFont>
#include <QPointer>
#include <QRect>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace halvex {

class TileCanvas;

// The face of a tile: a rounded box in its colour and a short centred text (the patient's name), laid
// out like a wrapping Text with a line limit and an ellipsis on its last line. Both are drawn once into
// the item's picture: a week shows hundreds of tiles, and the software renderer draws a picture in one
// pass, where a rounded rectangle costs seven blits and a text's glyphs are blended anew on every frame.
//
// With a canvas the face draws nothing itself: the canvas draws it, with the other faces of its column,
// into its own picture.
class TileFace : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(halvex::TileCanvas* canvas READ canvas WRITE setCanvas NOTIFY canvasChanged)
    // The box's fill; transparent draws no box.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Lines rising at 45 degrees over the box, 1.5 px wide and 8 px apart (a blocker); transparent
    // draws none.
    Q_PROPERTY(QColor stripeColor READ stripeColor WRITE setStripeColor NOTIFY stripeColorChanged)
    // The round badges in the box's upper corners (the home visit on the left, the count on the
    // right): 18 px high, at least as wide, a 2 px border; an empty text draws no badge.
    Q_PROPERTY(QString leftBadgeText READ leftBadgeText WRITE setLeftBadgeText NOTIFY badgesChanged)
    Q_PROPERTY(QFont leftBadgeFont READ leftBadgeFont WRITE setLeftBadgeFont NOTIFY badgesChanged)
    Q_PROPERTY(QColor leftBadgeColor READ leftBadgeColor WRITE setLeftBadgeColor NOTIFY badgesChanged)
    Q_PROPERTY(QString rightBadgeText READ rightBadgeText WRITE setRightBadgeText NOTIFY badgesChanged)
    Q_PROPERTY(QFont rightBadgeFont READ rightBadgeFont WRITE setRightBadgeFont NOTIFY badgesChanged)
    Q_PROPERTY(QColor rightBadgeColor READ rightBadgeColor WRITE setRightBadgeColor NOTIFY badgesChanged)
    Q_PROPERTY(QColor badgeBorderColor READ badgeBorderColor WRITE setBadgeBorderColor NOTIFY badgesChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
    // Qt.AlignHCenter (the default), Qt.AlignLeft or Qt.AlignRight: where each line stands.
    Q_PROPERTY(int horizontalAlignment READ horizontalAlignment WRITE setHorizontalAlignment NOTIFY horizontalAlignmentChanged)
    // 0: no limit.
    Q_PROPERTY(int maximumLineCount READ maximumLineCount WRITE setMaximumLineCount NOTIFY layoutChanged)
    // Without wrapping only the text's own line breaks start new lines.
    Q_PROPERTY(bool wrap READ wrap WRITE setWrap NOTIFY layoutChanged)
    Q_PROPERTY(int lineCount READ lineCount NOTIFY laidOut)
    Q_PROPERTY(bool truncated READ truncated NOTIFY laidOut)
    // The lines as drawn, the last one with its ellipsis when cut.
    Q_PROPERTY(QStringList lines READ lines NOTIFY laidOut)
public:
    explicit TileFace(QQuickItem* parent = nullptr);
    ~TileFace() override;

    TileCanvas* canvas() const { return m_canvas; }
    void setCanvas(TileCanvas* canvas);

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor stripeColor() const { return m_stripeColor; }
    void setStripeColor(const QColor& color);
    QString leftBadgeText() const { return m_left.text; }
    void setLeftBadgeText(const QString& text) { setBadge(m_left.text, text); }
    QFont leftBadgeFont() const { return m_left.font; }
    void setLeftBadgeFont(const QFont& font) { setBadge(m_left.font, font); }
    QColor leftBadgeColor() const { return m_left.color; }
    void setLeftBadgeColor(const QColor& color) { setBadge(m_left.color, color); }
    QString rightBadgeText() const { return m_right.text; }
    void setRightBadgeText(const QString& text) { setBadge(m_right.text, text); }
    QFont rightBadgeFont() const { return m_right.font; }
    void setRightBadgeFont(const QFont& font) { setBadge(m_right.font, font); }
    QColor rightBadgeColor() const { return m_right.color; }
    void setRightBadgeColor(const QColor& color) { setBadge(m_right.color, color); }
    QColor badgeBorderColor() const { return m_badgeBorder; }
    void setBadgeBorderColor(const QColor& color) { setBadge(m_badgeBorder, color); }
    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    int horizontalAlignment() const { return m_alignment; }
    void setHorizontalAlignment(int alignment);
    int maximumLineCount() const { return m_maximumLineCount; }
    void setMaximumLineCount(int count);
    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap);
    int lineCount() const { return int(m_lines.size()); }
    bool truncated() const { return m_truncated; }
    QStringList lines() const;

    void paint(QPainter* painter) override;
    // The face at the painter's origin, as it is drawn into its own picture.
    void paintFace(QPainter* painter) const;
    // What paintFace can ink, in the face's coordinates: the box, the glyphs of the lines and the
    // badges (antialiased edges aside).
    QRectF inkRect() const;

Q_SIGNALS:
    void canvasChanged();
    void colorChanged();
    void radiusChanged();
    void stripeColorChanged();
    void badgesChanged();
    void textChanged();
    void fontChanged();
    void textColorChanged();
    void horizontalAlignmentChanged();
    void layoutChanged();
    void laidOut();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;

private:
    struct Badge {
        QString text;
        QFont font;
        QColor color = Qt::transparent;
    };
    // Stores the value; false when it was already set.
    template <typename T>
    static bool change(T& field, const T& value) {
        if (field == value) return false;
        field = value;
        return true;
    }
    template <typename T>
    void setBadge(T& field, const T& value) {
        if (!change(field, value)) return;
        repaint();
        Q_EMIT badgesChanged();
    }
    // Draws the face anew, in its own picture or its canvas's.
    void repaint();
    void paintBadge(QPainter* painter, const Badge& badge, bool right) const;
    void paintText(QPainter* painter) const;

    struct Line {
        QString text;
        qreal width = 0;
        // The glyphs' extent about the line's origin on its baseline.
        QRectF ink;
    };
    void relayout();

    QPointer<TileCanvas> m_canvas;
    QColor m_color = Qt::transparent;
    qreal m_radius = 0;
    QColor m_stripeColor = Qt::transparent;
    Badge m_left;
    Badge m_right;
    QColor m_badgeBorder = Qt::white;
    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    int m_alignment = Qt::AlignHCenter;
    int m_maximumLineCount = 0;
    bool m_wrap = true;
    std::vector<Line> m_lines;
    bool m_truncated = false;
    qreal m_lineHeight = 0;
    qreal m_ascent = 0;
};

// The faces of one column of tiles drawn into one picture, each where it lies, with its opacity, and
// only while it is visible: the software renderer blits the tiles' row spans one by one, so hundreds of
// narrow pictures cost far more per frame than a few wide ones. The canvas places itself over the faces
// it has (in its parent), so that its picture is no larger than they need; without faces it has none.
//
// Under the software renderer the canvas blits only the parts of its picture its faces ink (a list row's
// picture spans the row, its texts a fraction of it); other renderers draw the picture as a texture.
class TileCanvas : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int faceCount READ faceCount NOTIFY facesChanged)
public:
    explicit TileCanvas(QQuickItem* parent = nullptr);

    int faceCount() const { return int(m_faces.size()); }
    void addFace(TileFace* face);
    void removeFace(TileFace* face);
    // A face moved (also with an item it lies in), changed or was shown or hidden.
    Q_INVOKABLE void faceChanged();

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void facesChanged();

protected:
    void updatePolish() override;
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;

private:
    // The disjoint rectangles of the picture `size` device pixels large that cover the faces' ink.
    std::vector<QRect> inkedAreas(qreal dpr, QSize size) const;

    std::vector<TileFace*> m_faces;
};

}  // namespace halvex
