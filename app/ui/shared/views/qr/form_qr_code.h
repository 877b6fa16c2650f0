#pragma once

#include <QtQml/qqmlregistration.h>
#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>

namespace halvex {

// The QR code of a questionnaire link: square white modules (finder patterns alike) on a transparent
// background, 200 × 200 unless sized otherwise; the modules take another colour where a page needs it
// (dark on the white of an invoice).
class FormQrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QColor moduleColor READ moduleColor WRITE setModuleColor NOTIFY moduleColorChanged)
public:
    explicit FormQrCode(QQuickItem* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QColor moduleColor() const { return m_moduleColor; }
    void setModuleColor(const QColor& color);

    // The code's modules as an image, one pixel per module with the quiet zone: white on transparent.
    static QImage moduleImage(const QString& url, const QColor& color = Qt::white);
    // The code drawn at the size.
    static QImage render(const QString& url, int size = 200);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void urlChanged();
    void moduleColorChanged();

private:
    QString m_url;
    QColor m_moduleColor = Qt::white;
    QImage m_modules;
};

}  // namespace halvex
