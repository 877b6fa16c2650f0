#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

namespace halvex {

// A picture in memory (a rendered PDF page, a thumbnail's PNG) drawn into the item: fitted into it, or
// covering it (cut at the sides).
class PdfImageItem : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QImage image READ image WRITE setImage NOTIFY imageChanged)
    Q_PROPERTY(bool cover READ cover WRITE setCover NOTIFY coverChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
public:
    explicit PdfImageItem(QQuickItem* parent = nullptr);

    QImage image() const { return m_image; }
    void setImage(const QImage& image);
    bool cover() const { return m_cover; }
    void setCover(bool cover);
    bool hasImage() const { return !m_image.isNull(); }
    // PNG or JPEG bytes as the picture (none when they do not decode).
    Q_INVOKABLE void setImageBytes(const QByteArray& bytes);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void imageChanged();
    void coverChanged();

private:
    QImage m_image;
    bool m_cover = false;
};

}  // namespace halvex
