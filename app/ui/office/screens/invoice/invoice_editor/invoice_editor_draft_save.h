#pragma once

// The editor's draft save as a confirmed job holds it: the editor's state read before the first write, the
// services it writes through, and what the editor takes over while it exists.
#include "data/services/toast/toast_service.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_state.h"

#include <QPointer>

#include <qcoro/qcorotask.h>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

class OfficeService;
class UniversalEntityService;
class UniversalOneToManyService;

namespace invoice_editor {

// What a draft save stored, as far as it came.
struct DraftSaveOutcome {
    std::optional<Invoice> invoice;                     // the stored invoice, kept also when a later step failed
    std::optional<std::vector<InvoiceLineDraft>> lines;  // the stored lines with their ids, once replaced
    bool saved = false;                                 // the invoice and all its lines were stored
};

struct DraftSave {
    InvoiceEditorState start;                    // the editor's state when the save was asked for
    std::vector<InvoiceLineDraft> storedLines;   // the stored lines the editor showed (the change's base)
    std::optional<qint64> noShowAppointmentId;
    UniversalEntityService* entities = nullptr;
    UniversalOneToManyService* children = nullptr;
    OfficeService* office = nullptr;
    ToastRef toasts{static_cast<ToastService*>(nullptr)};
    QPointer<QObject> where;
    std::shared_ptr<DraftSaveOutcome> outcome = std::make_shared<DraftSaveOutcome>();
};

// Stores the draft: the invoice row, its lines (with a dunning fee booked meanwhile), the moved service dates
// and the invoiced no-show appointments, each step's failure with its own toast; true when all was stored.
// Touches no editor: it runs to its end when the editor goes.
QCoro::Task<bool> storeDraft(DraftSave save);

}  // namespace invoice_editor
}  // namespace halvex
