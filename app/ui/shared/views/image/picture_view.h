#pragma once

#include <QColor>
#include <QImage>
#include <QQuickPaintedItem>
#include <QString>

#include <qqmlintegration.h>

#include <memory>

namespace halvex {

// Shows the picture of an address ("asset://…", "data:…" or a storage address) through the process's
// picture bytes: cached or inline pictures show in the first frame, others load asynchronously and are
// decoded on a worker. The previous picture stays until the new one is decoded. Failures never reach the
// screen: `status` becomes "error" with `error` the reason, for the caller's error view.
class PictureView : public QQuickPaintedItem {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString address READ address WRITE setAddress NOTIFY addressChanged)
    Q_PROPERTY(FillMode fillMode READ fillMode WRITE setFillMode NOTIFY fillModeChanged)
    Q_PROPERTY(QString status READ status NOTIFY statusChanged)  // "loading", "ready", "error"
    Q_PROPERTY(QString error READ error NOTIFY statusChanged)
    Q_PROPERTY(QSize pictureSize READ pictureSize NOTIFY statusChanged)
    Q_PROPERTY(qreal radius READ radius WRITE setRadius NOTIFY radiusChanged)  // rounds the drawn corners
    // Draws the picture's shape in one colour (a logo); transparent: the picture's own colours.
    Q_PROPERTY(QColor tint READ tint WRITE setTint NOTIFY radiusChanged)
public:
    enum FillMode { Cover, Contain, Fill };
    Q_ENUM(FillMode)

    explicit PictureView(QQuickItem* parent = nullptr);
    ~PictureView() override;

    QString address() const { return m_address; }
    void setAddress(const QString& address);
    FillMode fillMode() const { return m_fillMode; }
    void setFillMode(FillMode mode);
    QString status() const { return m_status; }
    QString error() const { return m_error; }
    QSize pictureSize() const { return m_image.size(); }
    qreal radius() const { return m_radius; }
    QColor tint() const { return m_tint; }
    void setTint(const QColor& c) {
        if (c == m_tint) return;
        m_tint = c;
        Q_EMIT radiusChanged();
        update();
    }
    void setRadius(qreal r) {
        if (r == m_radius) return;
        m_radius = r;
        Q_EMIT radiusChanged();
        update();
    }

    void paint(QPainter* painter) override;

    // Decodes untrusted bytes with a bound on the decoded size; a null image and the reason on failure.
    static QImage decode(const QByteArray& bytes, QString* failure);

Q_SIGNALS:
    void addressChanged();
    void fillModeChanged();
    void statusChanged();
    void radiusChanged();

private:
    void start();
    void showBytes(quint64 generation, const QByteArray& bytes, bool onWorker);
    void fail(const QString& reason);
    void setStatus(const QString& status, const QString& error = {});

    QString m_address;
    bool m_started = false;
    FillMode m_fillMode = Cover;
    QString m_status = QStringLiteral("loading");
    QString m_error;
    QImage m_image;
    qreal m_radius = 0;
    QColor m_tint = Qt::transparent;
    quint64 m_generation = 0;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
