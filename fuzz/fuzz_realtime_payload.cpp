// The application's reading of realtime frames and the change rows they carry.
#include "data/entities/row/json_row.h"
#include "data/services/backend/realtime_frame.h"

#include <cstdint>
#include <string_view>

using namespace halvex;

// Decodes the input once with each serializer, reads an accepted frame's payload as a change, and
// runs three row readers over the keys of its new and its old row. Nothing is caught here, so an
// exception leaving one of these calls ends the run.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const RealtimeSerializer s : {RealtimeSerializer::v1, RealtimeSerializer::v2}) {
        const auto frame = decodeRealtimeFrame(text, s);
        if (!frame) continue;
        const RealtimeChange change = realtimeChangeOf(frame->payload);
        for (const auto* row : {&change.record, &change.oldRecord}) {
            const JsonRow r(*row, change.table);
            // The keys come from the row itself, so the readers meet keys that are present with
            // values of unforeseen kinds.
            for (const auto& [key, value] : row->items()) {
                (void)r.text(key);
                (void)r.dateTime(key);
                (void)r.lenientInt(key);
            }
        }
        (void)Timestamp::parseIso(change.commitTimestamp);
    }
    return 0;
}
