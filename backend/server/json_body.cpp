#include "http_types.h"

#include <unordered_map>

namespace halvex::backend {

namespace {

// Builds the value of a body from the parser's events. The ordered container looks for an existing key
// on every insert, which makes an object of n keys take n² steps; here an object past a few keys keeps
// an index of its keys instead. A repeated key keeps its first place and takes the last value, as the
// container's own reading does.
class BodyBuilder {
public:
    using number_integer_t = Json::number_integer_t;
    using number_unsigned_t = Json::number_unsigned_t;
    using number_float_t = Json::number_float_t;
    using string_t = Json::string_t;
    using binary_t = Json::binary_t;

    BodyBuilder(Json& root, std::optional<std::chrono::steady_clock::time_point> deadline)
        : m_root(root), m_deadline(deadline) {}

    bool null() { return place(Json(nullptr)); }
    bool boolean(bool v) { return place(Json(v)); }
    bool number_integer(number_integer_t v) { return place(Json(v)); }
    bool number_unsigned(number_unsigned_t v) { return place(Json(v)); }
    bool number_float(number_float_t v, const string_t&) { return place(Json(v)); }
    bool string(string_t& v) { return place(Json(std::move(v))); }
    bool binary(binary_t& v) { return place(Json::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(Json(Json::value_t::object)); }
    bool start_array(std::size_t) { return open(Json(Json::value_t::array)); }
    bool key(string_t& k) {
        m_key = std::move(k);
        return tick();
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    bool late() const { return m_late; }

private:
    static constexpr std::size_t kIndexFrom = 16;
    struct Level {
        Json* value;
        std::unordered_map<std::string, std::size_t> index;  // filled once the object has kIndexFrom keys
    };

    bool tick() {
        if (m_deadline && (++m_events & 1023) == 0 && std::chrono::steady_clock::now() > *m_deadline) m_late = true;
        return !m_late;
    }
    bool open(Json&& v) {
        Json* at = insert(std::move(v));
        if (!at) return false;
        m_stack.push_back({at, {}});
        return true;
    }
    bool close() {
        m_stack.pop_back();
        return tick();
    }
    bool place(Json&& v) { return insert(std::move(v)) != nullptr; }

    Json* insert(Json&& v) {
        if (!tick()) return nullptr;
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Level& top = m_stack.back();
        if (top.value->is_array()) {
            auto& items = top.value->get_ref<Json::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        auto& entries = static_cast<Json::object_t::Container&>(top.value->get_ref<Json::object_t&>());
        std::size_t found = entries.size();
        if (top.index.empty()) {
            for (std::size_t i = 0; i < entries.size(); ++i)
                if (entries[i].first == m_key) found = i;
        } else if (auto it = top.index.find(m_key); it != top.index.end()) {
            found = it->second;
        }
        if (found < entries.size()) {
            entries[found].second = std::move(v);
            return &entries[found].second;
        }
        entries.emplace_back(std::move(m_key), std::move(v));
        if (!top.index.empty()) {
            top.index.emplace(entries.back().first, entries.size() - 1);
        } else if (entries.size() == kIndexFrom) {
            for (std::size_t i = 0; i < entries.size(); ++i) top.index.emplace(entries[i].first, i);
        }
        return &entries.back().second;
    }

    Json& m_root;
    std::optional<std::chrono::steady_clock::time_point> m_deadline;
    std::vector<Level> m_stack;
    std::string m_key;
    unsigned m_events = 0;
    bool m_late = false;
};

}  // namespace

Json parseRequestJson(const std::string& text, JsonTextError* error,
                      std::optional<std::chrono::steady_clock::time_point> deadline, bool* late) {
    JsonTextError e = JsonTextError::none;
    Json out(Json::value_t::discarded);
    if (late) *late = false;
    if (text.size() > kMaxJsonBodyBytes) {
        e = JsonTextError::tooLarge;
    } else if (jsonNestsDeeper(text, kMaxJsonDepth)) {
        e = JsonTextError::tooDeep;
    } else {
        Json value;
        BodyBuilder builder(value, deadline);
        if (Json::sax_parse(text, &builder)) {
            out = std::move(value);
        } else {
            e = JsonTextError::invalid;
            if (late) *late = builder.late();
        }
    }
    if (error) *error = e;
    return out;
}

}  // namespace halvex::backend
