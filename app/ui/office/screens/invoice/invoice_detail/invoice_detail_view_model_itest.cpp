// The invoice detail at the stand-in, from a signed-in device with its encrypted cache: the feeds of
// one invoice, each action with its request and toast (receipts, manual payment, refund, partial-payment
// notice, resending, PDF, lawyer file, bank fetch) and the cancellation by storno.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_itest_device.h"

#include "core/confirmed_writes.h"
#include "data/services/toast/toast_service_impl.h"
#include "test_support/held_waits.h"
#include "test_support/pdf_tools.h"
#include "test_support/told_where.h"
#include "utils/document_output.h"

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// The save dialog answers as told and records what it was offered.
struct SaveDialog final : DocumentOutput {
    // Offers are kept in call order. The tests tell a saved invoice from a lawyer file by the
    // title, since both actions end in the same dialog.
    struct Offer {
        QString title, fileName, extension;
        QByteArray bytes;
    };
    std::vector<Offer> offers;
    // Read anew at each save, so a test can turn the dialog from refusing to accepting between two
    // actions of one view model.
    bool answer = true;
    // Printing and sharing finish at once and leave no trace, so offers stands for saves alone.
    QCoro::Task<void> print(QByteArray, QString) override { co_return; }
    QCoro::Task<void> share(QByteArray, QString) override { co_return; }
    QCoro::Task<bool> save(QString title, QString fileName, QString extension, QByteArray bytes) override {
        // Recorded before the answer is given, so a cancelled save counts too: one refused and one
        // accepted save leave two offers.
        offers.push_back({title, fileName, extension, bytes});
        co_return bool(answer);
    }
};

// Adds the observing side to the signed-in device: an interceptor on the admin client notes
// requests as they leave, and the process-wide document output is swapped for the recording
// dialog. Both reach into this object, so the destructor has to undo them before the members go.
struct DetailFixture : InvoiceDetailDevice {
    std::shared_ptr<SaveDialog> dialog = std::make_shared<SaveDialog>();
    // The page that view models from open() are attached to. In the tests the fixture is declared
    // before the view models, so this object outlives them.
    QObject screen;
    // The function requests the device sent: name and body.
    std::vector<std::pair<QString, Json>> functionCalls;
    // Counts requests by path alone. Tests use it to show when the sync state is read again and
    // when it is not.
    int bankSyncReads = 0;
    QByteArray lawyerFile = "%PDF-1.4 Akte";

    DetailFixture() : InvoiceDetailDevice(u"Praxis am Rhein"_qs) {
        // The setting is shared by the whole process, so it would still hold this dialog in the
        // next test if the destructor did not reset it.
        DocumentOutput::setShared(dialog);
        // The lambda holds a bare this pointer. Tests that install their own interceptor replace
        // this one, and from then on functionCalls and bankSyncReads no longer grow.
        admin.client->setSendInterceptor([this](const HttpRequest& r) -> QCoro::Task<void> {
            // The prefix has 14 characters, so mid(14) leaves the bare function name, for instance
            // "send_invoice_email". The last two arguments of parse keep a body that is not JSON
            // from throwing; it becomes a discarded value instead.
            if (r.path.startsWith(u"/functions/v1/"_qs))
                functionCalls.emplace_back(r.path.mid(14), Json::parse(r.body.toStdString(), nullptr, false));
            if (r.path == u"/rest/v1/bank_sync_state"_qs) ++bankSyncReads;
            co_return;
        });
    }
    // The interceptor goes first so that no late request writes into a dying fixture. The final
    // spin runs inside the destructor body, where the members and the base device still exist for
    // whatever the event loop delivers.
    ~DetailFixture() {
        admin.client->setSendInterceptor({});
        DocumentOutput::setShared(nullptr);
        spinFor(100);
    }

    // `toast` none: the recording toasts.
    std::unique_ptr<InvoiceDetailViewModel> open(const Invoice& invoice, bool readOnly = false, ToastService* toast = nullptr) {
        InvoiceDetailViewModel::Dependencies deps = dependencies(*invoice.id);
        if (toast) deps.toast = toast;
        // The bytes are read when the export runs, not when the view model is built. A test can
        // therefore empty lawyerFile later and have the same view model receive an empty file.
        deps.lawyerExport = [this](Invoice) -> QCoro::Task<QByteArray> { co_return QByteArray(lawyerFile); };
        auto vm = std::make_unique<InvoiceDetailViewModel>(
            InvoiceDetailRouteArgs{.invoiceId = *invoice.id, .readOnly = readOnly, .initialInvoice = invoice}, std::move(deps));
        vm->attachContext(&screen);
        // Waits for the office, the bank sync state and the patient, but not for the items or the
        // receipts; a test that needs those waits for them itself. A timeout marks the test as
        // failed and still returns the view model.
        EXPECT_TRUE(spinUntil([&] { return vm->state().office && vm->bankSync().loaded && vm->state().patientWithDetails; },
                              10000));
        return vm;
    }

