// The invoice page at the stand-in, drawn by its real QML over a signed-in device with its encrypted
// cache and a connected bank account: a partial receipt assigned with the patient's notice (the mail in
// the outbox, the notice named by the reconciliation), the refund of an over-payment, and the
// cancellation by storno (the storno among the closed invoices, the original still shown, its
// prescription ready for billing again).
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include "data/billing/invoice_seen_state_service.h"
#include "data/services/office/office_settings_writer.h"
#include "test_support/dialog_window_fixture.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_itest_device.h"
#include "ui/office/screens/invoice/invoice_view_model.h"

#include <QQmlProperty>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

// Sets up a practice with a patient, a therapist and a connected bank account, and holds the QML
// screen under test. Each test creates its invoice and receipts first and then calls open().
class InvoiceDetailScreenITest : public DialogWindowTest {
protected:
    // Must be declared before therapistId, whose initializer uses the practice; members are
    // initialized in the order of declaration.
    InvoiceDetailDevice d{u"Praxis am Kaiserstuhl"_qs};
    qint64 therapistId = addTherapist(d.practice, u"Katrin"_qs, u"Engel"_qs);
    std::unique_ptr<QQuickItem> screen;

    void SetUp() override {
        DialogWindowTest::SetUp();
        // The status is written straight into the server's database, so the device does not know
        // of it yet.
        StandIn::instance().psql(u"UPDATE public.office SET bank_connection_status = 'connected' WHERE id = "_qs +
                                 QString::number(d.practice.officeId));
        // Loads the office again so that the local cache, from which the page gets its office,
        // holds the connected status.
        await(d.admin.sync.office.initialLoadFromRemote());
    }
    void TearDown() override {
        // The screen goes before the base class tears down, while the window and engine it depends
        // on still exist. The short spin lets events that are still queued run.
        screen.reset();
        spinFor(100);
        DialogWindowTest::TearDown();
    }

