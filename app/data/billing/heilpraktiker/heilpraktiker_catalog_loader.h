#pragma once

#include "data/billing/heilpraktiker/heilpraktiker_catalog_entry.h"

#include <qcoro/qcorotask.h>

#include <vector>

namespace halvex {

class BackendClient;

// The fee catalogue that the service blocks, the appointments' Heilpraktiker items and the invoice
// editor offer: the shared default positions of the backend laid over the built-in catalogue.
class HeilpraktikerCatalogLoader {
public:
    // The merged catalogue; a failed backend read leaves the built-in catalogue (with a debug line).
    static QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> load(BackendClient& client);
    // The same through the registry's backend client; the built-in catalogue when there is none.
    static QCoro::Task<std::vector<HeilpraktikerCatalogEntry>> load();

    // The built-in catalogue in its order, then the loaded positions: a loaded position replaces the
    // built-in one of its key in place, later rows of a key win, unknown keys are appended, rows
    // without type or code are dropped.
    static std::vector<HeilpraktikerCatalogEntry> mergeWithDefaults(const std::vector<HeilpraktikerCatalogEntry>& loaded);

    // The built-in catalogue: the GebüH positions, then the GOÄ positions (read once from the resource).
    static const std::vector<HeilpraktikerCatalogEntry>& builtIn();
};

}  // namespace halvex
