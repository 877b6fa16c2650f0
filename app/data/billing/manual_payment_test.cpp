/*
 * Checks the reading of the backend's answer from literal JSON, and the request through a fake
 * call that records its arguments, so neither test needs a server.
 */
#include "data/billing/manual_payment.h"

#include "test_support/test_util.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

TEST(ManualPaymentTest, OnlyAnOkAnswerWithAWholeCountAboveZeroMarksThePayment) {
    const struct {
        const char* answer;
        bool marked;
    } cases[] = {
        {R"({"ok": true, "updated": 1})", true},
        {R"({"ok": true, "updated": 2})", true},
        {R"({"ok": true, "updated": "3"})", true},
        {R"({"ok": true, "updated": 0})", false},
        {R"({"ok": true, "updated": "0"})", false},
        {R"({"ok": true, "updated": -1})", false},
        // Not an integer when read as text.
        {R"({"ok": true, "updated": 1.5})", false},
        {R"({"ok": true, "updated": "1.5"})", false},
        {R"({"ok": true, "updated": "eins"})", false},
        {R"({"ok": true, "updated": true})", false},
        {R"({"ok": true, "updated": 18446744073709551615})", false},
        {R"({"ok": true})", false},
        {R"({"ok": false, "updated": 1})", false},
        {R"({"ok": "true", "updated": 1})", false},
        {R"({"updated": 1})", false},
        {R"([1])", false},
        {R"(null)", false},
    };
    // 18446744073709551615 parses as an unsigned JSON number and dumps in full, but exceeds
    // qint64, so the text conversion fails instead of wrapping to -1.
    for (const auto& c : cases) EXPECT_EQ(manualPaymentMarked(Json::parse(c.answer)), c.marked) << c.answer;
}

TEST(ManualPaymentTest, TheCallNamesTheInvoiceAndTheTrimmedReason) {
    QString name;
    Json body;
    // Has no captures, so the coroutine depends only on its by-value parameter, which lives in its
    // own frame.
    const auto answer = [](Json a) -> QCoro::Task<Json> { co_return a; };
    const bool marked = test::await(markInvoicePaidAtBackend(
        [&name, &body, answer](QString n, Json b) {
            name = n;
            body = b;
            return answer(Json{{"ok", true}, {"updated", 1}});
        },
        42, u"  Barzahlung \n"_qs));
    EXPECT_TRUE(marked);
    EXPECT_EQ(name, u"mark_invoices_paid"_qs);
    // The inner {42} becomes a one-element array, like the list of ids sent, and the reason has
    // lost its blanks and line break.
    EXPECT_EQ(body, Json({{"invoice_ids", {42}}, {"payment_reason", "Barzahlung"}}));
}

}  // namespace
}  // namespace halvex