    Json backendRow(const char* table, qint64 id) { return readRow(table, id); }
    // Counts by the patient's address, not by invoice, so mails of earlier actions are included.
    // Compare with a count taken just before the action.
    qint64 outboxMails() const {
        return StandIn::instance()
            .psql(u"SELECT count(*) FROM stand_in.outbox_mail WHERE recipient = '%1'"_qs.arg(*patient.email))
            .toLongLong();
    }
    // Clears the toasts of all kinds, not just the kind asked for. An empty list after a later
    // action thus means that nothing at all was shown since this call.
    QStringList drainToasts(const QString& kind) {
        const QStringList out = toasts.of(kind);
        toasts.shown.clear();
        return out;
    }
};

// A row without an id never matches, because an empty optional is unequal to any number.
bool lists(const SharedValueList<BankTransaction>& list, qint64 id) {
    return std::any_of(list.begin(), list.end(), [id](const BankTransaction& t) { return t.id == id; });
}

TEST(InvoiceDetailITest, ReceiptsAssignedAndUnassignedWithTheBackendsVerdict) {
    DetailFixture f;
    // Item amounts are in cents and receipts are in euros: 6000 + 4000 is an invoice of 100.00,
    // and the receipts of 60.0, 40.0 and 12.0 below are measured against it.
    const Invoice invoice = f.issuedInvoice({6000, 4000});
    const Invoice other = f.issuedInvoice({5000});
    const BankTransaction part = f.addReceipt(60.0);
    const BankTransaction rest = f.addReceipt(40.0, other.id, "amount_mismatch");  // a verdict against another invoice
    const BankTransaction income = f.addReceipt(12.0, std::nullopt, "other_output");
    auto vm = f.open(invoice);
    // The wait for the unassigned receipt comes first. Before the feed has delivered, the two
    // checks for absence would pass on an empty list and prove nothing.
    ASSERT_TRUE(spinUntil([&] { return lists(vm->state().availableBankTransactions, *part.id); }));
    EXPECT_FALSE(lists(vm->state().availableBankTransactions, *income.id));
    EXPECT_FALSE(lists(vm->state().availableBankTransactions, *rest.id));
    EXPECT_EQ(vm->state().items.size(), 2u);
    EXPECT_EQ(f.bankSyncReads, 1);

    EXPECT_TRUE(vm->figures().isPartialPayment(part));
    EXPECT_EQ(vm->figures().missingAfterAssign(part), 40.0);
    // The task is started but not awaited: it runs up to its first suspension and leaves the
    // saving flag set, which opens the window for the two competing calls below.
    auto first = vm->assignBankTransaction(part);
    EXPECT_TRUE(vm->state().isSaving);  // set before the first wait; the shared flag refuses the others
    EXPECT_FALSE(await(vm->assignBankTransaction(rest)));
    EXPECT_FALSE(await(vm->markAsPaidManually(u"bar"_qs)));
    EXPECT_TRUE(await(std::move(first)));
    EXPECT_FALSE(vm->state().isSaving);
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Kontoeingang wurde der Rechnung zugewiesen."_qs});
    // 60.00 against 100.00 is a mismatch. The row is read at the backend before the pull, so this
    // checks what was written and not what the device shows.
    EXPECT_EQ(BankTransaction::fromJson(f.backendRow("bank_transaction", *part.id)).matchingStatus, u"amount_mismatch"_qs);
    f.pull();
    ASSERT_TRUE(spinUntil([&] { return lists(vm->state().linkedBankTransactions, *part.id); }));
    EXPECT_TRUE(vm->isUnderpaid());
    EXPECT_EQ(vm->figures().statusInfo().label, u"Teilzahlung"_qs);

    // A receipt moved from another invoice and one marked as other income get a new verdict.
    EXPECT_TRUE(await(vm->assignBankTransaction(rest)));
    // The verdict is about the single receipt: 40.00 does not equal 100.00, though together with
    // the first 60.00 the invoice is covered. Coverage below therefore follows from the sum of the
    // linked receipts, not from their status.
    EXPECT_EQ(BankTransaction::fromJson(f.backendRow("bank_transaction", *rest.id)).matchingStatus, u"amount_mismatch"_qs);
    f.pull();
    ASSERT_TRUE(spinUntil([&] { return lists(vm->state().linkedBankTransactions, *rest.id); }));
    EXPECT_TRUE(vm->isFullyCovered());
    EXPECT_FALSE(vm->isUnderpaid());
    EXPECT_TRUE(await(vm->assignBankTransaction(income)));
    EXPECT_EQ(BankTransaction::fromJson(f.backendRow("bank_transaction", *income.id)).matchingStatus, u"amount_mismatch"_qs);
    f.pull();
    ASSERT_TRUE(spinUntil([&] { return vm->isOverpaid(); }));
    // 60.00 + 40.00 + 12.00 makes 112.00 against 100.00, which leaves 1200 cents too much.
    EXPECT_EQ(vm->figures().overpaymentCents(), 1200);

    await(vm->unassignBankTransaction(income));
    // The two assignments before this one left their toasts undrained, so only the last entry
    // belongs to the unassignment.
    EXPECT_EQ(f.drainToasts(u"info"_qs).back(), u"Zuordnung des Kontoeingangs wurde aufgehoben."_qs);
    const BankTransaction freed = BankTransaction::fromJson(f.backendRow("bank_transaction", *income.id));
    EXPECT_EQ(freed.matchedInvoiceId, std::nullopt);
    EXPECT_EQ(freed.matchingStatus, u"unmatched"_qs);

    // Refused at the backend: a receipt that is gone.
    BankTransaction missing = part;
    // An id far beyond the one just created, so that no row answers to it while the other fields
    // stay plausible.
    missing.id = *part.id + 100000;
    EXPECT_FALSE(await(vm->assignBankTransaction(missing)));
    await(vm->unassignBankTransaction(missing));
    EXPECT_EQ(f.drainToasts(u"error"_qs), (QStringList{u"Kontoeingang konnte nicht zugewiesen werden."_qs,
                                                       u"Zuordnung konnte nicht aufgehoben werden."_qs}));
    // The flag has to be released on the failure path too, or the screen would refuse every later
    // action.
    EXPECT_FALSE(vm->state().isSaving);
}

