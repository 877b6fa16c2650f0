/*
 * Runs exceptionText over a table of failures, then once more without a fallback argument.
 */
#include "core/exception_text.h"

#include "core/errors.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace halvex {
namespace {

TEST(ExceptionTextTest, GivesTheMessageOfAStdExceptionElseTheFallback) {
    const struct {
        std::exception_ptr error;
        QString unknown;
        QString expected;
    } cases[] = {
        {std::make_exception_ptr(std::runtime_error("Verbindung getrennt")), u"x"_qs, u"Verbindung getrennt"_qs},
        {std::make_exception_ptr(FormatError(u"kein Datum: 31.02."_qs)), u"x"_qs, u"kein Datum: 31.02."_qs},
        {std::make_exception_ptr(std::logic_error("")), u"x"_qs, QString()},
        {std::make_exception_ptr(42), u"unbekannter Fehler"_qs, u"unbekannter Fehler"_qs},
        {std::make_exception_ptr(QString(u"kein std::exception"_qs)), u"unknown error"_qs, u"unknown error"_qs},
        {std::exception_ptr(), u"unbekannter Fehler"_qs, QString()},
    };
    // QString equality treats null and empty strings alike, so both the empty what() and the null
    // pointer match QString().
    for (const auto& c : cases) EXPECT_EQ(exceptionText(c.error, c.unknown), c.expected) << c.expected.toStdString();
    // An int is no std::exception, so with the second argument left out the header's default text
    // comes back.
    EXPECT_EQ(exceptionText(std::make_exception_ptr(7)), u"unknown error"_qs);
}

}  // namespace
}  // namespace halvex
