#pragma once

#include <QLibrary>
#include <QString>

namespace halvex {

// A C library opened when it is first needed instead of with the program, so that starting the program
// loads neither it nor the libraries it depends on. Its functions are looked up by name.
class OnDemandLibrary {
public:
    OnDemandLibrary(const QString& name, int majorVersion) : m_library(name, majorVersion) {}

    // The function of that name into `slot`, opening the library on the first call; a function that cannot
    // be had leaves the slot empty and is named by failure().
    template <typename F>
    void bind(F*& slot, const char* name) {
        slot = reinterpret_cast<F*>(m_library.resolve(name));
        if (!slot && m_failure.isEmpty())
            m_failure = m_library.isLoaded() ? m_library.fileName() + QStringLiteral(": ") + QString::fromUtf8(name) +
                                                   QStringLiteral(" fehlt")
                                             : m_library.errorString();
    }

    // Empty while every bound function was found.
    const QString& failure() const { return m_failure; }

private:
    QLibrary m_library;
    QString m_failure;
};

// A library's functions as one record, bound once by `bindAll(library, functions)`; the library stays
// loaded for the life of the process.
template <typename Functions>
struct OnDemandFunctions {
    Functions functions{};
    QString failure;
    // None when a function or the library itself could not be had (failure says which).
    const Functions* get() const { return failure.isEmpty() ? &functions : nullptr; }
};

template <typename Functions, typename BindAll>
OnDemandFunctions<Functions> bindOnDemand(const QString& name, int majorVersion, BindAll bindAll) {
    OnDemandLibrary library(name, majorVersion);
    OnDemandFunctions<Functions> out;
    bindAll(library, out.functions);
    out.failure = library.failure();
    return out;
}

}  // namespace halvex
