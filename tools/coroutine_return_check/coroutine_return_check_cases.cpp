// The cases of the co_return check: each `co_return` marked "rejected" fails it, every other one passes
// (here and in the headers coroutine_return_check_cases_*.h).
#include "coroutine_return_check_cases_precompiled.h"

#include <qcoro/qcorotask.h>

#include <QString>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace {

// Mixes an owned vector with a borrowed one, so one local object yields both outcomes. Braced
// initialisation follows declaration order: in Parts{{1}, m_rows}, items becomes {1} and shared
// aliases m_rows.
struct Parts {
    std::vector<int> items;
    std::vector<int>& shared;
};

struct Owner {
    std::vector<int> m_rows;
    std::optional<int> m_count;
    std::optional<std::vector<int>> m_found;
    static inline std::vector<int> s_cache;

    QCoro::Task<std::vector<int>> member() { co_return m_rows; }         // rejected
    QCoro::Task<std::vector<int>> viaThis() { co_return this->m_rows; }  // rejected
    // The const qualifier makes m_rows a const lvalue here, which can only be copied from, so this
    // passes where member() does not.
    QCoro::Task<std::vector<int>> fromConstMember() const { co_return m_rows; }
    QCoro::Task<std::vector<int>> copied() { co_return std::vector<int>(m_rows); }
    // A cheap, trivially copyable type gets no exemption; the explicit temporary in
    // triviallyCopied() is what passes.
    QCoro::Task<std::optional<int>> triviallyCopyable() { co_return m_count; }  // rejected
    QCoro::Task<std::optional<int>> triviallyCopied() { co_return std::optional<int>(m_count); }
    QCoro::Task<std::vector<int>> local() {
        std::vector<int> rows{1};
        co_return rows;
    }
    QCoro::Task<std::vector<int>> memberOfLocal() {
        Parts parts{{1}, m_rows};
        co_return parts.items;
    }
    QCoro::Task<std::vector<int>> referenceMemberOfLocal() {
        Parts parts{{1}, m_rows};
        co_return parts.shared;  // rejected
    }
    QCoro::Task<std::vector<int>> valueOfLocalOptional() {
        std::optional<std::vector<int>> found = m_rows;
        // The dereferenced value is stored inside the local optional, so it belongs to this
        // coroutine, unlike the one in m_found.
        co_return *found;
    }
    QCoro::Task<std::vector<int>> valueOfMemberOptional() { co_return *m_found; }  // rejected
    QCoro::Task<std::vector<int>> pointee() {
        // The const applies to the pointer only; *shared is still a non-const vector living
        // outside the coroutine's own variables.
        const auto shared = std::make_shared<std::vector<int>>();
        co_return *shared;  // rejected
    }
    QCoro::Task<std::vector<int>> referenceToMember() {
        auto& rows = m_rows;
        co_return rows;  // rejected
    }
    QCoro::Task<std::vector<int>> constReferenceToMember() {
        const auto& rows = m_rows;
        co_return rows;
    }
    QCoro::Task<std::vector<int>> staticState() { co_return s_cache; }  // rejected
    QCoro::Task<std::vector<int>> byValue(std::vector<int> rows) { co_return rows; }
    QCoro::Task<std::vector<int>> byReference(std::vector<int>& rows) { co_return rows; }  // rejected
    QCoro::Task<std::vector<int>> binding() {
        std::pair<std::vector<int>, int> pair{{1}, 2};
        // Without an ampersand, the binding copies pair into a hidden local, and rows names that
        // copy's first element, {1}.
        auto [rows, n] = pair;
        co_return rows;
    }
    QCoro::Task<std::vector<int>> bindingOfMember() {
        // With auto&, rows names m_pair.first itself, so the object's state is what gets returned.
        auto& [rows, n] = m_pair;
        co_return rows;  // rejected
    }
    QCoro::Task<QString> converted() { co_return QStringLiteral("x"); }
    QCoro::Task<std::vector<int>> capture() {
        // The captured copy lives in the closure, not in the inner coroutine's locals, and mutable
        // leaves it non-const.
        auto again = [rows = m_rows]() mutable -> QCoro::Task<std::vector<int>> { co_return rows; };  // rejected
        co_return co_await again();
    }
    QCoro::Task<std::vector<int>> constCapture() {
        // Without mutable the call operator is const, and so is rows inside it.
        auto again = [rows = m_rows]() -> QCoro::Task<std::vector<int>> { co_return rows; };
        co_return co_await again();
    }
    template <typename T>
    QCoro::Task<T> forwarded(T& value) {
        // The parameter is a reference, so value is the caller's object; instantiates() makes it
        // m_rows.
        co_return value;  // rejected
    }
    QCoro::Task<std::vector<int>> instantiates() { co_return co_await forwarded(m_rows); }
    QCoro::Task<std::vector<int>> instantiatesIncluded(IncludedOwner& other) {
        co_return co_await other.forwarded(m_rows);
    }

    std::pair<std::vector<int>, int> m_pair;
};

}  // namespace
