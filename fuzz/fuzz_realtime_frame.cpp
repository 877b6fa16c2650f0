// The gateway's reading of realtime frames in both serializers: a decoded frame encodes and decodes
// to the same message.
#include "data/services/backend/realtime_frame.h"
#include "http_types.h"

#include <cstdint>
#include <cstdlib>
#include <string_view>

using namespace halvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    for (const RealtimeSerializer s : {RealtimeSerializer::v1, RealtimeSerializer::v2}) {
        const auto frame = decodeRealtimeFrame(text, s, backend::kMaxFrameBytes);
        if (!frame) continue;
        std::string encoded;
        try {
            encoded = encodeRealtimeFrame(*frame, s);
        } catch (const nlohmann::json::type_error&) {
            continue;  // invalid UTF-8 in a string
        }
        const auto again = decodeRealtimeFrame(encoded, s, backend::kMaxFrameBytes);
        if (!again || again->topic != frame->topic || again->event != frame->event || again->ref != frame->ref ||
            again->joinRef != frame->joinRef || again->payload != frame->payload)
            std::abort();
    }
    return 0;
}