TEST(InvoiceDetailITest, RefundOfTheOverpaymentAndManualPayment) {
    DetailFixture f;
    const Invoice invoice = f.issuedInvoice({10000});
    // 120.01 against 100.00 leaves 20.01 too much. The odd cent matters: 20.01 has no exact binary
    // form, so a careless conversion between euros and cents would show in the refund's amount.
    f.addReceipt(120.01, invoice.id, "amount_mismatch");
    auto vm = f.open(invoice);
    ASSERT_TRUE(spinUntil([&] { return vm->isOverpaid(); }));

    await(vm->confirmRefund());
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Rücküberweisung erfasst — der Betrag geht jetzt auf."_qs});
    // There is no pull here: the refund row has to appear among the linked receipts without the
    // test fetching it.
    ASSERT_TRUE(spinUntil([&] { return vm->state().linkedBankTransactions.size() == 2; }));
    // Read with the service client and limited to this practice, so refunds booked by other tests
    // on the same backend do not count.
    const Json rows = await(serviceClient()->from(u"bank_transaction"_qs).select().eq(u"booking_text"_qs, "Rücküberweisung")
                                .eq(u"office_id"_qs, f.practice.officeId).rows());
    ASSERT_EQ(rows.size(), 1u);
    const BankTransaction refund = BankTransaction::fromJson(rows[0]);
    EXPECT_EQ(refund.amountCents(), -2001);
    // Compares the number as it is written in the JSON, which would reveal a tail such as
    // -20.010000000000002 that the rounded cents above hide.
    EXPECT_EQ(rows[0]["amount"].dump(), "-20.01");
    EXPECT_EQ(refund.matchedInvoiceId, invoice.id);
    EXPECT_EQ(refund.matchedPublicInvoiceNumber, invoice.publicInvoiceNumber);
    EXPECT_EQ(refund.matchingStatus, u"matched"_qs);
    // The refund hangs on the invoice through matchedInvoiceId alone; invoiceId stays empty.
    EXPECT_EQ(refund.invoiceId, std::nullopt);
    EXPECT_EQ(refund.purpose, u"Rücküberweisung Überzahlung Rechnung "_qs + *invoice.publicInvoiceNumber);
    EXPECT_TRUE(refund.externalId.startsWith(u"manual_refund_"_qs + QString::number(*invoice.id) + u'_'));
    EXPECT_EQ(refund.hash, refund.externalId);
    // 120.01 - 20.01 is 100.00 again, so the negative receipt is counted in the same sum as the
    // payments.
    EXPECT_FALSE(vm->isOverpaid());
    EXPECT_TRUE(vm->isFullyCovered());
    const auto events = vm->figures().timelineEvents();
    EXPECT_TRUE(std::any_of(events.begin(), events.end(), [](const InvoiceTimelineEvent& e) {
        return e.label == u"Rücküberweisung bestätigt (20,01 €)"_qs;
    }));
    // Not over-paid any more: nothing happens.
    await(vm->confirmRefund());
    EXPECT_TRUE(f.toasts.shown.empty());

    // Forgets the earlier requests so that index 0 below is the request of the manual payment.
    f.functionCalls.clear();
    // The spaces around the reason are deliberate: the request must carry the trimmed
    // "Barzahlung".
    EXPECT_TRUE(await(vm->markAsPaidManually(u"  Barzahlung "_qs)));
    ASSERT_EQ(f.functionCalls.size(), 1u);
    EXPECT_EQ(f.functionCalls[0].first, u"mark_invoices_paid"_qs);
    EXPECT_EQ(f.functionCalls[0].second, (Json{{"invoice_ids", Json::array({*invoice.id})}, {"payment_reason", "Barzahlung"}}));
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Rechnung wurde manuell als bezahlt markiert."_qs});
    f.pull();
    ASSERT_TRUE(spinUntil([&] { return vm->state().invoice && vm->state().invoice->status == u"paid"; }));
    EXPECT_EQ(vm->titleSuffix(), u"Abgeschlossen"_qs);
    // Nothing left to mark: "updated" 0.
    EXPECT_FALSE(await(vm->markAsPaidManually(u"Bar"_qs)));
    EXPECT_EQ(f.drainToasts(u"error"_qs), QStringList{u"Rechnung konnte nicht manuell als bezahlt markiert werden."_qs});
    EXPECT_FALSE(vm->state().isSaving);
}

