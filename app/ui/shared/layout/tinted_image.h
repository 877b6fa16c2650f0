#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace halvex {

// A picture of the application's assets ("assets/images/…") multiplied with a tint colour, fitted into
// the item with its aspect kept and anchored to the bottom-right corner (or the top-right one).
class TintedImage : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY sourceChanged)
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY tintChanged)
    Q_PROPERTY(bool anchorTop READ anchorTop WRITE setAnchorTop NOTIFY anchorTopChanged)
    Q_PROPERTY(bool loaded READ loaded NOTIFY sourceChanged)

public:
    explicit TintedImage(QQuickItem* parent = nullptr);

    QString source() const { return m_source; }
    void setSource(const QString& source);
    QColor tint() const { return m_tint; }
    void setTint(const QColor& tint);
    bool anchorTop() const { return m_anchorTop; }
    void setAnchorTop(bool top);
    bool loaded() const { return !m_image.isNull(); }

    void paint(QPainter* painter) override;

    // The tinted picture and where it is drawn in the item (fitted, its aspect kept, at the bottom-right
    // or top-right corner); empty without a picture.
    QImage tintedImage() const { return m_tinted; }
    QRectF pictureRect() const;

    // The picture multiplied with the colour, its transparency kept (no tint: unchanged).
    static QImage multiplied(const QImage& image, const QColor& tint);

Q_SIGNALS:
    void sourceChanged();
    void tintChanged();
    void anchorTopChanged();

private:
    QString m_source;
    QColor m_tint;
    bool m_anchorTop = false;
    // The resource path of the source.
    QString m_path;
    QImage m_image;
    QImage m_tinted;
};

}  // namespace halvex
