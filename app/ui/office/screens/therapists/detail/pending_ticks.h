#pragma once

#include <algorithm>
#include <deque>
#include <optional>
#include <vector>

namespace halvex {

// The ticks a user made in a set-valued column (roles, service blocks) that the stored record may not
// show yet: the page shows them over every record that arrives, and their writes go out one at a time in
// the order ticked. A tick stays over the records until all its writes have ended and a record shows it,
// so that a record read before the write (a late emission of the cache) never takes it back; a tick
// whose last write failed leaves the member to the next record.
template <typename T>
class PendingTicks {
public:
    struct Write {
        T member;
        bool selected = false;
    };

    // The user set a member: shown from now on, its write queued.
    void tick(const T& member, bool selected) {
        Entry& e = entryOf(member);
        e.selected = selected;
        e.failed = false;
        ++e.outstanding;
        m_queue.push_back({member, selected});
    }

    // Starts the sending of the queue; false while a sender runs (it takes the new write too).
    bool startSending() {
        if (m_sending) return false;
        m_sending = true;
        return true;
    }
    void stopSending() { m_sending = false; }
    // The next write to send; none when the queue is empty.
    std::optional<Write> takeNext() {
        if (m_queue.empty()) return std::nullopt;
        Write w = m_queue.front();
        m_queue.pop_front();
        return w;
    }
    // A write of the member ended.
    void written(const T& member, bool ok) {
        const auto it = find(member);
        if (it == m_entries.end()) return;
        if (it->outstanding > 0) --it->outstanding;
        if (!ok && it->outstanding == 0) it->failed = true;
    }

    // A stored set arrived: the ticks it settles are done.
    void settle(const std::vector<T>& stored) {
        std::erase_if(m_entries, [&](const Entry& e) {
            return e.outstanding == 0 && (e.failed || contains(stored, e.member) == e.selected);
        });
    }
    // The stored set with the open ticks applied: members ticked on are added at the end, in tick order.
    std::vector<T> shownOver(std::vector<T> stored) const {
        for (const Entry& e : m_entries) {
            const auto it = std::find(stored.begin(), stored.end(), e.member);
            if (e.selected && it == stored.end()) stored.push_back(e.member);
            if (!e.selected && it != stored.end()) stored.erase(it);
        }
        return stored;
    }
    bool isEmpty() const { return m_entries.empty(); }

private:
    struct Entry {
        T member;
        bool selected = false;
        int outstanding = 0;
        bool failed = false;
    };
    static bool contains(const std::vector<T>& set, const T& member) {
        return std::find(set.begin(), set.end(), member) != set.end();
    }
    typename std::vector<Entry>::iterator find(const T& member) {
        return std::find_if(m_entries.begin(), m_entries.end(), [&](const Entry& e) { return e.member == member; });
    }
    Entry& entryOf(const T& member) {
        const auto it = find(member);
        if (it != m_entries.end()) return *it;
        m_entries.push_back({.member = member});
        return m_entries.back();
    }

    std::vector<Entry> m_entries;  // in the order first ticked
    std::deque<Write> m_queue;
    bool m_sending = false;
};

}  // namespace halvex