TEST(InvoiceDetailITest, PartialPaymentNoticeNamesWhatIsMissing) {
    DetailFixture f;
    const Invoice invoice = f.issuedInvoice({10000});
    const BankTransaction part = f.addReceipt(60.0);
    auto vm = f.open(invoice);
    ASSERT_TRUE(spinUntil([&] { return lists(vm->state().availableBankTransactions, *part.id); }));
    // 100.00 - 60.00 gives 40.0 euros. It is worked out while the receipt is still unassigned, and
    // the same value reaches the backend as 4000 cents.
    const double missing = vm->figures().missingAfterAssign(part);
    f.functionCalls.clear();
    // The receipt just assigned may not have come back through its feed yet (here: not at all): the
    // notice's paid amount follows from the missing one.
    auto notice = vm->notifyPartialPayment(missing);
    // Set before the first suspension, so the button can react while the task has not yet been
    // awaited.
    EXPECT_TRUE(vm->isSendingPartialNotice());
    await(std::move(notice));
    EXPECT_FALSE(vm->isSendingPartialNotice());
    ASSERT_EQ(f.functionCalls.size(), 1u);
    const Json& body = f.functionCalls[0].second;
    EXPECT_EQ(f.functionCalls[0].first, u"send_partial_payment_notice"_qs);
    EXPECT_EQ(body["invoice_id"], *invoice.id);
    EXPECT_EQ(body["missing_cents"], 4000);
    ASSERT_TRUE(body.contains("pdf_base64"));
    const QByteArray pdf = QByteArray::fromBase64(QByteArray::fromStdString(body["pdf_base64"].get<std::string>()));
    EXPECT_TRUE(pdf.startsWith("%PDF"));
    EXPECT_FALSE(body["pdf_filename"].get<std::string>().empty());
    // Text taken from a PDF carries line breaks and runs of spaces from the layout; simplified()
    // folds them into single spaces so the phrases below can be found.
    const QString text = pdfText(pdf).simplified();
    // The paid amount is total less missing, 100.00 - 40.00 = 60.00. A sum over the linked
    // receipts would give 0.00 here, because none is assigned yet.
    EXPECT_TRUE(text.contains(u"Bereits gezahlt 60,00"_qs)) << text.toStdString();
    EXPECT_TRUE(text.contains(u"Offener Betrag 40,00"_qs)) << text.toStdString();
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Patient wurde über offenen Betrag benachrichtigt."_qs});
    // Assigned only after the notice was checked, which keeps the receipt out of the figures the
    // notice was built from.
    EXPECT_TRUE(await(vm->assignBankTransaction(part)));
    // The notice comes back as a sent mail of the invoice.
    f.pull();
    ASSERT_TRUE(spinUntil([&] { return vm->mailFacts().wrongAmountNotice.has_value(); }));
    EXPECT_EQ(vm->mailFacts().wrongAmountNotice->recipient, *f.patient.email);

    // Refused at the backend (no recipient): the error toast.
    await(serviceClient()->from(u"patient"_qs).update(Json{{"email", nullptr}}).eq(u"id"_qs, *f.patient.id).execute());
    await(vm->notifyPartialPayment(10.0));
    EXPECT_EQ(f.drainToasts(u"error"_qs), QStringList{u"Benachrichtigung konnte nicht versendet werden."_qs});
}

