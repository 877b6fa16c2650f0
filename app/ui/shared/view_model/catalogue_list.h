#pragma once

#include "core/stream.h"
#include "data/entities/office_permissions.h"
#include "data/services/toast/toast_service.h"
#include "ui/shared/view_model/state_view_model.h"
#include "utils/lower_name_order.h"

#include <QPointer>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <vector>

namespace halvex {

// A list screen of one of the practice's own catalogues (rooms, accident insurers): the records by name
// into the state's `list` (a failing feed shows errorText), and the state's canEdit from the
// practice-settings right.
template <typename S, typename R>
void listenToCatalogue(StateViewModel<S>& vm, const Stream<std::vector<R>>& records, std::vector<R> S::*list,
                       const Stream<OfficePermissions>& permissions, QString errorText) {
    vm.listenTo(
        records,
        [&vm, list](const std::vector<R>& rows) {
            S next = vm.state();
            next.*list = sortedByLowerName(rows);
            vm.setState(std::move(next));
        },
        vm.errorToast(std::move(errorText)));
    vm.listenTo(permissions, [&vm](const OfficePermissions& rights) {
        S next = vm.state();
        next.canEdit = rights.can(OfficePermission::officeSettings);
        vm.setState(std::move(next));
    });
}

// Deletes one record of such a catalogue and tells how it went: the info toast `deleted` or the error
// toast `failed` (also when the deletion throws).
inline QCoro::Task<void> removeCatalogueRecord(std::function<QCoro::Task<bool>(qint64)> remove, qint64 id,
                                               ToastRef toasts, QPointer<QObject> where, QString deleted,
                                               QString failed) {
    bool ok = false;
    try {
        ok = co_await remove(id);
    } catch (...) {
        ok = false;
    }
    if (ok)
        toasts->logInfo(where, deleted);
    else
        toasts->logError(where, failed);
}

}  // namespace halvex
