// The registry of synchronised tables and the shared local streams of BaseUniversalService; its
// loads, writes, cache mirror and realtime channels are in the files beside it.
#include "data/services/universal/base_universal_service.h"

#include "core/debug_log.h"

#include <stdexcept>

namespace halvex {

// Only stores the `syncState` callable; the store need not exist yet.
BaseUniversalService::BaseUniversalService(BackendClient& client, std::function<SyncStateService&()> syncState,
                                           QObject* parent)
    : QObject(parent), m_client(client), m_syncState(std::move(syncState)) {}

BaseUniversalService::~BaseUniversalService() = default;

void BaseUniversalService::logRegistered(const QString& typeName) const {
    debugLog(u"Registered entity config for "_qs + typeName + u'.');
}

// The reference points into m_entries; registering the type again overwrites the entry in place.
const BaseUniversalService::Entry& BaseUniversalService::entryFor(const QString& typeName) const {
    auto it = m_entries.find(typeName);
    if (it == m_entries.end())
        throw std::logic_error((u"Entity type "_qs + typeName + u" is not registered. Call registerEntity<"_qs +
                                typeName + u">() first."_qs)
                                   .toStdString());
    return it->second;
}

QStringList BaseUniversalService::tableNames() const {
    QStringList out;
    // Walks m_order because m_entries has no order. A type registered again keeps its first
    // position but gives its new table name.
    for (const auto& name : m_order) out << m_entries.at(name).ops->table;
    return out;
}

void BaseUniversalService::disposeStreams() {
    for (auto* keepAlive : {&m_liveKeepAlive, &m_allKeepAlive}) {
        // Cancelled before the streams are forgotten, so no keep-alive listener holds a query
        // open.
        for (auto& [name, sub] : *keepAlive) sub.cancel();
        keepAlive->clear();
    }
    m_liveStreams.clear();
    m_allStreams.clear();
    // These are weak pointers: a stream that someone still listens to lives on, but the next
    // observeById opens a query of its own.
    m_byIdStreams.clear();
}

}  // namespace halvex
