#pragma once

#include "data/services/printing/printers.h"
#include "utils/document_output.h"

#include <functional>

namespace halvex {

// Documents on the desktop: the print dialog of our own lists the print system's printers and sends the
// bytes unchanged to the one chosen; sharing has no counterpart here and offers the save dialog; the save
// dialog is Qt Quick's file dialog; a file that cannot be written is named with its reason and the
// dialog offered again. Dialogs open over the dialog host.
class DesktopDocumentOutput final : public DocumentOutput {
public:
    using PrinterList = std::function<QCoro::Task<std::vector<PrinterInfo>>()>;
    using PrintJob = std::function<QCoro::Task<void>(QString printer, QString documentName, QByteArray pdf, int copies)>;

    // The print system's printers and jobs unless others are given (tests); the save dialog opens in
    // `folder` (tests), else where the last file was picked or saved, else in the user's documents.
    explicit DesktopDocumentOutput(PrinterList printers = {}, PrintJob job = {}, QString folder = {});

    QCoro::Task<void> print(QByteArray pdf, QString documentName) override;
    QCoro::Task<void> share(QByteArray bytes, QString fileName) override;
    QCoro::Task<bool> save(QString title, QString fileName, QString extension, QByteArray bytes) override;

private:
    PrinterList m_printers;
    PrintJob m_job;
    QString m_folder;
};

}  // namespace halvex
