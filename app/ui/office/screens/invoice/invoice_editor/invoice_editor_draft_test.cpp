// The rules of a stored draft (payer, service dates, metadata ids, the dunning fee, the appointments to
// mark) and of the sending function's answer (lenient counts, the first failure, the success texts).
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_draft.h"

#include "data/services/backend/backend_exception.h"
#include "ui/office/screens/invoice/invoice_editor/invoice_editor_send_answer.h"

#include <QTime>

#include <gtest/gtest.h>

namespace halvex::invoice_editor {
namespace {

// The minute is always 30, so no start falls on midnight and a comparison with localDay has a real
// difference in time to ignore.
Timestamp at(int day, int hour = 9) { return Timestamp::localFromParts(QDate(2026, 3, day), QTime(hour, 30)); }

// The start day is id % 28 + 1, which is a valid day of March for every id that is not negative;
// id 3 starts on 4 March.
AppointmentWithDetails appointment(qint64 id, const char* status) {
    AppointmentWithDetails a;
    a.appointment.id = id, a.appointment.status = QString::fromUtf8(status), a.appointment.start = at(int(id % 28) + 1);
    return a;
}

TEST(InvoiceDraftRulesTest, PayerTypeOfTheStoredInsuranceTypes) {
    // The near misses matter most here: "privatpatient" pays for itself but "private" is insured,
    // and "self-paying" is on no list and is recognised only by the "self" in it.
    const std::vector<std::pair<std::optional<QString>, const char*>> cases = {
        {std::nullopt, "self_pay"},
        {u"  "_qs, "self_pay"},
        {u"professionalAssociation"_qs, "accident_insurer"},
        {u" BG "_qs, "accident_insurer"},
        {u"selfPayer"_qs, "self_pay"},
        {u"Selbstzahler"_qs, "self_pay"},
        {u"privatpatient"_qs, "self_pay"},
        {u"self-paying"_qs, "self_pay"},
        {u"private"_qs, "insurance"},
        {u"law"_qs, "insurance"},
        {u"other"_qs, "insurance"},
    };
    // Prints the input text with a failure, as all cases share this one check.
    for (const auto& [text, payer] : cases)
        EXPECT_EQ(normalizePayerType(text), QString::fromUtf8(payer)) << text.value_or(u"<none>"_qs).toStdString();
}

TEST(InvoiceDraftRulesTest, ServiceDatesAreStoredOnlyWhenOneWasMoved) {
    // The second start is at 23:30, close to the end of its day, so a day taken in the wrong time
    // zone could slip to the next one.
    const std::vector<Timestamp> starts = {at(2, 8), at(9, 23)};
    // The appointments' own days, at any hour: nothing to store.
    EXPECT_FALSE(serviceDatesForInvoice(starts, std::nullopt));
    // The chosen values are midnights and differ from both starts in the hour, but not in the day.
    EXPECT_FALSE(serviceDatesForInvoice(starts, std::vector{localDay(at(2)), localDay(at(9))}));
    // One day moved: all of them, as local days.
    EXPECT_EQ(serviceDatesForInvoice(starts, std::vector{localDay(at(2)), localDay(at(10))}),
              u"[\"2026-03-02\",\"2026-03-10\"]"_qs);
    // A list that no longer fits the appointments is ignored.
    EXPECT_FALSE(serviceDatesForInvoice(starts, std::vector{localDay(at(3))}));
    EXPECT_EQ(localDay(at(9, 23)), Timestamp::localMidnight(QDate(2026, 3, 9)));
}

TEST(InvoiceDraftRulesTest, MetadataIdsAndTheAppointmentsToMarkNonBillable) {
    // Each appointment has its own role: 3 has a line but was attended, 4 and 5 are fees with a
    // line, and 6 was missed but no line names it, so it must not be marked.
    const std::vector<AppointmentWithDetails> billable = {appointment(3, "completed"), appointment(4, "canceledLate"),
                                                          appointment(5, "didNotShowUp"),
                                                          appointment(6, "didNotShowUp")};
    EXPECT_EQ(invoicedAppointmentIds(std::nullopt, billable), (std::vector<qint64>{3, 4, 5, 6}));
    // Id 9 is not among the billable appointments; the no-show id is returned without being looked
    // up there.
    EXPECT_EQ(invoicedAppointmentIds(9, billable), (std::vector<qint64>{9}));
    EXPECT_TRUE(invoicedAppointmentIds(std::nullopt, {}).empty());

    // Missed or late-cancelled appointments that a line invoices, after the no-show one, each once.
    const std::vector<InvoiceLineDraft> lines = {{.description = u"KG"_qs, .appointmentId = 3},
                                                 {.description = u"Ausfall"_qs, .appointmentId = 5},
                                                 {.description = u"Ausfall"_qs, .appointmentId = 4},
                                                 {.description = u"frei"_qs}};
    // The lines name 5 before 4, but the result follows the order of the billable appointments.
    EXPECT_EQ(appointmentsToMarkNonBillable(std::nullopt, billable, lines), (std::vector<qint64>{4, 5}));
    // As the no-show appointment, 5 moves to the front and is not added again when the loop
    // reaches it.
    EXPECT_EQ(appointmentsToMarkNonBillable(5, billable, lines), (std::vector<qint64>{5, 4}));
}

TEST(InvoiceDraftRulesTest, ADunningFeeOfTheStoredLinesSurvivesUnlessTheLinesHoldOne) {
    // Written in lowercase and with spaces around it, to show that a fee is recognised regardless
    // of both.
    const InvoiceItem fee{
        .id = 40, .invoiceId = 1, .description = u" mahngebühr "_qs, .quantity = 1, .unitPriceCents = 500};
    InvoiceItem oldFee = fee;
    oldFee.id = 41, oldFee.deleted = true;
    const InvoiceItem other{.id = 42, .invoiceId = 1, .description = u"KG"_qs, .quantity = 2, .unitPriceCents = 2500};
    const std::vector<InvoiceLineDraft> lines = {{.description = u"MT"_qs, .unitPriceCents = 3000}};

    // Of the three stored items only the live fee is added: 42 is an ordinary line and 41 is
    // deleted. That makes two lines, with the fee last.
    const std::vector<InvoiceLineDraft> merged = withServerBookedItems(lines, {other, oldFee, fee});
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[1], InvoiceLineDraft::fromItem(fee));
    std::vector<InvoiceLineDraft> withFee = lines;
    // The amount differs from the stored 500 on purpose: the line's 700 must stay and the stored
    // fee must not be appended.
    withFee.push_back({.description = u"Mahngebühr"_qs, .unitPriceCents = 700});
    EXPECT_EQ(withServerBookedItems(withFee, {fee}), withFee);
}

TEST(InvoiceDraftRulesTest, StoredRowsShareOneCreationTimeAndKeepTheTextAsTyped) {
    // One line is already stored and has an id but no appointment; the other is new and has the
    // reverse. Together they show that either optional passes through empty or filled.
    const std::vector<InvoiceLineDraft> lines = {
        {.itemId = 7, .description = u" KG "_qs, .quantity = 3, .unitPriceCents = 2500},
        {.description = u"Fahrt"_qs, .quantity = 1, .unitPriceCents = 1200, .appointmentId = 9}};
    const std::vector<InvoiceItem> items = invoiceItemsToStore(lines, 5, 1, at(12));
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].id, 7);
    EXPECT_EQ(items[0].description, u" KG "_qs);
    EXPECT_EQ(items[0].totalCents, 7500);
    EXPECT_EQ(items[1].appointmentId, 9);
    for (const InvoiceItem& i : items) {
        EXPECT_EQ(i.invoiceId, 5);
        EXPECT_EQ(i.officeId, 1);
        EXPECT_EQ(i.createdAt, at(12));
    }
    // Compares whole lines after the way there and back, so a field dropped in either direction
    // fails here, and the new line must still have no id.
    EXPECT_EQ(linesOfItems(items), lines);
}

