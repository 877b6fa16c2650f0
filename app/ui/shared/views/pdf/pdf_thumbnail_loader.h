#pragma once

#include "data/services/pdf/branded_pdf.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>

#include <memory>

namespace halvex {

// The picture of a PdfThumbnail: the first page of the stored PDF at the address (from the process's
// thumbnail cache when it is there); none while loading or after a failure.
class PdfThumbnailLoader : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QImage image READ image NOTIFY imageChanged)
    Q_PROPERTY(bool hasImage READ hasImage NOTIFY imageChanged)
public:
    explicit PdfThumbnailLoader(QObject* parent = nullptr);
    ~PdfThumbnailLoader() override;

    QString url() const { return m_url; }
    void setUrl(const QString& url);
    QImage image() const { return m_image; }
    bool hasImage() const { return !m_image.isNull(); }

    // The download of every loader (tests); the backend client's storage when none.
    static void setDownloadForTests(StorageDownload download);

Q_SIGNALS:
    void urlChanged();
    void imageChanged();

private:
    QCoro::Task<void> load(QString url);

    QString m_url;
    QImage m_image;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
