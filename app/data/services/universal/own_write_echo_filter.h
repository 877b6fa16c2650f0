#pragma once

#include "core/timestamp.h"
#include "data/entities/db/base_entity.h"

#include <QString>

#include <list>
#include <unordered_map>

namespace halvex {

// The rows that this service's own writes got back from the backend, per table, so that the realtime
// change the backend sends for the same write is skipped once. At most `capacity` rows per table,
// the oldest dropped first; no expiry by time.
class OwnWriteEchoFilter {
public:
    static constexpr int kCapacity = 200;

    explicit OwnWriteEchoFilter(int capacity = kCapacity) : m_capacity(capacity) {}

    // Remembers the row's id and updated_at; rows without an integer id or a readable updated_at are
    // ignored. A remembered id takes the new time and keeps its place.
    void remember(const QString& table, const Json& row);
    // True when the row is the echo of a remembered write (same id and updated_at); the entry is
    // consumed. A row with the same id and a later updated_at was changed elsewhere: false; one with an
    // earlier updated_at is superseded by the remembered write: true, and the entry stays.
    bool isEcho(const QString& table, const Json& row);
    // True when the row is older (by updated_at) than the own write of it remembered last: that write's
    // returned row already holds it, and writing it would bring back older values. Consumes nothing.
    bool isSuperseded(const QString& table, const Json& row) const;

    int size(const QString& table) const;

private:
    struct Table {
        std::list<qint64> order;  // oldest first
        std::unordered_map<qint64, std::pair<Timestamp, std::list<qint64>::iterator>> entries;
    };

    int m_capacity;
    std::unordered_map<QString, Table> m_tables;
};

}  // namespace halvex