// The page goes (view model deleted, memory reused, its page gone) at each wait of "erneut senden", of the
// partial-payment notice and of "Zuweisen + Patient benachrichtigen", its PDF's reads among them: the mail goes
// out once (after the receipt was assigned), and each message is told on the page while it is there, a
// success of a gone page not at all.
TEST(InvoiceDetailITest, AMailWhosePageGoesAtEachWaitGoesOutOnceAndIsToldWhileThePageIsThere) {
    DetailFixture f;
    enum class Action { resend, notice, assignAndNotice };
    const QString assigned = u"Kontoeingang wurde der Rechnung zugewiesen."_qs;
    for (const Action action : {Action::resend, Action::notice, Action::assignAndNotice}) {
        int waitCount = 0;
        // Each round holds one wait further on, until a round runs through without being held. An
        // action with three waits is held at 1, 2 and 3, and round 4 finishes undisturbed, ends
        // the loop and tells how many waits there were.
        for (int holdAt = 1;; ++holdAt) {
            SCOPED_TRACE(testing::Message() << "action " << int(action) << ", held at wait " << holdAt);
            // A new invoice and receipt for each round, since the previous round has already sent
            // its mail and may have assigned its receipt.
            const Invoice invoice = f.issuedInvoice({10000});
            const BankTransaction part = f.addReceipt(60.0);
            // Resending needs a stored document and fails without one.
            if (action == Action::resend) ASSERT_TRUE(await(f.pdf.createAndStoreDocumentForInvoiceId(*invoice.id)));
            // The real toast service is used here because the question is on which page a message
            // lands. Both objects are declared before the view model and so outlive it, which
            // matters when a message comes after it is gone.
            ToldWhere overlay;
            ToastServiceImpl shownToasts(&overlay, nullptr);
            auto vm = f.open(invoice, false, &shownToasts);
            if (action == Action::assignAndNotice)
                ASSERT_TRUE(spinUntil([&] { return lists(vm->state().availableBankTransactions, *part.id); }));
            // Replaces the fixture's screen as the page, because this one has to be destroyed in
            // the middle of the action.
            auto view = std::make_unique<QObject>();
            // Kept as an identity to compare with: the view may be destroyed by the time the
            // address is used, and the test does not dereference it.
            QObject* const page = view.get();
            vm->attachContext(page);
            overlay.told.clear();
            const qint64 mailsBefore = f.outboxMails();

            HeldWaits waits(holdAt);
            QStringList steps;
            // Takes the place of the fixture's recorder. The steps collected here also serve as
            // the message when an expectation fails.
            f.admin.client->setSendInterceptor(passingEveryRequest(waits, steps));
            QCoro::Task<void> running = action == Action::resend   ? vm->sendInvoiceManually()
                                        : action == Action::notice ? vm->notifyPartialPayment(40.0)
                                                                   : vm->assignAndNotifyPartialPayment(part, 40.0);
            // True if the chosen wait was reached, in which case the view model and its page are
            // gone while the task is still running. The await below then finishes a task whose
            // view model no longer exists.
            const bool held = waits.closeAtHeldWait(running, vm, view);
            await(std::move(running));
            // Confirmed writes may still be under way when the task returns, so the mails are
            // counted only once none is left.
            await(ConfirmedWrites::shared().idle());
            f.admin.client->setSendInterceptor({});

            EXPECT_EQ(f.outboxMails(), mailsBefore + 1) << steps.join(u", "_qs).toStdString();
            using Told = std::vector<ToldToast>;
            Told told;
            // The assignment toast depends on how far the action had come. With the PATCH at index
            // 0, a hold at wait 1 gives 0 > 0 and the page is gone before the answer, so nothing
            // is expected; a hold at wait 2 gives 1 > 0 and the toast was already shown.
            if (action == Action::assignAndNotice) {
                EXPECT_EQ(BankTransaction::fromJson(f.backendRow("bank_transaction", *part.id)).matchedInvoiceId, invoice.id);
                // Told once the assignment was answered, before the notice's first request.
                if (!held || holdAt - 1 > steps.indexOf(u"PATCH /rest/v1/bank_transaction"_qs))
                    told.push_back({page, ToastRole::Info, assigned});
            }
            if (!held)
                told.push_back({page, ToastRole::Info,
                                action == Action::resend ? u"Rechnung erneut versendet."_qs
                                                         : u"Patient wurde über offenen Betrag benachrichtigt."_qs});
            // Compares the whole list, so an extra message, a wrong page or a wrong order fails as
            // well.
            EXPECT_EQ(overlay.told, told) << steps.join(u", "_qs).toStdString();
            if (!held) {
                waitCount = waits.passed();
                break;
            }
        }
        // Guards against a loop that ends at once because nothing was ever held. Assigning first
        // adds its own request, hence the higher minimum.
        EXPECT_GE(waitCount, action == Action::assignAndNotice ? 3 : 2);
    }
}

