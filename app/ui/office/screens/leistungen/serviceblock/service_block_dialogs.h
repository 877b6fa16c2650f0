#pragma once

#include "data/billing/heilpraktiker/heilpraktiker_catalog_entry.h"
#include "data/entities/db/heilpraktiker_service_block.h"

#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>
#include <vector>

namespace halvex {

// "Positionen hinzufügen" over the catalogue, with the keys already present ticked and fixed: the
// positions ticked on "Übernehmen" in the catalogue's order (possibly none); nothing when the dialog was
// cancelled or dismissed.
QCoro::Task<std::optional<std::vector<HeilpraktikerCatalogEntry>>> chooseCatalogEntries(
    std::vector<HeilpraktikerCatalogEntry> catalog, QStringList presentKeys);

// "Block übernehmen" over the blocks: the blocks ticked on "Übernehmen" in the given order (possibly
// none); nothing when the dialog was cancelled or dismissed.
QCoro::Task<std::optional<std::vector<HeilpraktikerServiceBlock>>> chooseServiceBlocks(
    std::vector<HeilpraktikerServiceBlock> blocks);

}  // namespace halvex
