#pragma once

#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>
#include <vector>

namespace halvex {

// The process-wide registry of services, looked up by their registered (usually abstract) type. Four kinds:
// at once (an instance), lazy (a factory run at the first lookup), lazy with dispose (as lazy, with a step
// that a reset runs on the instance) and asynchronous (a factory returning a task, started at once; lookups
// fail until it has completed). A reset disposes every registration in the reverse order of registration
// and then removes them all; instances are destroyed in that order too.
class ServiceRegistry {
public:
    enum class Kind { AtOnce, Lazy, LazyWithDispose, Async };
    template <typename T>
    using Dispose = std::function<QCoro::Task<void>(T&)>;

    ServiceRegistry() = default;
    ~ServiceRegistry();
    ServiceRegistry(const ServiceRegistry&) = delete;
    ServiceRegistry& operator=(const ServiceRegistry&) = delete;

    // The registry of the running program. Never destroyed: it owns every service for the life of the
    // process, and closing the window ends the process without a shutdown step.
    static ServiceRegistry& instance();

    template <typename T>
    T& registerSingleton(std::unique_ptr<T> instance, Dispose<T> dispose = {}) {
        T* raw = instance.get();
        Entry& e = add(typeid(T), Kind::AtOnce);
        e.instance = std::shared_ptr<void>(std::move(instance));
        e.dispose = erase(std::move(dispose));
        e.ready = true;
        return *raw;
    }

    // An instance owned elsewhere (a table access object owned by its database).
    template <typename T>
    T& registerReference(T& instance) {
        Entry& e = add(typeid(T), Kind::AtOnce);
        e.instance = std::shared_ptr<void>(static_cast<void*>(&instance), [](void*) {});
        e.ready = true;
        return instance;
    }

    template <typename T>
    void registerLazySingleton(std::function<std::unique_ptr<T>()> factory, Dispose<T> dispose = {}) {
        Entry& e = add(typeid(T), dispose ? Kind::LazyWithDispose : Kind::Lazy);
        e.factory = [f = std::move(factory)]() -> std::shared_ptr<void> { return std::shared_ptr<void>(f()); };
        e.dispose = erase(std::move(dispose));
        e.ready = true;
    }

    // Starts the factory at once; allReady() waits for it.
    template <typename T>
    void registerSingletonAsync(std::function<QCoro::Task<std::unique_ptr<T>>()> factory, Dispose<T> dispose = {}) {
        Entry& e = add(typeid(T), Kind::Async);
        e.dispose = erase(std::move(dispose));
        e.pending.emplace(runAsync(e, [f = std::move(factory)]() -> QCoro::Task<std::shared_ptr<void>> {
            co_return std::shared_ptr<void>(co_await f());
        }));
    }

    // Throws std::logic_error when T is not registered, not ready yet, or its asynchronous factory failed.
    template <typename T>
    T& get() {
        return *static_cast<T*>(resolve(typeid(T)));
    }
    template <typename T>
    bool isRegistered() const {
        return m_index.count(typeid(T)) != 0;
    }
    // Registered and usable now (an asynchronous registration that has completed).
    template <typename T>
    bool isReady() const {
        auto it = m_index.find(typeid(T));
        return it != m_index.end() && it->second->ready;
    }

    // How T was registered; none when it is not.
    template <typename T>
    std::optional<Kind> kindOf() const {
        auto it = m_index.find(typeid(T));
        if (it == m_index.end()) return std::nullopt;
        return it->second->kind;
    }

    // Waits until every asynchronous registration has completed; fails with the first error.
    QCoro::Task<void> allReady();
    // Disposes and removes every registration, newest first. A failing dispose step is written as a
    // warning and the reset goes on.
    QCoro::Task<void> reset();

    std::size_t size() const { return m_entries.size(); }
    // Registered type names in registration order (tests, diagnostics).
    QStringList registeredNames() const;

private:
    struct Entry {
        std::type_index type;
        QString name;
        Kind kind;
        std::shared_ptr<void> instance;
        std::function<std::shared_ptr<void>()> factory;
        std::function<QCoro::Task<void>(void*)> dispose;
        std::optional<QCoro::Task<void>> pending;
        std::exception_ptr error;
        bool ready = false;
    };

    template <typename T>
    static std::function<QCoro::Task<void>(void*)> erase(Dispose<T> dispose) {
        if (!dispose) return {};
        return [d = std::move(dispose)](void* p) -> QCoro::Task<void> { co_await d(*static_cast<T*>(p)); };
    }

    Entry& add(std::type_index type, Kind kind);
    void* resolve(std::type_index type);
    static QCoro::Task<void> runAsync(Entry& entry, std::function<QCoro::Task<std::shared_ptr<void>>()> factory);

    std::vector<std::unique_ptr<Entry>> m_entries;
    std::unordered_map<std::type_index, Entry*> m_index;
};

}  // namespace halvex
