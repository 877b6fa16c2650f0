/*
 * Checks the display texts, chargeback detection, name comparison and counting of bank receipts,
 * and the reading of a fetch answer. Nearly all receipts come from one helper that fills in just
 * the fields the rules look at, and a test sets further fields by hand where it needs them. Most
 * tests walk a table of cases under SCOPED_TRACE, so a failure names its row. No backend is
 * involved: of the service, only the static summaryOf is called.
 */
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_receipts.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

// Builds an unassigned receipt unless told otherwise. `matched` fills matchedInvoiceId only;
// invoiceId stays as the entity sets it.
BankTransaction receipt(double amount, const QString& status = u"unmatched"_qs, const QString& purpose = {},
                        std::optional<qint64> matched = std::nullopt) {
    BankTransaction t;
    t.id = 1;
    t.amount = amount;
    t.matchingStatus = status;
    t.purpose = purpose;
    t.matchedInvoiceId = matched;
    return t;
}

TEST(BankReceiptsTest, Chargebacks) {
    struct Case {
        const char* name;
        BankTransaction t;
        bool chargeback;
    };
    // "Miete" is no chargeback word and matchedInvoiceId is not set, so only invoiceId can make
    // this one a chargeback.
    BankTransaction linked = receipt(-20, u"unmatched"_qs, u"Miete"_qs);
    linked.invoiceId = 7;
    // The purpose is empty here, which leaves the booking text as the only place to find the word.
    // Upper case and "Ü" show that the text is normalised before the search.
    BankTransaction booking = receipt(-20);
    booking.bookingText = u"RÜCKGABE LASTSCHRIFT"_qs;
    const std::vector<Case> cases{
        {"umlaut word in the purpose", receipt(-50, u"unmatched"_qs, u"Rücklastschrift R2603-4"_qs), true},
        {"the same money coming in", receipt(50, u"unmatched"_qs, u"Rücklastschrift R2603-4"_qs), false},
        {"linked by invoiceId only", linked, true},
        {"linked by matchedInvoiceId", receipt(-1, u"matched"_qs, u"Miete"_qs, 3), true},
        {"word in the booking text, upper case", booking, true},
        {"negative without word or link", receipt(-20, u"unmatched"_qs, u"Miete"_qs), false},
        {"zero amount with a link", receipt(0, u"matched"_qs, u"Retoure"_qs, 3), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(BankTransactionDisplay(c.t).isChargeback(), c.chargeback);
    }
    // Settled once assigned or marked.
    EXPECT_TRUE(BankTransactionDisplay(receipt(-5, u"unmatched"_qs, u"Retoure"_qs)).isUnsettledChargeback());
    // Being linked to an invoice is not enough to settle a chargeback; the status has to be
    // "matched" or "other_output".
    EXPECT_TRUE(BankTransactionDisplay(receipt(-5, u"amount_mismatch"_qs, u"Retoure"_qs, 3)).isUnsettledChargeback());
    EXPECT_FALSE(BankTransactionDisplay(receipt(-5, u"matched"_qs, u"Retoure"_qs, 3)).isUnsettledChargeback());
    EXPECT_FALSE(BankTransactionDisplay(receipt(-5, u"other_output"_qs, u"Retoure"_qs)).isUnsettledChargeback());
}

TEST(BankReceiptsTest, LabelsColoursAndExplanations) {
    struct Case {
        BankTransaction t;
        const char* label;
        quint32 color;
        // Only the beginning is compared, so the rest of an explanation can be reworded without
        // touching the test.
        const char* explanationStart;
    };
    // The first two rows differ only in the sign of the amount: -5 with status "matched" is a
    // chargeback, +5 is an assigned receipt. The last row uses a made-up status, which must look
    // the same as "unmatched".
    const std::vector<Case> cases{
        {receipt(-5, u"matched"_qs, {}, 3), "Rückbuchung", 0xFFC34A36, "Diese Buchung nimmt Geld zurück"},
        {receipt(5, u"matched"_qs, {}, 3), "Zugeordnet", 0xFF318843, "Dieser Kontoeingang wurde einer Rechnung"},
        {receipt(5, u"amount_mismatch"_qs, {}, 3), "Teilzahlung", 0xFF008EA8, "Dieser Kontoeingang wurde als Teilzahlung"},
        {receipt(5, u"other_output"_qs), "Sonstige Einnahme", 0xFF318843, "Dieser Kontoeingang wurde als sonstige"},
        {receipt(5, u"unmatched"_qs), "Keine Rechnung", 0xFFC34A36, "Diesem Kontoeingang konnte noch keine"},
        {receipt(5, u"irgendwas"_qs), "Keine Rechnung", 0xFFC34A36, "Diesem Kontoeingang konnte noch keine"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const BankTransactionDisplay d(c.t);
        // The labels are UTF-8 literals with umlauts, so they are decoded as such before the
        // comparison.
        EXPECT_EQ(d.statusLabel(), QString::fromUtf8(c.label));
        EXPECT_EQ(d.statusColor(), c.color);
        EXPECT_TRUE(d.statusExplanation().startsWith(QString::fromUtf8(c.explanationStart)))
            << d.statusExplanation().toStdString();
    }
}

TEST(BankReceiptsTest, Tooltips) {
    struct Case {
        BankTransaction t;
        QString number;
        std::optional<QString> expected;
        bool overpaid;
        QString tooltip;
    };
    // Most rows leave out the invoice number, given as "-", or come in pairs with and without it.
    // The over-payment row is the only one to pass an expected amount, and the row with a purpose
    // of blanks must end without a second line.
    const std::vector<Case> cases{
        {receipt(-12.5, u"unmatched"_qs, u"Retoure"_qs), u"-"_qs, {}, false, u"Rückbuchung über -12,50 €"_qs},
        {receipt(-12.5, u"matched"_qs, {}, 3), u"R2603-4"_qs, {}, false, u"Rückbuchung über -12,50 € zur Rechnung R2603-4"_qs},
        {receipt(120, u"matched"_qs, {}, 3), u"-"_qs, {}, false, u"Rechnung automatisch zugeordnet"_qs},
        {receipt(120, u"matched"_qs, {}, 3), u"R2603-4"_qs, {}, false, u"Rechnung automatisch zugeordnet: R2603-4"_qs},
        {receipt(60, u"amount_mismatch"_qs, {}, 3), u"-"_qs, {}, false, u"Als Teilzahlung einer Rechnung zugeordnet.\nBetrag: 60,00 €"_qs},
        {receipt(150, u"amount_mismatch"_qs, {}, 3), u"R2603-4"_qs, u"120,00 €"_qs, true,
         u"Als Überzahlung der Rechnung R2603-4 zugeordnet.\nGezahlt: 150,00 € · Erwartet: 120,00 €"_qs},
        {receipt(5, u"other_output"_qs), u"-"_qs, {}, false, u"Als sonstige Einnahme markiert"_qs},
        {receipt(5, u"unmatched"_qs, u"  "_qs), u"-"_qs, {}, false, u"Keine passende Rechnung gefunden"_qs},
        {receipt(5, u"unmatched"_qs, u" Miete März "_qs), u"-"_qs, {}, false, u"Keine passende Rechnung gefunden.\nMiete März"_qs},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tooltip.toStdString());
        EXPECT_EQ(BankTransactionDisplay(c.t).statusTooltip(c.number, c.expected, c.overpaid), c.tooltip);
    }
}

TEST(BankReceiptsTest, FormattedFieldsAndManualAssignment) {
    // The blanks around the purpose test the trimming, and the lower-case "r2603-17" is matched
    // further down against a stored number with a capital R.
    BankTransaction t = receipt(1234.5, u"matched"_qs, u"  Rechnung r2603-17 danke "_qs, 3);
    EXPECT_EQ(BankTransactionDisplay(t).formattedAmount(), u"1234,50 €"_qs);
    EXPECT_EQ(BankTransactionDisplay(receipt(-0.5)).formattedAmount(), u"-0,50 €"_qs);
    EXPECT_EQ(BankTransactionDisplay(t).formattedSubject(), u"Rechnung r2603-17 danke"_qs);
    EXPECT_EQ(BankTransactionDisplay(t).formattedCounterpartyIban(), u"-"_qs);
    EXPECT_EQ(BankTransactionDisplay(t).formattedCounterpartyName(), u"Unbekannt"_qs);
    t.counterpartyIban = u" DE02 1203 0000 0000 2020 51 "_qs;
    // A name of blanks must fall back to "Unbekannt" just as the missing name did above.
    t.counterpartyName = u"  "_qs;
    EXPECT_EQ(BankTransactionDisplay(t).formattedCounterpartyIban(), u"DE02 1203 0000 0000 2020 51"_qs);
    EXPECT_EQ(BankTransactionDisplay(t).formattedCounterpartyName(), u"Unbekannt"_qs);

    // Without a stored number, and with one the texts do not hold, the assignment was made by hand.
    EXPECT_TRUE(BankTransactionDisplay(t).isManuallyAssigned());
    // A blank number is treated like none at all.
    t.matchedPublicInvoiceNumber = u"  "_qs;
    EXPECT_TRUE(BankTransactionDisplay(t).isManuallyAssigned());
    t.matchedPublicInvoiceNumber = u" R2603-17"_qs;
    EXPECT_FALSE(BankTransactionDisplay(t).isManuallyAssigned());
    // One digit away from the number in the purpose, so it must not be found there.
    t.matchedPublicInvoiceNumber = u"R2603-18"_qs;
    EXPECT_TRUE(BankTransactionDisplay(t).isManuallyAssigned());
    // With the purpose emptied, the number can be found only in the booking text, which proves
    // that field is searched too.
    t.purpose.clear();
    t.bookingText = u"SEPA R2603-18"_qs;
    EXPECT_FALSE(BankTransactionDisplay(t).isManuallyAssigned());
}

TEST(BankReceiptsTest, PayerNames) {
    // Order, hyphen, title and the spelling of the umlaut do not matter: both sides give hans,
    // peter and mueller.
    EXPECT_TRUE(counterpartyMatchesRecipient(u"Dr. Hans-Peter Müller"_qs, u"Mueller, Hans-Peter"_qs));
    // The shared surname alone is enough, although the first names differ.
    EXPECT_TRUE(counterpartyMatchesRecipient(u"Dr. Anna-Lena Müller"_qs, u"Müller, Petra"_qs));
    EXPECT_FALSE(counterpartyMatchesRecipient(u"Erika Mustermann"_qs, u"Hans Müller"_qs));
    EXPECT_TRUE(counterpartyMatchesRecipient(u"Li Xu"_qs, u"Hans Müller"_qs));  // no part of three letters
    EXPECT_TRUE(counterpartyMatchesRecipient(std::nullopt, u"Hans Müller"_qs));
    EXPECT_TRUE(counterpartyMatchesRecipient(u"Hans Müller"_qs, std::nullopt));
    // The extra part "gmbh" does no harm, since one common part suffices.
    EXPECT_TRUE(counterpartyMatchesRecipient(u"HANS MUELLER GMBH"_qs, u"Hans Müller"_qs));
}

TEST(BankReceiptsTest, AssignedCentsAndAttentionCount) {
    // Would add 4000 cents to invoice 1 if deleted receipts were counted.
    BankTransaction deleted = receipt(40, u"matched"_qs, {}, 1);
    deleted.deleted = true;
    // Amounts exact in binary, so that the half cents are real halves.
    const std::vector<BankTransaction> receipts{
        receipt(60.125, u"amount_mismatch"_qs, {}, 1),  // 6012.5 cents: 6013
        receipt(39.375, u"amount_mismatch"_qs, {}, 1),  // 3937.5: 3938
        receipt(-0.125, u"matched"_qs, {}, 2),          // -12.5: -13
        receipt(30, u"other_output"_qs, {}, 2),
        deleted,
        receipt(12, u"unmatched"_qs),
    };
    const std::map<qint64, qint64> sums = assignedCentsByInvoiceId(receipts);
    // Each receipt is rounded to whole cents, halves away from zero, before it is added: 6013 +
    // 3938 = 9951, where rounding the exact sum of 99.50 € would give 9950. Invoice 2 keeps only
    // the -13, because the 30 € are other income; the unassigned 12 € appear nowhere.
    EXPECT_EQ(sums, (std::map<qint64, qint64>{{1, 6013 + 3938}, {2, -13}}));

    Invoice hundred;
    hundred.id = 9;
    hundred.totalCents = 10000;
    // Every receipt made here belongs to invoice 9, so the calls below differ only in how many
    // there are and whether the invoice is known.
    const auto partial = [](double amount) { return receipt(amount, u"amount_mismatch"_qs, {}, 9); };
    // Two partial payments of 60,00 € over-pay 100,00 €: each counts; one alone does not.
    EXPECT_EQ(countRedBankTransactions({partial(60), partial(60)}, {hundred}), 2);
    // 6000 of 10000 cents is a plain partial payment, which needs no attention.
    EXPECT_EQ(countRedBankTransactions({partial(60)}, {hundred}), 0);
    // Unknown invoice: an over-payment cannot be told.
    EXPECT_EQ(countRedBankTransactions({partial(60), partial(60)}, {}), 0);
    struct Case {
        const char* name;
        BankTransaction t;
        int count;
    };
    // Each row is counted alone, so the result is 0 or 1. The two chargebacks differ in status,
    // and "money paid out" is negative but has neither a link nor a chargeback word.
    const std::vector<Case> cases{
        {"unassigned incoming payment", receipt(12), 1},
        {"unknown status", receipt(12, u"pending"_qs), 1},
        {"assigned", receipt(12, u"matched"_qs, {}, 9), 0},
        {"other income", receipt(12, u"other_output"_qs), 0},
        {"unsettled chargeback", receipt(-12, u"unmatched"_qs, u"Rücklastschrift"_qs), 1},
        {"settled chargeback", receipt(-12, u"matched"_qs, u"Rücklastschrift"_qs, 9), 0},
        {"money paid out", receipt(-12, u"unmatched"_qs, u"Miete"_qs), 0},
        {"zero", receipt(0), 0},
        {"deleted", [] { auto t = receipt(12); t.deleted = true; return t; }(), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(countRedBankTransactions({c.t}, {hundred}), c.count);
    }
}

TEST(BankReceiptsTest, BankConnectionAndFetchSummary) {
    Office office;
    EXPECT_FALSE(officeBankAccountConnected(nullptr));
    // A fresh Office has no connection status, which must read as not connected.
    EXPECT_FALSE(officeBankAccountConnected(&office));
    office.bankConnectionStatus = u" Connected "_qs;
    EXPECT_TRUE(officeBankAccountConnected(&office));
    office.bankConnectionStatus = u"pending"_qs;
    EXPECT_FALSE(officeBankAccountConnected(&office));

    using S = BankFetchSummary;
    // Without a "results" key, or with an empty array under it, the summary stays at zeros instead
    // of failing.
    EXPECT_EQ(BankApiDebugService::summaryOf(Json::object()), (S{0, 0, 0}));
    EXPECT_EQ(BankApiDebugService::summaryOf(Json{{"results", Json::array()}}), (S{0, 0, 0}));
    // The text "2" counts as 2 and the unreadable "x" as 0. The 9 of the second entry must not
    // show up, because only the first entry is read.
    EXPECT_EQ(BankApiDebugService::summaryOf(Json::parse(R"({"results":[{"inserted":3,"skipped":"2","total":"x"},{"inserted":9}]})")),
              (S{3, 2, 0}));
    // Keys that are missing give 0 and leave the others intact.
    EXPECT_EQ(BankApiDebugService::summaryOf(Json::parse(R"({"results":[{"total":5}]})")), (S{0, 0, 5}));
    // An answer that is itself an array is no object, so it gives zeros as well.
    EXPECT_EQ(BankApiDebugService::summaryOf(Json::array()), (S{0, 0, 0}));
}

}  // namespace
}  // namespace halvex
