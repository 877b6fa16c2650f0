/*
 * Finds the route arguments of a router entry and builds the editor's view model from them;
 * without arguments nothing is allocated and the caller gets null.
 */
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_opener.h"

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"
#include "ui/shared/navigation/route_args_of.h"

namespace halvex {

InvoiceEditorViewModel* InvoiceEditorOpener::open(QObject* router, int entryId, QObject* parent) const {
    const auto a = routeArgsOf<InvoiceEditorRouteArgs>(router, entryId);
    if (!a) return nullptr;
    return new InvoiceEditorViewModel(*a, parent);
}

}  // namespace halvex
