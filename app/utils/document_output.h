#pragma once

#include <QByteArray>
#include <QString>

#include <qcoro/qcorotask.h>

#include <memory>

namespace halvex {

// Where documents leave the program: the print dialog, sharing and the save dialog. The desktop's
// implementation is registered at start; tests set a recording one.
class DocumentOutput {
public:
    virtual ~DocumentOutput() = default;
    // Opens the print dialog for the document; the printer chosen gets the bytes unchanged. Throws when
    // no print dialog can be opened (no printer, no print system).
    virtual QCoro::Task<void> print(QByteArray pdf, QString documentName) = 0;
    // Hands the bytes on under the file name.
    virtual QCoro::Task<void> share(QByteArray bytes, QString fileName) = 0;
    // The save dialog with the title, the proposed file name and the allowed extension (without dot);
    // true when the bytes were written, false when the user gave up (a file that cannot be written is
    // reported with its reason and another may be chosen).
    virtual QCoro::Task<bool> save(QString title, QString fileName, QString extension, QByteArray bytes) = 0;

    // The registered output; without one every operation throws.
    static std::shared_ptr<DocumentOutput> shared();
    static void setShared(std::shared_ptr<DocumentOutput> output);
};

}  // namespace halvex
