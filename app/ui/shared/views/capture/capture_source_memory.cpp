/*
 * Reads and stores the last capture source through one RememberedText shared by all instances,
 * passing the text on unchecked.
 */
#include "ui/shared/views/capture/capture_source_memory.h"

#include "ui/shared/views/remembered_text.h"

namespace halvex {

namespace {
const RememberedText kLastSource(u"capture_tabs_last_source"_qs);
}  // namespace

QString CaptureSourceMemory::last() const { return kLastSource.value(); }

void CaptureSourceMemory::remember(const QString& source) { kLastSource.remember(source); }

}  // namespace halvex
