/*
 * Turns a stored exception into text by rethrowing it and letting the catch clauses sort it by
 * type.
 */
#include "core/exception_text.h"

namespace halvex {

QString exceptionText(const std::exception_ptr& error, const QString& unknown) {
    if (!error) return {};
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return QString::fromUtf8(e.what());
    } catch (...) {
        return unknown;
    }
}

}  // namespace halvex
