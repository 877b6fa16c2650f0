#pragma once

#include "ui/office/screens/invoice/invoice_editor/invoice_editor_view_model.h"

#include <QtQml/qqmlregistration.h>
#include <QObject>

namespace halvex {

// QML singleton InvoiceEditorOpener: the editor's view model for the router's page with this entry id,
// over the registry's services; owned by `parent`. None without such a page.
class InvoiceEditorOpener : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
public:
    using QObject::QObject;
    Q_INVOKABLE halvex::InvoiceEditorViewModel* open(QObject* router, int entryId, QObject* parent) const;
};

}  // namespace halvex
