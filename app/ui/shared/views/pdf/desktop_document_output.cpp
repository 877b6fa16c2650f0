#include "ui/shared/views/pdf/desktop_document_output.h"

#include "core/debug_log.h"
#include "ui/shared/views/dialog_host.h"
#include "utils/document_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>
#include <QUrl>
#include <QVariantList>

#include <stdexcept>

namespace halvex {

DesktopDocumentOutput::DesktopDocumentOutput(PrinterList printers, PrintJob job)
    : m_printers(printers ? std::move(printers) : PrinterList(listPrinters)),
      m_job(job ? std::move(job) : PrintJob(printPdfBytes)) {}

QCoro::Task<void> DesktopDocumentOutput::print(QByteArray pdf, QString documentName) {
    const std::vector<PrinterInfo> printers = co_await m_printers();
    if (printers.empty()) throw std::runtime_error("no printer set up");
    if (!DialogHost::shared().host()) throw std::runtime_error("no dialog host");
    QVariantList list;
    for (const PrinterInfo& p : printers)
        list << QVariantMap{{u"name"_qs, p.name}, {u"description"_qs, p.description}, {u"isDefault"_qs, p.isDefault}};
    // Local copies: the job must not depend on this object after the dialog.
    const PrintJob job = m_job;
    auto choice = std::make_shared<std::pair<QString, int>>();
    const DialogCallbacks callbacks{{u"choose"_qs, [choice](const QVariantList& args) {
                                         choice->first = args.value(0).toString();
                                         choice->second = std::max(1, args.value(1).toInt());
                                         return QVariant();
                                     }}};
    const DialogResult chosen = co_await DialogHost::shared().show(
        u"pdf/PdfPrintDialog"_qs, {{u"printers"_qs, list}, {u"documentName"_qs, documentName}}, {}, callbacks);
    if (!chosen || !chosen->toBool() || choice->first.isEmpty()) {
        debugLog(u"ℹ️ Drucken abgebrochen."_qs);
        co_return;
    }
    co_await job(choice->first, documentName, pdf, choice->second);
    debugLog(u"✅ Dokument an Drucker gesendet: "_qs + choice->first);
}

QCoro::Task<void> DesktopDocumentOutput::share(QByteArray bytes, QString fileName) {
    const QString name = documentFileName(fileName, QString());
    const QString suffix = QFileInfo(name).suffix();
    co_await save(u"Dokument speichern"_qs, name, suffix.isEmpty() ? u"pdf"_qs : suffix, bytes);
}

QCoro::Task<bool> DesktopDocumentOutput::save(QString title, QString fileName, QString extension, QByteArray bytes) {
    if (!DialogHost::shared().host()) throw std::runtime_error("no dialog host");
    QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (folder.isEmpty() || !QDir(folder).exists()) folder = QDir::homePath();
    const QString name = documentFileName(fileName, extension);
    const DialogResult chosen = co_await DialogHost::shared().show(
        u"pdf/PdfSaveDialog"_qs, {{u"title"_qs, title},
                                  {u"folder"_qs, QUrl::fromLocalFile(folder)},
                                  {u"fileName"_qs, name},
                                  {u"extension"_qs, extension}},
        {.barrierDismissible = false});
    const QString path = chosen ? QUrl(chosen->toString()).toLocalFile() : QString();
    if (path.isEmpty()) co_return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw std::runtime_error(("Datei nicht gespeichert: " + file.errorString()).toStdString());
    debugLog(u"✅ Dokument gespeichert: "_qs + QFileInfo(path).fileName());
    co_return true;
}

}  // namespace halvex
