/*
 * Prints, shares and saves document bytes through dialogs on the dialog host. print() lets the
 * user choose a printer and hands the bytes to the print job; share() is save() with a fixed title
 * and an extension taken from the file name. save() repeats dialog, write attempt and failure
 * alert until the file is written or the user gives up. Without a dialog host the operations
 * throw, which keeps that case apart from a cancelled dialog.
 */
#include "ui/shared/views/pdf/desktop_document_output.h"

#include "core/debug_log.h"
#include "ui/shared/views/dialog_host.h"
#include "ui/shared/views/file_dialog_folder.h"
#include "ui/shared/views/pdf/save_target.h"
#include "ui/shared/views/standard_dialogs.h"
#include "utils/document_file_name.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QVariantList>

#include <stdexcept>

namespace halvex {

// An empty function selects the default, so both members can be called without a check.
DesktopDocumentOutput::DesktopDocumentOutput(PrinterList printers, PrintJob job, QString folder)
    : m_printers(printers ? std::move(printers) : PrinterList(listPrinters)),
      m_job(job ? std::move(job) : PrintJob(printPdfBytes)),
      m_folder(std::move(folder)) {}

QCoro::Task<void> DesktopDocumentOutput::print(QByteArray pdf, QString documentName) {
    // Local copies: the job must not depend on this object after the first wait.
    const PrintJob job = m_job;
    const std::vector<PrinterInfo> printers = co_await m_printers();
    if (printers.empty()) throw std::runtime_error("no printer set up");
    if (!DialogHost::shared().host()) throw std::runtime_error("no dialog host");
    QVariantList list;
    for (const PrinterInfo& p : printers)
        list << QVariantMap{{u"name"_qs, p.name}, {u"description"_qs, p.description}, {u"isDefault"_qs, p.isDefault}};
    // Owned jointly with the callback, so the pair stays valid as long as either the dialog's
    // callbacks or this coroutine needs it.
    auto choice = std::make_shared<std::pair<QString, int>>();
    const DialogCallbacks callbacks{{u"choose"_qs, [choice](const QVariantList& args) {
                                         choice->first = args.value(0).toString();
                                         // A missing or unreadable count is 0 after toInt() and
                                         // becomes 1 here, as does a negative one.
                                         choice->second = std::max(1, args.value(1).toInt());
                                         return QVariant();
                                     }}};
    const DialogResult chosen = co_await DialogHost::shared().show(
        u"pdf/PdfPrintDialog"_qs, {{u"printers"_qs, list}, {u"documentName"_qs, documentName}}, {}, callbacks);
    // A confirmed dialog still counts as cancelled if "choose" never ran, since the printer name
    // is then empty.
    if (!chosen || !chosen->toBool() || choice->first.isEmpty()) {
        debugLog(u"ℹ️ Drucken abgebrochen."_qs);
        co_return;
    }
    co_await job(choice->first, documentName, pdf, choice->second);
    debugLog(u"✅ Dokument an Drucker gesendet: "_qs + choice->first);
}

QCoro::Task<void> DesktopDocumentOutput::share(QByteArray bytes, QString fileName) {
    const QString name = documentFileName(fileName, QString());
    // A name ending in ".csv" is saved with the extension csv; one without a suffix falls back to
    // pdf.
    const QString suffix = QFileInfo(name).suffix();
    co_await save(u"Dokument speichern"_qs, name, suffix.isEmpty() ? u"pdf"_qs : suffix, bytes);
}

QCoro::Task<bool> DesktopDocumentOutput::save(QString title, QString fileName, QString extension, QByteArray bytes) {
    if (!DialogHost::shared().host()) throw std::runtime_error("no dialog host");
    QString folder = m_folder.isEmpty() ? fileDialogStartFolder() : m_folder;
    // The folder may no longer exist, so the dialog then starts in the home directory.
    if (!QDir(folder).exists()) folder = QDir::homePath();
    QString name = documentFileName(fileName, extension);
    // A file that cannot be written is named with its reason, and the dialog opens again where the user
    // was: the document stays one, however often its saving is tried.
    for (;;) {
        const DialogResult chosen = co_await DialogHost::shared().show(
            u"pdf/PdfSaveDialog"_qs, {{u"title"_qs, title},
                                      {u"folder"_qs, QUrl::fromLocalFile(folder)},
                                      {u"fileName"_qs, name},
                                      {u"extension"_qs, extension}},
            {.barrierDismissible = false});
        if (!chosen) co_return false;
        const QString path = savedFilePath(chosen->toString(), extension);
        // From here an empty failure text means success. An empty path skips the write and is
        // reported like a failed one.
        const QString failure = path.isEmpty() ? u"Es wurde kein Dateiname angegeben."_qs : writeSavedFile(path, bytes);
        if (failure.isEmpty()) {
            rememberFileDialogFolder(path);
            debugLog(u"✅ Dokument gespeichert: "_qs + QFileInfo(path).fileName());
            co_return true;
        }
        debugLog(u"❌ Dokument nicht gespeichert: "_qs + failure);
        const std::optional<bool> again = co_await showDialogAlert(
            {.title = u"Datei nicht gespeichert"_qs, .message = failure, .confirmLabel = u"Anderen Namen wählen"_qs},
            {.barrierDismissible = false});
        // An alert closed without an answer counts as giving up.
        if (!again.value_or(false)) co_return false;
        if (!path.isEmpty()) {
            QDir dir = QFileInfo(path).dir();
            // If /home/ina exists and /home/ina/fehlt does not, the dialog reopens in /home/ina.
            // The check after the loop keeps the previous folder when no existing one was reached.
            while (!dir.exists() && !dir.isRoot() && dir.cdUp()) {
            }
            if (dir.exists()) folder = dir.absolutePath();
            name = QFileInfo(path).fileName();
        }
    }
}

}  // namespace halvex
