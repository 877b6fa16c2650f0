/*
 * Translates between Phoenix messages and RealtimeFrame in both wire forms, and reads a change
 * event out of a frame's payload. Decoding is strict about the outer shape, where a wrong topic or
 * event rejects the frame, while realtimeChangeOf() is lenient and leaves unusable fields empty.
 * The same serializer must be used for both directions of a socket, since neither form is accepted
 * as the other.
 */
#include "data/services/backend/realtime_frame.h"

#include "core/safe_json.h"

namespace halvex {

using Json = nlohmann::ordered_json;

std::optional<RealtimeSerializer> realtimeSerializerOf(std::string_view vsn) {
    if (vsn.empty() || vsn == "1.0.0") return RealtimeSerializer::v1;
    if (vsn == "2.0.0") return RealtimeSerializer::v2;
    return std::nullopt;
}

const char* realtimeVsn(RealtimeSerializer serializer) {
    return serializer == RealtimeSerializer::v2 ? "2.0.0" : "1.0.0";
}

std::string encodeRealtimeFrame(const RealtimeFrame& frame, RealtimeSerializer serializer) {
    // Fields are told apart by position, so a missing ref still takes its place as null and the
    // array keeps five elements.
    if (serializer == RealtimeSerializer::v2)
        return Json::array({frame.joinRef, frame.ref, frame.topic, frame.event, frame.payload}).dump();
    Json msg = Json::object();
    msg["topic"] = frame.topic;
    msg["event"] = frame.event;
    msg["payload"] = frame.payload;
    msg["ref"] = frame.ref;
    msg["join_ref"] = frame.joinRef;
    return msg.dump();
}

std::optional<RealtimeFrame> decodeRealtimeFrame(std::string_view text, RealtimeSerializer serializer,
                                                 std::size_t maxBytes) {
    // No separate failure check follows: a result that is neither the expected array nor object
    // fails the shape tests below.
    Json msg = parseJsonLimited<Json>(text, maxBytes);
    RealtimeFrame f;
    if (serializer == RealtimeSerializer::v2) {
        // The size is tested before the elements are indexed. Refs and payload may be of any JSON
        // type; only topic and event must be strings.
        if (!msg.is_array() || msg.size() != 5 || !msg[2].is_string() || !msg[3].is_string()) return std::nullopt;
        f.joinRef = std::move(msg[0]);
        f.ref = std::move(msg[1]);
        f.topic = msg[2].get<std::string>();
        f.event = msg[3].get<std::string>();
        f.payload = std::move(msg[4]);
        return f;
    }
    if (!msg.is_object()) return std::nullopt;
    const auto topic = msg.find("topic"), event = msg.find("event");
    if (topic == msg.end() || event == msg.end() || !topic->is_string() || !event->is_string()) return std::nullopt;
    f.topic = topic->get<std::string>();
    f.event = event->get<std::string>();
    // Absent keys keep the frame's defaults, an empty object for the payload and null for the
    // refs.
    if (auto it = msg.find("payload"); it != msg.end()) f.payload = std::move(*it);
    if (auto it = msg.find("ref"); it != msg.end()) f.ref = std::move(*it);
    if (auto it = msg.find("join_ref"); it != msg.end()) f.joinRef = std::move(*it);
    return f;
}

namespace {

QString textOf(const Json& j, const char* key) {
    if (!j.is_object()) return {};
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

}  // namespace

RealtimeChange realtimeChangeOf(const Json& payload) {
    RealtimeChange change;
    if (!payload.is_object()) return change;
    const auto dataIt = payload.find("data");
    if (dataIt == payload.end() || !dataIt->is_object()) return change;
    const Json& data = *dataIt;
    change.table = textOf(data, "table");
    change.type = textOf(data, "type");
    // A value that is no object, such as the array [1], leaves the empty object in place, so
    // readers can look up columns without checking the type first.
    if (auto it = data.find("record"); it != data.end() && it->is_object()) change.record = *it;
    if (auto it = data.find("old_record"); it != data.end() && it->is_object()) change.oldRecord = *it;
    change.commitTimestamp = textOf(data, "commit_timestamp");
    return change;
}

}  // namespace halvex
