// The application's reading of backend rows: every rule of the row toolkit on every key of a row from
// outside. A wrong kind or format may only ever fail with TypeError or FormatError.
#include "core/safe_json.h"
#include "data/entities/row/json_row.h"

#include <cstdint>
#include <string_view>

using namespace halvex;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const auto row = parseJsonLimited<nlohmann::ordered_json>(
        std::string_view(reinterpret_cast<const char*>(data), size), kMaxJsonReplyBytes);
    if (!row.is_object()) return 0;
    const JsonRow r(row, u"fuzz");
    for (const auto& item : row.items()) {
        const std::string& key = item.key();
        const auto& value = item.value();
        const std::string_view k = key;
        auto guarded = [](auto&& f) {
            try {
                f();
            } catch (const TypeError&) {
            } catch (const FormatError&) {
            }
        };
        guarded([&] { (void)r.lenientInt(k); });
        guarded([&] { (void)r.text(k); });
        guarded([&] { (void)r.dateTime(k); });
        guarded([&] { (void)r.calendarDate(k); });
        guarded([&] { (void)r.dateTimeOrNow(k); });
        guarded([&] { (void)r.textList(k); });
        guarded([&] { (void)r.trueOnly(k); });
        guarded([&] { (void)r.strictNumber(k); });
        guarded([&] { (void)r.strictInt(k); });
        guarded([&] { (void)r.strictText(k); });
        guarded([&] { (void)r.strictBool(k); });
        guarded([&] { (void)r.strictDateTime(k); });
        guarded([&] { (void)r.requiredDateTime(k); });
        guarded([&] { (void)textForm(value); });
        guarded([&] { (void)kindName(value); });
    }
    return 0;
}
