#pragma once

#include <QColor>
#include <QFont>
#include <QQuickPaintedItem>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

namespace halvex {

// The face of a tile: a rounded box in its colour and a short centred text (the patient's name), laid
// out like a wrapping Text with a line limit and an ellipsis on its last line. Both are drawn once into
// the item's picture: a week shows hundreds of tiles, and the software renderer draws a picture in one
// pass, where a rounded rectangle costs seven blits and a text's glyphs are blended anew on every frame.
class TileFace : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    // The box's fill; transparent draws no box.
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)
    // Lines rising at 45 degrees over the box, 1.5 px wide and 8 px apart (a blocker); transparent
    // draws none.
    Q_PROPERTY(QColor stripeColor READ stripeColor WRITE setStripeColor NOTIFY stripeColorChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QFont font READ font WRITE setFont NOTIFY fontChanged)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor NOTIFY textColorChanged)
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

    QColor color() const { return m_color; }
    void setColor(const QColor& color);
    qreal radius() const { return m_radius; }
    void setRadius(qreal radius);
    QColor stripeColor() const { return m_stripeColor; }
    void setStripeColor(const QColor& color);
    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    int maximumLineCount() const { return m_maximumLineCount; }
    void setMaximumLineCount(int count);
    bool wrap() const { return m_wrap; }
    void setWrap(bool wrap);
    int lineCount() const { return int(m_lines.size()); }
    bool truncated() const { return m_truncated; }
    QStringList lines() const;

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void colorChanged();
    void radiusChanged();
    void stripeColorChanged();
    void textChanged();
    void fontChanged();
    void textColorChanged();
    void layoutChanged();
    void laidOut();

protected:
    void componentComplete() override;
    void geometryChange(const QRectF& newGeometry, const QRectF& oldGeometry) override;

private:
    struct Line {
        QString text;
        qreal width = 0;
    };
    void relayout();

    QColor m_color = Qt::transparent;
    qreal m_radius = 0;
    QColor m_stripeColor = Qt::transparent;
    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    int m_maximumLineCount = 0;
    bool m_wrap = true;
    std::vector<Line> m_lines;
    bool m_truncated = false;
    qreal m_lineHeight = 0;
    qreal m_ascent = 0;
};

}  // namespace halvex
