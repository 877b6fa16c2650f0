#pragma once

#include "ui/shared/rights/right_access.h"

namespace halvex {

// Whether the acting person may import the GKV master data (the right to change the practice's
// settings, which the backend checks on import as well): the entries that lead to the import screen
// show only then.
class GkvImportAccess : public RightAccess {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit GkvImportAccess(QObject* parent = nullptr) : RightAccess(OfficePermission::officeSettings, parent) {}
};

}  // namespace halvex