    // The page of the invoice in the window.
    InvoiceDetailPage* open(const Invoice& invoice) {
        // Removes the previous screen first, so only one is in the window when a test opens a
        // second invoice.
        screen.reset();
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Halvex\nInvoiceDetailScreen { width: 1300; height: 900; windowWidth: 1300 }", QUrl());
        screen.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(screen) << component.errorString().toStdString();
        // A failed creation is reported by the expectation above and returned as null. ASSERT
        // macros cannot be used in a function that returns a value, so the tests assert the
        // pointer themselves.
        if (!screen) return nullptr;
        screen->setParentItem(window->contentItem());
        auto* page = qobject_cast<InvoiceDetailPage*>(QQmlProperty::read(screen.get(), u"model"_qs).value<QObject*>());
        // Opens the page directly with the device's dependencies instead of going through a router
        // entry.
        page->open(std::make_unique<InvoiceDetailViewModel>(
            InvoiceDetailRouteArgs{.invoiceId = *invoice.id, .initialInvoice = invoice}, d.dependencies(*invoice.id)));
        // The office and the bank sync facts load asynchronously. Waiting for both keeps the tests
        // from reading labels and warnings computed from a half-loaded state.
        EXPECT_TRUE(spinUntil([&] { return page->viewModel()->state().office && page->viewModel()->bankSync().loaded; }, 10000));
        return page;
    }
    // Reads a property of the item behind the screen's "page" property, such as the labels of the
    // action bar. Without that item the result is an invalid variant.
    QVariant bar(const char* property) const {
        auto* detail = qvariant_cast<QQuickItem*>(QQmlProperty::read(screen.get(), u"page"_qs));
        return detail ? QQmlProperty::read(detail, QString::fromLatin1(property)) : QVariant();
    }
    // Calls a function of the QML screen by name. The argument is passed only when there is one,
    // because invokeMethod finds the function by its parameters and a QML function takes them as
    // QVariant.
    void call(const char* function, const QVariant& argument = {}) {
        if (argument.isValid())
            QMetaObject::invokeMethod(screen.get(), function, Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(screen.get(), function);
    }
    // Returns an empty map when the id is not listed, which lets the tests use isEmpty() as the
    // condition to wait on.
    static QVariantMap rowOf(const QVariantList& rows, qint64 id) {
        for (const QVariant& r : rows)
            if (r.toMap().value(u"id"_qs).toLongLong() == id) return r.toMap();
        return {};
    }
};

// The invoice is given in cents and the receipt in euros: 10000 cents are 100 €, so a receipt of
// 60.0 leaves 40 € open.
TEST_F(InvoiceDetailScreenITest, APartialReceiptWithTheNoticeKeepsTheAssignDialogOpen) {
    const Invoice invoice = d.issuedInvoice({10000});
    const BankTransaction part = d.addReceipt(60.0);
    InvoiceDetailPage* page = open(invoice);
    ASSERT_TRUE(page);
    // The receipt reaches the page through the observed data, so its row may not be there right
    // after opening.
    ASSERT_TRUE(spinUntil([&] { return !rowOf(page->bankRows(), *part.id).isEmpty(); }));
    EXPECT_EQ(bar("primaryActionLabel").toString(), u"Transaktion zuweisen"_qs);

    call("openAssignTransaction");
    QQuickItem* assign = dialogNamed(u"assignInvoiceDialog"_qs);
    ASSERT_TRUE(assign);
    // Passes the row map itself, the same shape that invoiceReceiptRow() builds for the table.
    call("assignBankTransaction", rowOf(page->bankRows(), *part.id));
    QQuickItem* question = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(question);
    EXPECT_EQ(QQmlProperty::read(question, u"title"_qs).toString(), u"Beträge stimmen nicht überein"_qs);
    EXPECT_TRUE(QQmlProperty::read(question, u"message"_qs).toString().contains(u"Es fehlen noch 40,00 €."_qs));
    // The mismatch has to be confirmed first; the assignment and the notice follow from this
    // press.
    press(question, "confirmButton");

    // The notice comes after the assignment, so waiting for its toast means the toast of the
    // assignment must already be there.
    ASSERT_TRUE(spinUntil([&] { return d.toasts.has(u"info"_qs, u"Patient wurde über offenen Betrag benachrichtigt."_qs); }, 10000));
    EXPECT_TRUE(d.toasts.has(u"info"_qs, u"Kontoeingang wurde der Rechnung zugewiesen."_qs));
    // The assign dialog stays for further receipts.
    EXPECT_EQ(DialogHost::shared().openViews().size(), 1);
    // Comparing with the item found earlier shows that the same dialog stayed open and was not
    // closed and opened again.
    EXPECT_EQ(DialogHost::shared().openViews().last(), assign);
    const Json mail = latestMail(*d.patient.email);
    ASSERT_FALSE(mail.is_null());
    EXPECT_EQ(mail["subject"], "Offener Restbetrag zu Rechnung " + invoice.publicInvoiceNumber->toStdString());
    // Read from the stored row and not from the page, so this checks what was saved: a receipt
    // that does not cover the invoice is marked as a mismatch.
    EXPECT_EQ(BankTransaction::fromJson(readRow("bank_transaction", *part.id)).matchingStatus, u"amount_mismatch"_qs);

    // The notice comes back as a sent mail of the invoice, which the reconciliation names.
    d.pull();
    // This sentence is appended only when the mail facts report the notice, so its arrival shows
    // that the sent mail came back through the sync.
    ASSERT_TRUE(spinUntil([&] {
        return page->page().value(u"reconciliation"_qs).toMap().value(u"text"_qs).toString().endsWith(
            u" Der Patient wurde per E-Mail über die ausstehende Restzahlung informiert."_qs);
    }, 10000));
    const QVariantMap r = page->page().value(u"reconciliation"_qs).toMap();
    // The pill uses the typographic minus U+2212, which is why the expected text spells it as an
    // escape and not as a hyphen.
    EXPECT_EQ(r.value(u"pillLabel"_qs).toString(), u"\u221240,00 €"_qs);
    EXPECT_EQ(r.value(u"paidAmount"_qs).toString(), u"60,00 €"_qs);
}

// 120 € received for an invoice of 100 € leave 20 € to return. The refund is booked as a receipt
// of its own with a negative amount, so the linked total becomes 120 - 20 = 100 and the amounts
// agree.
TEST_F(InvoiceDetailScreenITest, TheRefundOfAnOverpaymentSquaresTheInvoice) {
    const Invoice invoice = d.issuedInvoice({10000});
    // The receipt is created already linked and marked as a mismatch, so the page opens in the
    // over-paid state without going through the assign dialog.
    d.addReceipt(120.0, invoice.id, "amount_mismatch");
    InvoiceDetailPage* page = open(invoice);
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->page().value(u"isOverpaid"_qs).toBool(); }));
    // Over-paid: no manual payment, and nothing to assign.
    EXPECT_EQ(bar("action4Label").toString(), QString());
    EXPECT_EQ(bar("primaryActionLabel").toString(), u"Schließen"_qs);

    auto* section = screen->findChild<QQuickItem*>(u"reconciliationSection"_qs);
    ASSERT_TRUE(section);
    // Calls the section's own function, which asks first; the refund is recorded only after the
    // confirm button.
    QMetaObject::invokeMethod(section, "confirmRefund");
    QQuickItem* question = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(question);
    EXPECT_TRUE(QQmlProperty::read(question, u"message"_qs).toString().contains(u"von 20,00 € sicher"_qs));
    press(question, "confirmButton");
    ASSERT_TRUE(spinUntil([&] { return d.toasts.has(u"info"_qs, u"Rücküberweisung erfasst — der Betrag geht jetzt auf."_qs); }, 10000));
    // Filtered by this test's office, so refunds of other practices in the same database do not
    // count.
    const Json rows = await(serviceClient()->from(u"bank_transaction"_qs).select().eq(u"booking_text"_qs, "Rücküberweisung")
                                .eq(u"office_id"_qs, d.practice.officeId).rows());
    ASSERT_EQ(rows.size(), 1u);
    // The refund is negative and in cents: -2000 stands for the 20 € paid too much.
    EXPECT_EQ(BankTransaction::fromJson(rows[0]).amountCents(), -2000);
    // The page is not reopened; the new row has to reach it through the view model's state.
    ASSERT_TRUE(spinUntil([&] { return !page->page().value(u"hasAmountMismatch"_qs).toBool(); }));
    EXPECT_TRUE(page->page().value(u"isFullyCovered"_qs).toBool());
    // The refund stands among the linked receipts with a hyphen-minus.
    bool listed = false;
    // The loop collects over all linked rows, as the refund's position in the list is not part of
    // the check.
    for (const QVariant& row : page->linkedRows()) listed |= row.toMap().value(u"amountText"_qs) == u"-20,00 €"_qs;
    EXPECT_TRUE(listed);
}

