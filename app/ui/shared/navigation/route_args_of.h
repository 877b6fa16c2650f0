#pragma once

#include "ui/shared/navigation/app_router.h"

#include <QObject>

#include <optional>

namespace halvex {

// The arguments of the route entry `entryId` of `router` (an AppRouter), when they are an `Args`.
template <class Args>
std::optional<Args> routeArgsOf(QObject* router, int entryId) {
    auto* r = qobject_cast<AppRouter*>(router);
    const auto args = r ? r->argsFor(entryId) : nullptr;
    const Args* a = args ? args->template as<Args>() : nullptr;
    return a ? std::optional<Args>(*a) : std::nullopt;
}

}  // namespace halvex