TEST(InvoiceDetailITest, ResendingSavingPrintingAndTheLawyerFile) {
    DetailFixture f;
    const Invoice empty = f.issuedInvoice({});
    auto vmEmpty = f.open(empty);
    await(vmEmpty->sendInvoiceManually());
    // Being turned away before sending has its own toast kind, distinct from the error that a
    // failed attempt shows.
    EXPECT_EQ(f.drainToasts(u"blocked"_qs),
              QStringList{u"Die Rechnung hat keine Positionen. Die Rechnung wurde nicht versendet."_qs});
    EXPECT_FALSE(vmEmpty->isSendingInvoice());

    const Invoice invoice = f.issuedInvoice({4500});
    auto vm = f.open(invoice);
    // open() does not wait for the items, and an invoice without items is turned away, so sending
    // too early could test the wrong branch.
    ASSERT_TRUE(spinUntil([&] { return vm->state().items.size() == 1; }));
    // No stored document yet.
    await(vm->sendInvoiceManually());
    await(vm->downloadPdf());
    EXPECT_EQ(f.drainToasts(u"error"_qs),
              (QStringList{u"Rechnung konnte nicht versendet werden."_qs, u"PDF konnte nicht gespeichert werden."_qs}));
    // Without a document the action fails before the dialog is opened, so the user is never asked
    // for a place to save nothing.
    EXPECT_TRUE(f.dialog->offers.empty());

    ASSERT_TRUE(await(f.pdf.createAndStoreDocumentForInvoiceId(*invoice.id)));
    f.functionCalls.clear();
    await(vm->sendInvoiceManually());
    ASSERT_EQ(f.functionCalls.size(), 1u);
    EXPECT_EQ(f.functionCalls[0].first, u"send_invoice_email"_qs);
    EXPECT_EQ(f.functionCalls[0].second["invoice_ids"], Json::array({*invoice.id}));
    EXPECT_TRUE(f.functionCalls[0].second.contains("pdf_base64"));
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Rechnung erneut versendet."_qs});
    // A patient on letters.
    await(serviceClient()->from(u"patient"_qs).update(Json{{"postal_dispatch", true}}).eq(u"id"_qs, *f.patient.id).execute());
    // The patient was changed at the backend and the test does not pull afterwards; the outcome
    // must nevertheless speak of a letter.
    await(vm->sendInvoiceManually());
    EXPECT_EQ(f.drainToasts(u"info"_qs),
              QStringList{u"Der Patient bekommt Post statt E-Mail — die Rechnung liegt jetzt im Briefversand."_qs});

    // Saving: a cancelled dialog shows nothing.
    f.dialog->answer = false;
    await(vm->downloadPdf());
    EXPECT_TRUE(f.toasts.shown.empty());
    f.dialog->answer = true;
    await(vm->downloadPdf());
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"PDF wurde gespeichert."_qs});
    // One offer from the cancelled save and one from the accepted save; the failed download
    // earlier added none.
    ASSERT_EQ(f.dialog->offers.size(), 2u);
    EXPECT_EQ(f.dialog->offers[1].title, u"Rechnung speichern"_qs);
    EXPECT_EQ(f.dialog->offers[1].extension, u"pdf"_qs);
    EXPECT_TRUE(f.dialog->offers[1].bytes.startsWith("%PDF"));
    EXPECT_FALSE(vm->state().isDownloadingPdf);

    // The lawyer file.
    await(vm->exportLawyerPdf());
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Anwalts-Akte gespeichert."_qs});
    EXPECT_EQ(f.dialog->offers.back().title, u"Anwalts-Akte speichern"_qs);
    EXPECT_EQ(f.dialog->offers.back().fileName, u"Anwalts-Akte_"_qs + *invoice.publicInvoiceNumber + u".pdf"_qs);
    EXPECT_EQ(f.dialog->offers.back().bytes, f.lawyerFile);
    f.dialog->answer = false;
    await(vm->exportLawyerPdf());
    EXPECT_TRUE(f.toasts.shown.empty());
    // The dialog is still set to refuse, and a refusal is silent, so the error toast below can
    // only stem from the empty file.
    f.lawyerFile.clear();
    await(vm->exportLawyerPdf());
    EXPECT_EQ(f.drainToasts(u"error"_qs), QStringList{u"Anwalts-Export konnte nicht erstellt werden."_qs});
    EXPECT_FALSE(vm->state().isExportingLawyerPdf);
}

TEST(InvoiceDetailITest, BankFetchReloadsTheSyncState) {
    DetailFixture f;
    const Invoice invoice = f.issuedInvoice({4500});
    auto vm = f.open(invoice);
    EXPECT_EQ(f.bankSyncReads, 1);
    EXPECT_FALSE(vm->bankSync().hasError);
    EXPECT_FALSE(vm->bankSync().lastFetchedAt);
    EXPECT_TRUE(vm->isBankDataStale());
    // The practice delivered again: no second read.
    await(f.admin.sync.office.initialLoadFromRemote());
    // A superfluous read would come with a delay, so the event loop gets time to produce it before
    // the count is compared.
    spinFor(200);
    EXPECT_EQ(f.bankSyncReads, 1);

    // Outside test practices the stand-in answers "bank_api_not_configured" and records it.
    auto fetch = vm->fetchBankDataManually();
    EXPECT_TRUE(vm->isFetchingBankData());
    await(std::move(fetch));
    EXPECT_FALSE(vm->isFetchingBankData());
    EXPECT_EQ(f.drainToasts(u"error"_qs), QStringList{u"Kontodaten konnten nicht abgerufen werden."_qs});
    // The state is read again after a failed fetch as well, 1 + 1 = 2, and that is how the
    // recorded error reaches the screen.
    EXPECT_EQ(f.bankSyncReads, 2);
    EXPECT_TRUE(vm->bankSync().hasError);

    // A test practice with an (empty) sample answer of the bank.
    const QString office = QString::number(f.practice.officeId);
    StandIn::instance().psql(u"UPDATE public.office SET is_test_practice = true WHERE id = "_qs + office);
    StandIn::instance().psql(u"INSERT INTO public.bank_api_dummy_response (office_id, payload) VALUES ("_qs + office +
                             u", '[]'::jsonb)"_qs);
    await(vm->fetchBankDataManually());
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Kontodaten wurden abgerufen."_qs});
    EXPECT_EQ(f.bankSyncReads, 3);
    EXPECT_FALSE(vm->bankSync().hasError);
    ASSERT_TRUE(vm->bankSync().lastFetchedAt);
    // Accepts up to one minute of difference, in microseconds and in either direction, since the
    // backend's clock may run ahead of or behind the device's.
    EXPECT_LT(std::abs(vm->bankSync().lastFetchedAt->micros() - Clock::now().micros()), 60LL * 1000000);
    EXPECT_FALSE(vm->isBankDataStale());
}

