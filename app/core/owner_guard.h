#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <type_traits>

namespace halvex {

// Ties a coroutine's work to the life of the QObject that started it (a view model, a dialog's model, a
// service holding a screen's objects). Made from `this` before the first co_await; after each co_await
// the coroutine asks it before touching the owner again:
//
//     const OwnerGuard self(this);
//     const bool saved = co_await save(std::move(row));   // the write goes on when the page goes
//     toasts->logInfo(where, ...);                        // taken before the wait, as the save's callee
//     if (!self) co_return;                               // only the page's own state is skipped
//     setSaving(false);
//
// The build's coroutine check (tools/coroutine_return_check) refuses a use of `this` (or of a copy of it,
// a reference into the owner, a lambda capturing it, `self->`) after a co_await that no `if (!self)
// co_return;`, `if (self) …`, `self && …` or `self ? … : …` of such a guard stands between. A coroutine
// that is not a member takes the guard as an argument (never a reference or a raw pointer) and reaches the
// owner through it. An owner that ends its work before it is destroyed (on dispose()) gives its flag as
// well: `const OwnerGuard alive(this, m_alive);`.
// Marks a class whose objects outlive the coroutines that reach them (a service's implementation made
// once by the registry; a coroutine's own state object, held by the frame that awaits it); the build's
// coroutine check then lets them use `this` after a wait, and a pointer to one is no owner. Give the
// reason beside it; a name (FooServiceImpl) is no mark.
#if defined(__clang__)
#define HALVEX_OUTLIVES_ITS_COROUTINES [[clang::annotate("halvex-outlives-its-coroutines")]]
#else
#define HALVEX_OUTLIVES_ITS_COROUTINES
#endif

template <typename T>
class OwnerGuard {
    static constexpr bool isObject = std::is_base_of_v<QObject, std::remove_const_t<T>>;

public:
    OwnerGuard() = default;
    // NOLINTNEXTLINE(google-explicit-constructor): made from `this`
    OwnerGuard(T* owner) : m_owner(owner) { static_assert(isObject, "an owner that is no QObject needs its flag"); }
    OwnerGuard(const QPointer<T>& owner) : m_owner(owner) {}  // NOLINT(google-explicit-constructor)
    // An owner whose flag turns false before it is destroyed (on dispose(), or one that is no QObject).
    OwnerGuard(T* owner, const std::shared_ptr<bool>& alive) : m_owner(owner), m_alive(alive) {}
    // An owner that is no QObject and whose flag ends with it.
    OwnerGuard(T* owner, const std::weak_ptr<bool>& alive) : m_owner(owner), m_weak(alive), m_ends(true) {}

    // Whether the owner still exists (and its flag, if it has one, still holds).
    bool alive() const {
        if constexpr (isObject)
            if (m_owner.isNull()) return false;
        if (m_ends) return !m_weak.expired();
        return !m_alive || *m_alive;
    }
    explicit operator bool() const { return alive(); }
    bool isNull() const { return !alive(); }
    T* get() const { return alive() ? pointer() : nullptr; }
    T* data() const { return get(); }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    operator T*() const { return get(); }  // NOLINT(google-explicit-constructor): for APIs taking T*
    operator QPointer<T>() const  // NOLINT(google-explicit-constructor): for APIs taking a QPointer
        requires isObject
    {
        return QPointer<T>(get());
    }

private:
    T* pointer() const {
        if constexpr (isObject) return m_owner.data();
        else return m_owner;
    }

    std::conditional_t<isObject, QPointer<T>, T*> m_owner{};
    std::shared_ptr<const bool> m_alive;
    std::weak_ptr<const bool> m_weak;
    bool m_ends = false;
};

template <typename T>
OwnerGuard(T*) -> OwnerGuard<T>;
template <typename T, typename Flag>
OwnerGuard(T*, Flag) -> OwnerGuard<T>;

}  // namespace halvex
