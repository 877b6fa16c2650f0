#pragma once

#include "data/services/pdf/branded_pdf.h"
#include "ui/shared/navigation/route_values.h"

#include <QtQml/qqmlregistration.h>
#include <QImage>
#include <QObject>
#include <QPointer>
#include <QQuickItem>

#include <memory>

namespace halvex {

class LoadedPdf;

// The full-page viewer of a PDF kept in storage: loads and shows its pages, downloads (save dialog),
// prints (print dialog or sharing), renames and deletes through the caller's actions.
class PdfViewerViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString imageUrl READ imageUrl NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(QString errorText READ errorText NOTIFY changed)
    Q_PROPERTY(int pageCount READ pageCount NOTIFY changed)
    Q_PROPERTY(bool canRename READ canRename NOTIFY changed)
    Q_PROPERTY(bool canDelete READ canDelete NOTIFY changed)
public:
    explicit PdfViewerViewModel(QObject* parent = nullptr);
    ~PdfViewerViewModel() override;

    QString imageUrl() const { return m_url; }
    QString title() const { return m_title; }
    bool loading() const { return m_loading; }
    QString errorText() const { return m_error; }
    int pageCount() const;
    bool canRename() const { return bool(m_onRename); }
    bool canDelete() const { return bool(m_onDelete); }

    // The document of the viewer's route record (the router's page entry).
    Q_INVOKABLE void openRoute(QObject* router, int entryId);
    void setDocument(QString url, QString title, route_values::Action onRename = {},
                     route_values::AsyncAnswer onDelete = {});
    // The storage download (tests); the backend client's storage when none.
    void setDownload(StorageDownload download) { m_download = std::move(download); }

    // Fetches the bytes and opens them; a failure shows in errorText.
    Q_INVOKABLE void load();
    // Height over width of a page.
    Q_INVOKABLE qreal pageAspect(int page) const;
    // The page at the width in pixels on white; a null image before loading.
    Q_INVOKABLE QImage pageImage(int page, int widthPixels) const;

    // "Herunterladen": the save dialog "Dokument speichern" with the cleaned title as file name.
    Q_INVOKABLE void download();
    // "Drucken": prints or shares; bytes that are not a PDF give the error toast while context is shown.
    Q_INVOKABLE void print(QQuickItem* context);
    Q_INVOKABLE void rename();
    // Calls the delete action; closeRequested when it answers true.
    Q_INVOKABLE void remove();

    // The file and document name of a title: cleaned, with ".pdf".
    Q_INVOKABLE static QString fileNameFor(const QString& title);

    QCoro::Task<void> loadNow();
    QCoro::Task<bool> downloadNow();
    QCoro::Task<void> printNow(QPointer<QQuickItem> context);
    QCoro::Task<void> removeNow();

Q_SIGNALS:
    void changed();
    void closeRequested();

private:
    QString m_url;
    QString m_title;
    route_values::Action m_onRename;
    route_values::AsyncAnswer m_onDelete;
    StorageDownload m_download;
    bool m_loading = false;
    QString m_error;
    std::shared_ptr<LoadedPdf> m_pdf;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace halvex