TEST(InvoiceDetailITest, CancellationByOneStorno) {
    DetailFixture f;
    const Invoice invoice = f.issuedInvoice({4500, 1500});
    // Stored up front for the download at the end, which needs a document and must still find it
    // after the cancellation.
    ASSERT_TRUE(await(f.pdf.createAndStoreDocumentForInvoiceId(*invoice.id)));
    auto vm = f.open(invoice);
    EXPECT_TRUE(vm->canCancelInvoice());
    EXPECT_EQ(vm->cancelButtonLabel(), u"Rechnung stornieren"_qs);
    EXPECT_TRUE(vm->cancellationExplanation().endsWith(u"Danach lassen sich die Termine neu abrechnen."_qs));
    EXPECT_FALSE(vm->cancellationConfirmation().message.contains(u"Rezept"_qs));
    EXPECT_TRUE(vm->cancellationConfirmation().destructive);

    // Started without awaiting, so the state and the button label can be checked while the
    // cancellation is under way.
    auto run = vm->cancelInvoice();
    EXPECT_TRUE(vm->isCancelling());
    EXPECT_EQ(vm->cancelButtonLabel(), u"Storniert …"_qs);
    EXPECT_FALSE(await(vm->cancelInvoice()));  // a second press while it runs
    EXPECT_TRUE(await(std::move(run)));
    EXPECT_FALSE(vm->isCancelling());
    // Limited to the practice, as the backend may hold stornos of other tests.
    const Json stornos = await(serviceClient()->from(u"invoice"_qs).select().eq(u"type"_qs, "storno")
                                   .eq(u"office_id"_qs, f.practice.officeId).rows());
    ASSERT_EQ(stornos.size(), 1u);
    // The number is given by the backend, so the expected toast has to be built from the stored
    // row.
    const QString number = QString::fromStdString(stornos[0]["public_invoice_number"].get<std::string>());
    EXPECT_FALSE(number.isEmpty());
    // Exactly one entry: the second press, refused while the first was running, added no
    // information toast.
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Rechnung storniert — Stornorechnung "_qs + number + u" angelegt."_qs});

    f.pull();
    ASSERT_TRUE(spinUntil([&] { return vm->isCancelled(); }));
    EXPECT_EQ(vm->cancellationExplanation(),
              u"Diese Rechnung wurde storniert. Sie bleibt als Beleg stehen; der Betrag ist durch die Stornorechnung aufgehoben."_qs);
    EXPECT_EQ(vm->cancellationBlockedReason(), u"Die Rechnung wurde bereits storniert."_qs);
    EXPECT_TRUE(vm->statusExplanation().startsWith(u"Die Rechnung wurde storniert"_qs));
    // A blocked cancellation is information, and no second storno comes.
    EXPECT_FALSE(await(vm->cancelInvoice()));
    // Unlike a press during a running cancellation, a press on an already cancelled invoice says
    // why it is refused.
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"Die Rechnung wurde bereits storniert."_qs});
    EXPECT_EQ(await(serviceClient()->from(u"invoice"_qs).select().eq(u"type"_qs, "storno")
                        .eq(u"office_id"_qs, f.practice.officeId).rows()).size(), 1u);
    // The cancelled original stays downloadable.
    await(vm->downloadPdf());
    EXPECT_EQ(f.drainToasts(u"info"_qs), QStringList{u"PDF wurde gespeichert."_qs});

    // The storno invoice itself.
    auto stornoVm = f.open(Invoice::fromJson(stornos[0]));
    EXPECT_TRUE(stornoVm->isCancellationInvoice());
    EXPECT_EQ(stornoVm->cancellationExplanation(), u"Diese Stornorechnung hebt eine früher gestellte Rechnung auf."_qs);
    EXPECT_FALSE(stornoVm->canCancelInvoice());

    // A failed cancellation is an error and leaves the button free.
    const Invoice second = f.issuedInvoice({1000});
    auto vm2 = f.open(second);
    const QString office = QString::number(f.practice.officeId);
    // Makes the backend itself fail at the insert. It is set up only after the second invoice has
    // been issued, because issuing inserts into the same table for the same practice and would be
    // refused too.
    StandIn::instance().psql(
        uR"(CREATE OR REPLACE FUNCTION public.itest_refuse_storno() RETURNS trigger LANGUAGE plpgsql AS $$
BEGIN RAISE EXCEPTION 'injected failure' USING ERRCODE = 'XX001'; END $$;)"_qs);
    // The WHEN clause and the practice id in the name keep the failure to this practice; inserts
    // for others go through while the trigger exists.
    StandIn::instance().psql(u"CREATE TRIGGER itest_refuse_storno_"_qs + office +
                             u" BEFORE INSERT ON public.invoice FOR EACH ROW WHEN (NEW.office_id = "_qs + office +
                             u") EXECUTE FUNCTION public.itest_refuse_storno();"_qs);
    // The result is kept and judged later, so the trigger is dropped before any expectation is
    // evaluated.
    const bool cancelled = await(vm2->cancelInvoice());
    StandIn::instance().psql(u"DROP TRIGGER itest_refuse_storno_"_qs + office + u" ON public.invoice;"_qs);
    EXPECT_FALSE(cancelled);
    EXPECT_EQ(f.drainToasts(u"error"_qs).size(), 1u);
    EXPECT_FALSE(vm2->isCancelling());
    EXPECT_TRUE(vm2->canCancelInvoice());
}

