#include "ui/office/screens/invoice/invoice_editor/invoice_editor_opener.h"

#include "ui/office/navigation/app_router.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

namespace halvex {

InvoiceEditorViewModel* InvoiceEditorOpener::open(QObject* router, int entryId, QObject* parent) const {
    auto* r = qobject_cast<AppRouter*>(router);
    const auto args = r ? r->argsFor(entryId) : nullptr;
    const auto* a = args ? args->as<InvoiceEditorRouteArgs>() : nullptr;
    if (!a) return nullptr;
    return new InvoiceEditorViewModel(*a, parent);
}

}  // namespace halvex
