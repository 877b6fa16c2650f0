#pragma once

#include <nlohmann/json.hpp>

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace halvex {

// Builds a value of an insertion-ordered JSON type (nlohmann::ordered_json) from the parser's events in
// linear time. The ordered container looks for an existing key on every insert, which makes an object of
// n keys take n² steps; here an object past a few keys keeps an index of its keys instead. A repeated key
// keeps its first place and takes the last value, as the container's own reading does. `stop`, when
// given, is asked every 1024 events; answering true ends the parse as a failure.
template <typename J>
class OrderedJsonBuilder {
public:
    using number_integer_t = typename J::number_integer_t;
    using number_unsigned_t = typename J::number_unsigned_t;
    using number_float_t = typename J::number_float_t;
    using string_t = typename J::string_t;
    using binary_t = typename J::binary_t;

    OrderedJsonBuilder(J& root, std::function<bool()> stop = {}) : m_root(root), m_stop(std::move(stop)) {}

    bool null() { return place(J(nullptr)); }
    bool boolean(bool v) { return place(J(v)); }
    bool number_integer(number_integer_t v) { return place(J(v)); }
    bool number_unsigned(number_unsigned_t v) { return place(J(v)); }
    bool number_float(number_float_t v, const string_t&) { return place(J(v)); }
    bool string(string_t& v) { return place(J(std::move(v))); }
    bool binary(binary_t& v) { return place(J::binary(std::move(v))); }
    bool start_object(std::size_t) { return open(J(J::value_t::object)); }
    bool start_array(std::size_t) { return open(J(J::value_t::array)); }
    bool key(string_t& k) {
        m_key = std::move(k);
        return tick();
    }
    bool end_object() { return close(); }
    bool end_array() { return close(); }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) { return false; }

    // The parse ended because `stop` answered true.
    bool stopped() const { return m_stopped; }

private:
    static constexpr std::size_t kIndexFrom = 16;
    struct Level {
        J* value;
        std::unordered_map<string_t, std::size_t> index;  // filled once the object has kIndexFrom keys
    };

    bool tick() {
        if (m_stop && (++m_events & 1023) == 0 && m_stop()) m_stopped = true;
        return !m_stopped;
    }
    bool open(J&& v) {
        J* at = insert(std::move(v));
        if (!at) return false;
        m_stack.push_back({at, {}});
        return true;
    }
    bool close() {
        m_stack.pop_back();
        return tick();
    }
    bool place(J&& v) { return insert(std::move(v)) != nullptr; }

    J* insert(J&& v) {
        if (!tick()) return nullptr;
        if (m_stack.empty()) {
            m_root = std::move(v);
            return &m_root;
        }
        Level& top = m_stack.back();
        if (top.value->is_array()) {
            auto& items = top.value->template get_ref<typename J::array_t&>();
            items.push_back(std::move(v));
            return &items.back();
        }
        // The ordered map is a vector of pairs: appended to directly, past its own key search.
        auto& entries = static_cast<typename J::object_t::Container&>(top.value->template get_ref<typename J::object_t&>());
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

    J& m_root;
    std::function<bool()> m_stop;
    std::vector<Level> m_stack;
    string_t m_key;
    unsigned m_events = 0;
    bool m_stopped = false;
};

// Whether J keeps its keys in insertion order in a vector (nlohmann::ordered_json and its kin).
template <typename J>
concept VectorOrderedJson = requires { typename J::object_t::Container; };

// `text` as a J: a discarded value when it is not JSON (or `stop` ended the parse). Linear in the keys of
// every object for the ordered kinds; the others sort their keys anyway.
template <typename J>
J parseJsonLinear(std::string_view text, std::function<bool()> stop = {}, bool* stopped = nullptr) {
    if (stopped) *stopped = false;
    if constexpr (VectorOrderedJson<J>) {
        J value;
        OrderedJsonBuilder<J> builder(value, std::move(stop));
        if (J::sax_parse(text, &builder)) return value;
        if (stopped) *stopped = builder.stopped();
        return J(J::value_t::discarded);
    } else {
        return J::parse(text.begin(), text.end(), nullptr, false);
    }
}

}  // namespace halvex
