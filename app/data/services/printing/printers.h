#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

struct PrinterInfo {
    QString name;         // the queue name
    QString description;  // what the print system shows for it (the name when it has none)
    bool isDefault = false;
};

// The printers of the print system (CUPS on Linux), the default first; empty when none is set up or the
// print system does not answer.
QCoro::Task<std::vector<PrinterInfo>> listPrinters();
// Sends the PDF to the printer as it is, as one job titled documentName; throws with the print system's
// message on failure.
QCoro::Task<void> printPdfBytes(QString printer, QString documentName, QByteArray pdf, int copies = 1);

}  // namespace halvex
