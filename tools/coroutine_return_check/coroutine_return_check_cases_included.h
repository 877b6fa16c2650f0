// A project header that reaches the cases through coroutine_return_check_cases_precompiled.h.
#pragma once
#include <qcoro/qcorotask.h>

#include <vector>

struct IncludedOwner {
    std::vector<int> m_rows;
    QCoro::Task<std::vector<int>> member() { co_return m_rows; }  // rejected
    template <typename T>
    QCoro::Task<T> forwarded(T& value) {
        co_return value;  // rejected
    }
};
