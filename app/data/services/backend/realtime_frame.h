#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace halvex {

// The two text serializers of Phoenix channels, chosen by the socket's "vsn" query parameter: 1.0.0
// sends each message as an object {"join_ref", "ref", "topic", "event", "payload"}, 2.0.0 as the array
// [join_ref, ref, topic, event, payload].
enum class RealtimeSerializer { v1, v2 };

// The serializer of a "vsn" value; an empty value is 1.0.0. None for any other version.
std::optional<RealtimeSerializer> realtimeSerializerOf(std::string_view vsn);
const char* realtimeVsn(RealtimeSerializer serializer);

struct RealtimeFrame {
    nlohmann::ordered_json joinRef;  // null, or the ref of the channel's join
    nlohmann::ordered_json ref;      // null, or the ref of the push a reply answers
    std::string topic;
    std::string event;
    nlohmann::ordered_json payload = nlohmann::ordered_json::object();
};

// The largest frame read, and the deepest nesting of its JSON.
inline constexpr std::size_t kMaxRealtimeFrameBytes = 16 * 1024 * 1024;

std::string encodeRealtimeFrame(const RealtimeFrame& frame, RealtimeSerializer serializer);
// None for a text that is no message of the serializer, larger than maxBytes or nested too deeply.
std::optional<RealtimeFrame> decodeRealtimeFrame(std::string_view text, RealtimeSerializer serializer,
                                                 std::size_t maxBytes = kMaxRealtimeFrameBytes);

// One change event: type INSERT, UPDATE or DELETE; record is the new row (empty for a delete),
// oldRecord the old row (empty for an insert).
struct RealtimeChange {
    QString table;
    QString type;
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    nlohmann::ordered_json oldRecord = nlohmann::ordered_json::object();
    QString commitTimestamp;
};

// The change of a postgres_changes payload ({"ids", "data": {...}}); fields of the wrong kind are
// left empty.
RealtimeChange realtimeChangeOf(const nlohmann::ordered_json& payload);

}  // namespace halvex
