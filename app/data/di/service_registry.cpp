#include "data/di/service_registry.h"

#include "core/debug_log.h"
#include "core/exception_text.h"

#include <QStringList>

#include <cxxabi.h>

#include <cstdlib>

namespace halvex {

namespace {

QString typeName(const std::type_index& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    QString name = QString::fromUtf8(status == 0 && demangled ? demangled : type.name());
    std::free(demangled);
    return name;
}

}  // namespace

ServiceRegistry::~ServiceRegistry() {
    // Destroy newest first, as a reset does.
    while (!m_entries.empty()) m_entries.pop_back();
}

ServiceRegistry& ServiceRegistry::instance() {
    static ServiceRegistry* registry = new ServiceRegistry;
    return *registry;
}

ServiceRegistry::Entry& ServiceRegistry::add(std::type_index type, Kind kind) {
    if (m_index.count(type)) throw std::logic_error("Service already registered: " + typeName(type).toStdString());
    m_entries.push_back(std::make_unique<Entry>(Entry{type, typeName(type), kind}));
    Entry& e = *m_entries.back();
    m_index.emplace(type, &e);
    return e;
}

void* ServiceRegistry::resolve(std::type_index type) {
    auto it = m_index.find(type);
    if (it == m_index.end()) throw std::logic_error("Service not registered: " + typeName(type).toStdString());
    Entry& e = *it->second;
    if (e.error)
        throw std::logic_error("Service failed to start: " + e.name.toStdString() + ": " + exceptionText(e.error).toStdString());
    if (!e.ready) throw std::logic_error("Service not ready yet: " + e.name.toStdString());
    if (!e.instance && e.factory) e.instance = e.factory();
    return e.instance.get();
}

QCoro::Task<void> ServiceRegistry::runAsync(Entry& entry, std::function<QCoro::Task<std::shared_ptr<void>>()> factory) {
    try {
        entry.instance = co_await factory();
        entry.ready = true;
    } catch (...) {
        entry.error = std::current_exception();
    }
}

QCoro::Task<void> ServiceRegistry::allReady() {
    for (std::size_t i = 0; i < m_entries.size(); ++i) {
        Entry* e = m_entries[i].get();
        if (e->pending) {
            auto task = std::move(*e->pending);
            e->pending.reset();
            co_await std::move(task);
        }
        if (e->error) std::rethrow_exception(e->error);
    }
}

QCoro::Task<void> ServiceRegistry::reset() {
    // An asynchronous registration still running finishes first, so nothing writes into a removed entry.
    for (auto& e : m_entries)
        if (e->pending) {
            auto task = std::move(*e->pending);
            e->pending.reset();
            co_await std::move(task);
        }
    while (!m_entries.empty()) {
        std::unique_ptr<Entry> e = std::move(m_entries.back());
        m_entries.pop_back();
        m_index.erase(e->type);
        if (e->instance && e->dispose) {
            try {
                co_await e->dispose(e->instance.get());
            } catch (const std::exception& ex) {
                debugLog(u"⚠️ Registry-Reset: "_qs + e->name + u" liess sich nicht beenden: "_qs + QString::fromUtf8(ex.what()));
            }
        }
        e.reset();  // destroys the instance before the next older one is disposed
    }
}

QStringList ServiceRegistry::registeredNames() const {
    QStringList names;
    for (const auto& e : m_entries) names << e->name;
    return names;
}

}  // namespace halvex
