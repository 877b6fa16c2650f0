#pragma once

#include "ui/shared/rights/right_access.h"

namespace halvex {

// Whether the person acting on the device may read the history (the backend reads the log to holders
// of the same right only): the history buttons show only then.
class HistoryAccess : public RightAccess {
    Q_OBJECT
    QML_ELEMENT
public:
    explicit HistoryAccess(QObject* parent = nullptr) : RightAccess(OfficePermission::viewHistory, parent) {}
};

}  // namespace halvex
