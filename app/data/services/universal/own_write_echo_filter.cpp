#include "data/services/universal/own_write_echo_filter.h"

namespace halvex {

namespace {

struct Key {
    qint64 id;
    Timestamp updatedAt;
};

std::optional<Key> keyOf(const Json& row) {
    if (!row.is_object()) return std::nullopt;
    const auto id = row.find("id");
    const auto updated = row.find("updated_at");
    if (id == row.end() || !id->is_number_integer() || updated == row.end() || !updated->is_string())
        return std::nullopt;
    const auto t = Timestamp::parseIso(QString::fromStdString(updated->get<std::string>()));
    if (!t) return std::nullopt;
    return Key{id->get<qint64>(), t->toUtc()};
}

}  // namespace

void OwnWriteEchoFilter::remember(const QString& table, const Json& row) {
    const auto key = keyOf(row);
    if (!key) return;
    Table& t = m_tables[table];
    if (auto it = t.entries.find(key->id); it != t.entries.end()) {
        it->second.first = key->updatedAt;
        return;
    }
    t.order.push_back(key->id);
    t.entries.emplace(key->id, std::make_pair(key->updatedAt, std::prev(t.order.end())));
    if (int(t.entries.size()) > m_capacity) {
        t.entries.erase(t.order.front());
        t.order.pop_front();
    }
}

bool OwnWriteEchoFilter::isSuperseded(const QString& table, const Json& row) const {
    auto t = m_tables.find(table);
    if (t == m_tables.end()) return false;
    const auto key = keyOf(row);
    if (!key) return false;
    auto it = t->second.entries.find(key->id);
    return it != t->second.entries.end() && key->updatedAt < it->second.first;
}

bool OwnWriteEchoFilter::isEcho(const QString& table, const Json& row) {
    if (isSuperseded(table, row)) return true;
    auto t = m_tables.find(table);
    if (t == m_tables.end()) return false;
    const auto key = keyOf(row);
    if (!key) return false;
    auto it = t->second.entries.find(key->id);
    if (it == t->second.entries.end() || !it->second.first.isSameInstant(key->updatedAt)) return false;
    t->second.order.erase(it->second.second);
    t->second.entries.erase(it);
    return true;
}

int OwnWriteEchoFilter::size(const QString& table) const {
    auto t = m_tables.find(table);
    return t == m_tables.end() ? 0 : int(t->second.entries.size());
}

}  // namespace halvex