TEST(InvoiceDraftRulesTest, LogTextsNameTheFailureNeverTheBackendMessage) {
    // The message holds personal data, as a backend's conflict message may. The expected text
    // keeps only kind, status and code, whereas the local failure's text passes unchanged.
    const auto backend = std::make_exception_ptr(
        BackendException(BackendException::Kind::Rest, 409, u"23505"_qs, u"Key (email)=(ida@example.org) exists"_qs));
    EXPECT_EQ(failureLogText(backend), u"backend rest status 409 code 23505"_qs);
    EXPECT_EQ(failureLogText(std::make_exception_ptr(std::logic_error("no services"))), u"no services"_qs);
}

TEST(InvoiceSendAnswerTest, CountsAreReadLeniently) {
    // Fractions are cut towards zero, so 2.9 gives 2 and -2.9 gives -2. Text counts only as a
    // whole number, with spaces around it allowed, which makes "2.0" zero. A boolean is no count,
    // and 1e30 does not fit into 64 bits, so it gives 0 as well.
    const std::vector<std::pair<Json, qint64>> cases = {
        {Json(2), 2},     {Json(2.0), 2},    {Json(2.9), 2},     {Json(-2.9), -2}, {Json("2"), 2},     {Json(" 3 "), 3},
        {Json("2.0"), 0}, {Json("zwei"), 0}, {Json(nullptr), 0}, {Json(true), 0},  {Json::array(), 0}, {Json(1e30), 0},
    };
    for (const auto& [value, count] : cases) EXPECT_EQ(asInt(&value), count) << value.dump();
    // A null pointer stands for an absent value and reads as zero.
    EXPECT_EQ(asInt(nullptr), 0);

    // Only the first entry is looked at: a null there means no failure text, even though "b"
    // follows. A number is turned into text.
    const Json empty = Json::array(), nullFirst = Json::array({nullptr, "b"}), numbered = Json::array({17});
    EXPECT_FALSE(firstFailure(&empty));
    EXPECT_FALSE(firstFailure(&nullFirst));
    EXPECT_EQ(firstFailure(&numbered), u"17"_qs);

    // Only the JSON true counts as processed.
    EXPECT_TRUE(SendInvoiceAnswer::read({{"ok", true}}).ok);
    EXPECT_FALSE(SendInvoiceAnswer::read({{"ok", "true"}}).ok);
    EXPECT_FALSE(SendInvoiceAnswer::read({{"ok", 1}}).ok);
    EXPECT_FALSE(SendInvoiceAnswer::read(Json::array({Json{{"ok", true}}})).ok);
    // Mixes the forms an answer may take: the text "2" reads as 2, 1.0 as 1, null as 0, and the
    // absent "created" also as 0. The braces around the failure text make it a list with one
    // entry.
    const SendInvoiceAnswer a = SendInvoiceAnswer::read(
        {{"ok", true}, {"sent", "2"}, {"failed", 1.0}, {"letters", nullptr}, {"failures", {"invoice 5: no_email"}}});
    EXPECT_EQ(a.sent, 2);
    EXPECT_EQ(a.failed, 1);
    EXPECT_EQ(a.letters, 0);
    EXPECT_EQ(a.created, 0);
    EXPECT_EQ(a.firstFailure, u"invoice 5: no_email"_qs);
}