// Follows one prescription from billed to billable again. It watches the invoice page and the
// list's view model side by side on the same device, since a cancellation has to show in both.
TEST_F(InvoiceDetailScreenITest, AStornoClosesTheInvoiceAndFreesItsPrescription) {
    // A finished prescription of two past appointments, billed by the invoice.
    Prescription rx;
    rx.officeId = d.practice.officeId, rx.patientId = *d.patient.id, rx.firstName = u"Ida"_qs, rx.lastName = u"Brandt"_qs;
    // The prescription is dated 40 days back, so both appointments created below fall after it and
    // still lie in the past.
    rx.numberOfAppointments = 2, rx.date = Timestamp::localMidnight(QDate::currentDate().addDays(-40));
    const Prescription prescription = *await(d.admin.sync.entities.add(rx));
    for (int k = 0; k < 2; ++k) {
        Appointment a;
        a.officeId = d.practice.officeId, a.patientId = *d.patient.id, a.therapistId = therapistId, a.prescriptionId = prescription.id;
        // The first appointment is 20 days ago and the second, with k = 1, -20 + 7 = 13 days ago.
        // Each lasts 30 * 60,000,000 microseconds, which is half an hour.
        a.start = Timestamp::localFromParts(QDate::currentDate().addDays(-20 + 7 * k), QTime(9, 0));
        a.end = a.start.addMicros(qint64(30) * 60'000'000), a.status = u"completed"_qs;
        ASSERT_TRUE(await(d.admin.sync.entities.add(a)));
    }
    // The invoice takes the prescription's id, which is the link that makes the prescription count
    // as billed.
    const Invoice invoice = d.issuedInvoice({9000}, [&](Invoice& i) { i.type = u"prescription"_qs, i.prescriptionId = prescription.id; });

    // These services supply streams to the list's view model and are declared before it, so they
    // are destroyed after it.
    PrescriptionServiceImpl listPrescriptions{d.admin.sync.entities, d.admin.sync.links, d.admin.details};
    BankTransactionServiceImpl listBank{d.admin.sync.entities};
    InvoiceSeenStateService seen{*d.admin.local.db};
    InvoiceViewModel list(InvoiceViewModel::Dependencies{
        .prescriptions = listPrescriptions.observePrescriptionsWithDetails(),
        .appointments = d.admin.appointments.observeAppointmentsWithDetails(),
        .invoices = d.admin.sync.entities.observe<Invoice>(),
        .patients = d.admin.sync.entities.observeAllIncludingDeleted<Patient>(),
        .bankTransactions = listBank.observeBankTransactions(),
        .sentEmails = d.admin.sync.entities.observe<SentEmail>(),
        .office = d.admin.sync.office.observeOffice(),
        .seenState = seen.observeSnapshot(),
        .permissions = d.admin.permissions.observe(),
        .entities = &d.admin.sync.entities,
        .backend = d.admin.client.client.get(),
        .settings = std::make_shared<OfficeSettingsWriter>(d.admin.sync.entities, d.admin.local.db->officeDao(), d.admin.sync.office),
        .toast = &d.toasts});
    // Works for lists of invoices and for lists of prescriptions. The element type is decayed
    // before the comparison because the lambda receives a const reference, which would not equal
    // Invoice.
    const auto listed = [](const auto& rows, std::optional<qint64> id) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, Invoice>) return r.id == id;
            else return r.prescription.id == id;
        });
    };
    // Fixes the starting point: the invoice is open and its prescription is not offered for
    // billing. Without it the checks at the end would not prove a change.
    ASSERT_TRUE(spinUntil([&] { return listed(list.state().openInvoices, invoice.id); }, 10000));
    EXPECT_FALSE(listed(list.state().completedPrescriptions, prescription.id));

    InvoiceDetailPage* page = open(invoice);
    ASSERT_TRUE(page);
    // Whether the invoice can be cancelled depends on data that load later, so the test waits
    // before it looks for the admin section.
    ASSERT_TRUE(spinUntil([&] { return page->page().value(u"canCancelInvoice"_qs).toBool(); }));
    auto* adminSection = screen->findChild<QQuickItem*>(u"adminSection"_qs);
    ASSERT_TRUE(adminSection && adminSection->isVisible());
    // Only opens the question; the storno is created after the confirm button is pressed.
    page->confirmCancellation();
    QQuickItem* question = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(question);
    EXPECT_EQ(QQmlProperty::read(question, u"title"_qs).toString(), u"Rechnung stornieren?"_qs);
    press(question, "confirmButton");
    // The list is checked for being empty before back() is called. Only the start of the message
    // is compared, so the rest of its wording is free to vary.
    ASSERT_TRUE(spinUntil([&] { return !d.toasts.of(u"info"_qs).isEmpty() && d.toasts.of(u"info"_qs).back().startsWith(u"Rechnung storniert"_qs); }, 15000));
    const Json stornos = await(serviceClient()->from(u"invoice"_qs).select().eq(u"type"_qs, "storno")
                                   .eq(u"office_id"_qs, d.practice.officeId).rows());
    // One confirmation must produce exactly one storno for this office.
    ASSERT_EQ(stornos.size(), 1u);
    const Invoice storno = Invoice::fromJson(stornos[0]);

    d.pull();
    await(d.admin.sync.entities.initialLoadFromRemote<Appointment>());
    // The storno joins the closed list beside the cancelled original, the prescription is billable again.
    ASSERT_TRUE(spinUntil([&] {
        // The three changes come from separate streams and can arrive in any order, so one wait
        // covers them together.
        return listed(list.state().paidInvoices, storno.id) && listed(list.state().paidInvoices, invoice.id) &&
               listed(list.state().completedPrescriptions, prescription.id);
    }, 15000));
    // Checked only after the wait, because the invoice may still be listed as open until the
    // pulled data have been processed.
    EXPECT_FALSE(listed(list.state().openInvoices, invoice.id));
    // The original stays readable: its page shows it as cancelled with its lines and no bar to change it.
    ASSERT_TRUE(spinUntil([&] { return page->page().value(u"isCancelled"_qs).toBool(); }, 10000));
    // The invoice was issued with a single amount, so its one line must still be shown after the
    // cancellation.
    EXPECT_EQ(page->page().value(u"lines"_qs).toList().size(), 1);
    // An empty label means that the bar offers no such action; closing and downloading the PDF are
    // still there, as the checks below show.
    EXPECT_EQ(bar("action2Label").toString(), QString());
    EXPECT_EQ(bar("action4Label").toString(), QString());
    EXPECT_EQ(bar("primaryActionLabel").toString(), u"Schließen"_qs);
    EXPECT_EQ(bar("action3Label").toString(), u"PDF herunterladen"_qs);
}

}  // namespace
}  // namespace halvex