// The page goes (view model deleted, memory reused, its page gone) at each wait of the storno: the quit would
// wait for it, by its name, and the original is cancelled by one storno; the success of a gone page is told
// to nobody.
TEST(InvoiceDetailITest, AStornoWhosePageGoesAtEachWaitIsOneStornoTheQuitWaitsFor) {
    DetailFixture f;
    int waitCount = 0;
    for (int holdAt = 1;; ++holdAt) {
        SCOPED_TRACE(holdAt);
        // Each round needs an invoice that can still be cancelled, and the previous one no longer
        // can.
        const Invoice invoice = f.issuedInvoice({4500});
        ToldWhere overlay;
        ToastServiceImpl shownToasts(&overlay, nullptr);
        auto vm = f.open(invoice, false, &shownToasts);
        auto view = std::make_unique<QObject>();
        QObject* const page = view.get();
        vm->attachContext(page);
        overlay.told.clear();

        HeldWaits waits(holdAt);
        QStringList steps;
        f.admin.client->setSendInterceptor(passingEveryRequest(waits, steps));
        QCoro::Task<bool> running = vm->cancelInvoice();
        // The hold, the destruction and the release are spelled out here because the running name
        // has to be checked between them.
        const bool held = waits.reached(running);
        if (held) {
            // The write must be registered by the time any wait is reached, the first included;
            // otherwise quitting at that moment would not wait for it.
            EXPECT_EQ(ConfirmedWrites::shared().runningNames(), QStringList{u"Rechnung stornieren"_qs});
            // The view model and the page must both be gone before release(), so that the rest of
            // the cancellation runs without either of them.
            FreedMemory freed;
            freed.destroy(vm);
            freed.destroy(view);
            waits.release();
        }
        await(std::move(running));
        await(ConfirmedWrites::shared().idle());
        f.admin.client->setSendInterceptor({});

        // The practice gathers one storno per round, so the rows are narrowed to those whose notes
        // name this round's invoice.
        const Json stornos = await(serviceClient()->from(u"invoice"_qs).select().eq(u"type"_qs, "storno")
                                       .eq(u"office_id"_qs, f.practice.officeId).rows());
        std::vector<Json> mine;
        for (const Json& row : stornos)
            if (decodeInvoiceMetadata(Invoice::fromJson(row).notes).cancelsInvoiceId == invoice.id) mine.push_back(row);
        // Stops the test here, as the row at index 0 is read below.
        ASSERT_EQ(mine.size(), 1u) << steps.join(u", "_qs).toStdString();
        EXPECT_EQ(Invoice::fromJson(f.backendRow("invoice", *invoice.id)).status, u"cancelled"_qs);
        using Told = std::vector<ToldToast>;
        const QString number = QString::fromStdString(mine[0]["public_invoice_number"].get<std::string>());
        // Held at any wait, the page is gone before the success is known and nothing is told; only
        // the undisturbed round expects the toast.
        const Told told = held ? Told{} : Told{{page, ToastRole::Info, u"Rechnung storniert — Stornorechnung "_qs + number + u" angelegt."_qs}};
        EXPECT_EQ(overlay.told, told);
        if (!held) {
            waitCount = waits.passed();
            break;
        }
    }
    // A run without any held wait would make the loop end in its first round, having tested no
    // closing page.
    EXPECT_GE(waitCount, 2);
}

}  // namespace
}  // namespace halvex
