#pragma once

#include "data/entities/db/base_entity.h"

#include <functional>
#include <utility>

namespace halvex {

// The link between the master-data form and the anamnesis section while it edits: the section hooks
// in how its answers are collected and the answers it started from; the form asks whether they changed
// and collects them when it saves.
class AnamneseEditController {
public:
    using Collector = std::function<Json()>;

    void attach(Collector collect, Json snapshot) {
        m_collect = std::move(collect);
        m_snapshot = std::move(snapshot);
    }
    void detach() {
        m_collect = nullptr;
        m_snapshot = Json();
    }
    bool attached() const { return bool(m_collect); }
    Json collect() const { return m_collect ? m_collect() : Json::object(); }
    const Json& snapshot() const { return m_snapshot; }
    // False without a section; else whether the collected answers, as JSON text, differ from the start.
    bool hasChanges() const { return m_collect && m_collect().dump() != m_snapshot.dump(); }

private:
    Collector m_collect;
    Json m_snapshot;
};

}  // namespace halvex
