#pragma once

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QQuickPaintedItem>

namespace halvex {

// The QR code of a questionnaire link: square white modules (finder patterns alike) on a transparent
// background, 200 × 200 unless sized otherwise.
class FormQrCode : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
public:
    explicit FormQrCode(QQuickItem* parent = nullptr);

    QString url() const { return m_url; }
    void setUrl(const QString& url);

    // The code's modules as an image, one pixel per module with the quiet zone: white on transparent.
    static QImage moduleImage(const QString& url);
    // The code drawn at the size.
    static QImage render(const QString& url, int size = 200);

    void paint(QPainter* painter) override;

Q_SIGNALS:
    void urlChanged();

private:
    QString m_url;
    QImage m_modules;
};

}  // namespace halvex