TEST(InvoiceSendAnswerTest, TheSuccessMessageFollowsHowTheInvoiceWentOut) {
    struct Case {
        SendInvoiceAnswer answer;
        const char16_t* name;
        const char16_t* message;
    };
    // The cases fix which count decides. Sent mail comes before letters, and letters before
    // created or reused invoices, whose zero parts are left out of the text. Negative counts are
    // treated like zero and lead to the general message. With an empty name the sentence either
    // drops it or says "Der Patient".
    const std::vector<Case> cases = {
        {{.ok = true, .sent = 1, .letters = 1}, u"Ida Voss", u"Rechnung wurde an den Patienten Ida Voss verschickt."},
        {{.ok = true, .sent = 1}, u"", u"Rechnung wurde verschickt."},
        {{.ok = true, .reused = 1, .letters = 1},
         u"Ida Voss",
         u"Ida Voss bekommt Post statt E-Mail — die Rechnung liegt jetzt im Briefversand."},
        {{.ok = true, .letters = 2},
         u"",
         u"Der Patient bekommt Post statt E-Mail — die Rechnung liegt jetzt im Briefversand."},
        {{.ok = true, .created = 2, .reused = 1}, u"Ida Voss", u"Rechnung: 2 erstellt, 1 wiederverwendet."},
        {{.ok = true, .reused = 1}, u"Ida Voss", u"Rechnung: 1 wiederverwendet."},
        {{.ok = true, .sent = -1, .letters = -1}, u"Ida Voss", u"Rechnung wurde verarbeitet."},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sendSuccessMessage(c.answer, QString::fromUtf16(c.name)), QString::fromUtf16(c.message));
}

}  // namespace
}  // namespace halvex::invoice_editor
