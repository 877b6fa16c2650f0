// The invoice page at the stand-in, drawn by its real QML over a signed-in device with its encrypted
// cache and a connected bank account: a partial receipt assigned with the patient's notice (the mail in
// the outbox, the notice named by the reconciliation), the refund of an over-payment, and the
// cancellation by storno (the storno among the closed invoices, the original still shown, its
// prescription ready for billing again).
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include "core/clock.h"
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/invoice_cancellation_service.h"
#include "data/billing/invoice_seen_state_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/dialog_window_fixture.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"
#include "ui/office/screens/invoice/invoice_view_model.h"

#include <QQmlProperty>

#include <gtest/gtest.h>

namespace halvex {
namespace {

using namespace halvex::test;

class InvoiceDetailScreenITest : public DialogWindowTest {
protected:
    Practice practice = createPractice(u"Praxis am Kaiserstuhl"_qs);
    qint64 therapistId = addTherapist(practice, u"Katrin"_qs, u"Engel"_qs);
    SignedInDevice admin{practice.adminEmail, TimerSource::system()};
    PrescriptionServiceImpl prescriptions{admin.sync.entities, admin.sync.links, admin.details};
    PatientServiceImpl patients{admin.sync.entities, admin.details, *admin.client,
                                [this]() -> OfficeService& { return admin.sync.office; }};
    BankTransactionServiceImpl bank{admin.sync.entities};
    InvoicePdfServiceImpl pdf{*admin.client};
    InvoiceCancellationService cancellation{admin.sync.entities, admin.sync.children};
    BankApiDebugService bankApi{*admin.client};
    RecordingToasts toasts;
    Patient patient;
    std::unique_ptr<QQuickItem> screen;

    void SetUp() override {
        DialogWindowTest::SetUp();
        StandIn::instance().psql(u"UPDATE public.office SET bank_connection_status = 'connected' WHERE id = "_qs +
                                 QString::number(practice.officeId));
        await(admin.sync.office.initialLoadFromRemote());
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs, p.email = uniqueEmail(u"ida"_qs);
        patient = *await(admin.sync.entities.add(p));
    }
    void TearDown() override {
        screen.reset();
        spinFor(100);
        DialogWindowTest::TearDown();
    }

    // The page of the invoice in the window.
    InvoiceDetailPage* open(const Invoice& invoice, bool readOnly = false) {
        screen.reset();
        QQmlComponent component(engine.get());
        component.setData("import QtQuick\nimport Halvex\nInvoiceDetailScreen { width: 1300; height: 900; windowWidth: 1300 }", QUrl());
        screen.reset(qobject_cast<QQuickItem*>(component.create()));
        EXPECT_TRUE(screen) << component.errorString().toStdString();
        if (!screen) return nullptr;
        screen->setParentItem(window->contentItem());
        auto* page = qobject_cast<InvoiceDetailPage*>(QQmlProperty::read(screen.get(), u"model"_qs).value<QObject*>());
        SyncStack& s = admin.sync;
        page->open(std::make_unique<InvoiceDetailViewModel>(
            InvoiceDetailRouteArgs{.invoiceId = *invoice.id, .readOnly = readOnly, .initialInvoice = invoice},
            InvoiceDetailViewModel::Dependencies{
                .invoice = s.entities.observeById<Invoice>(*invoice.id),
                .bankTransactions = bank.observeBankTransactions(),
                .prescriptions = prescriptions.observePrescriptionsWithDetails(),
                .items = s.children.observeForParent<InvoiceItem>(*invoice.id),
                .sentEmails = s.entities.observe<SentEmail>(),
                .office = s.office.observeOffice(),
                .patient = [this](qint64 id) { return patients.observePatientWithDetailsById(id); },
                .bank = &bank,
                .entities = &s.entities,
                .backend = admin.client.client.get(),
                .invoicePdf = &pdf,
                .cancellation = &cancellation,
                .bankApi = &bankApi,
                .toast = &toasts}));
        EXPECT_TRUE(spinUntil([&] { return page->viewModel()->state().office && page->viewModel()->bankSync().loaded; }, 10000));
        return page;
    }
    QVariant bar(const char* property) const {
        auto* detail = qvariant_cast<QQuickItem*>(QQmlProperty::read(screen.get(), u"page"_qs));
        return detail ? QQmlProperty::read(detail, QString::fromLatin1(property)) : QVariant();
    }
    void call(const char* function, const QVariant& argument = {}) {
        if (argument.isValid())
            QMetaObject::invokeMethod(screen.get(), function, Q_ARG(QVariant, argument));
        else
            QMetaObject::invokeMethod(screen.get(), function);
    }
    QVariantMap rowOf(const QVariantList& rows, qint64 id) {
        for (const QVariant& r : rows)
            if (r.toMap().value(u"id"_qs).toLongLong() == id) return r.toMap();
        return {};
    }

    Invoice issued(qint64 cents, std::function<void(Invoice&)> edit = {}) {
        Invoice draft{.officeId = practice.officeId,
                      .patientId = *patient.id,
                      .createdAt = Clock::now(),
                      .payerType = u"self_pay"_qs,
                      .type = u"without_prescription"_qs,
                      .status = u"draft"_qs,
                      .currency = u"EUR"_qs,
                      .totalCents = cents};
        if (edit) edit(draft);
        std::optional<Invoice> stored = await(admin.sync.entities.add(draft));
        EXPECT_TRUE(stored && stored->id);
        EXPECT_TRUE(await(admin.sync.children.replaceAllForParent(
            std::vector<InvoiceItem>{InvoiceItem{.invoiceId = *stored->id,
                                                 .officeId = practice.officeId,
                                                 .description = u"Krankengymnastik"_qs,
                                                 .unitPriceCents = cents,
                                                 .totalCents = cents,
                                                 .createdAt = Clock::now()}},
            *stored->id)));
        stored->status = u"issued"_qs;
        stored->publicInvoiceNumber = u"R2606-"_qs + QString::number(*stored->id);
        EXPECT_TRUE(await(admin.sync.entities.update(*stored)));
        return *stored;
    }
    BankTransaction receipt(double euros, std::optional<qint64> matched = std::nullopt, const char* status = "unmatched") {
        BankTransaction t;
        t.officeId = practice.officeId, t.externalId = uniqueEmail(u"tx"_qs), t.hash = t.externalId;
        t.amount = euros, t.currency = u"EUR"_qs, t.matchingStatus = QString::fromUtf8(status), t.matchedInvoiceId = matched;
        t.counterpartyName = u"Ida Brandt"_qs, t.purpose = u"Physio"_qs;
        t.bookingDate = t.valueDate = t.createdAt = t.updatedAt = Clock::now();
        return *await(admin.sync.entities.add(t));
    }
    void pull() {
        await(admin.sync.entities.initialLoadFromRemote<BankTransaction>());
        await(admin.sync.entities.initialLoadFromRemote<Invoice>());
        await(admin.sync.entities.initialLoadFromRemote<SentEmail>());
    }
};

TEST_F(InvoiceDetailScreenITest, APartialReceiptWithTheNoticeKeepsTheAssignDialogOpen) {
    const Invoice invoice = issued(10000);
    const BankTransaction part = receipt(60.0);
    InvoiceDetailPage* page = open(invoice);
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return !rowOf(page->bankRows(), *part.id).isEmpty(); }));
    EXPECT_EQ(bar("primaryActionLabel").toString(), u"Transaktion zuweisen"_qs);

    call("openAssignTransaction");
    QQuickItem* assign = dialogNamed(u"assignInvoiceDialog"_qs);
    ASSERT_TRUE(assign);
    call("assignBankTransaction", rowOf(page->bankRows(), *part.id));
    QQuickItem* question = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(question);
    EXPECT_EQ(QQmlProperty::read(question, u"title"_qs).toString(), u"Beträge stimmen nicht überein"_qs);
    EXPECT_TRUE(QQmlProperty::read(question, u"message"_qs).toString().contains(u"Es fehlen noch 40,00 €."_qs));
    press(question, "confirmButton");

    ASSERT_TRUE(spinUntil([&] { return toasts.has(u"info"_qs, u"Patient wurde über offenen Betrag benachrichtigt."_qs); }, 10000));
    EXPECT_TRUE(toasts.has(u"info"_qs, u"Kontoeingang wurde der Rechnung zugewiesen."_qs));
    // The assign dialog stays for further receipts.
    EXPECT_EQ(DialogHost::shared().openViews().size(), 1);
    EXPECT_EQ(DialogHost::shared().openViews().last(), assign);
    const Json mail = latestMail(*patient.email);
    ASSERT_FALSE(mail.is_null());
    EXPECT_EQ(mail["subject"], "Offener Restbetrag zu Rechnung " + invoice.publicInvoiceNumber->toStdString());
    EXPECT_EQ(BankTransaction::fromJson(readRow("bank_transaction", *part.id)).matchingStatus, u"amount_mismatch"_qs);

    // The notice comes back as a sent mail of the invoice, which the reconciliation names.
    pull();
    ASSERT_TRUE(spinUntil([&] {
        return page->page().value(u"reconciliation"_qs).toMap().value(u"text"_qs).toString().endsWith(
            u" Der Patient wurde per E-Mail über die ausstehende Restzahlung informiert."_qs);
    }, 10000));
    const QVariantMap r = page->page().value(u"reconciliation"_qs).toMap();
    EXPECT_EQ(r.value(u"pillLabel"_qs).toString(), u"\u221240,00 €"_qs);
    EXPECT_EQ(r.value(u"paidAmount"_qs).toString(), u"60,00 €"_qs);
}

TEST_F(InvoiceDetailScreenITest, TheRefundOfAnOverpaymentSquaresTheInvoice) {
    const Invoice invoice = issued(10000);
    receipt(120.0, invoice.id, "amount_mismatch");
    InvoiceDetailPage* page = open(invoice);
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->page().value(u"isOverpaid"_qs).toBool(); }));
    // Over-paid: no manual payment, and nothing to assign.
    EXPECT_EQ(bar("action4Label").toString(), QString());
    EXPECT_EQ(bar("primaryActionLabel").toString(), u"Schließen"_qs);

    auto* section = screen->findChild<QQuickItem*>(u"reconciliationSection"_qs);
    ASSERT_TRUE(section);
    QMetaObject::invokeMethod(section, "confirmRefund");
    QQuickItem* question = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(question);
    EXPECT_TRUE(QQmlProperty::read(question, u"message"_qs).toString().contains(u"von 20,00 € sicher"_qs));
    press(question, "confirmButton");
    ASSERT_TRUE(spinUntil([&] { return toasts.has(u"info"_qs, u"Rücküberweisung erfasst — der Betrag geht jetzt auf."_qs); }, 10000));
    const Json rows = await(serviceClient()->from(u"bank_transaction"_qs).select().eq(u"booking_text"_qs, "Rücküberweisung")
                                .eq(u"office_id"_qs, practice.officeId).rows());
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(BankTransaction::fromJson(rows[0]).amountCents(), -2000);
    ASSERT_TRUE(spinUntil([&] { return !page->page().value(u"hasAmountMismatch"_qs).toBool(); }));
    EXPECT_TRUE(page->page().value(u"isFullyCovered"_qs).toBool());
    // The refund stands among the linked receipts with a hyphen-minus.
    bool listed = false;
    for (const QVariant& row : page->linkedRows()) listed |= row.toMap().value(u"amountText"_qs) == u"-20,00 €"_qs;
    EXPECT_TRUE(listed);
}

TEST_F(InvoiceDetailScreenITest, AStornoClosesTheInvoiceAndFreesItsPrescription) {
    // A finished prescription of two past appointments, billed by the invoice.
    Prescription rx;
    rx.officeId = practice.officeId, rx.patientId = *patient.id, rx.firstName = u"Ida"_qs, rx.lastName = u"Brandt"_qs;
    rx.numberOfAppointments = 2, rx.date = Timestamp::localMidnight(QDate::currentDate().addDays(-40));
    const Prescription prescription = *await(admin.sync.entities.add(rx));
    for (int k = 0; k < 2; ++k) {
        Appointment a;
        a.officeId = practice.officeId, a.patientId = *patient.id, a.therapistId = therapistId, a.prescriptionId = prescription.id;
        a.start = Timestamp::localFromParts(QDate::currentDate().addDays(-20 + 7 * k), QTime(9, 0));
        a.end = a.start.addMicros(qint64(30) * 60'000'000), a.status = u"completed"_qs;
        ASSERT_TRUE(await(admin.sync.entities.add(a)));
    }
    const Invoice invoice = issued(9000, [&](Invoice& i) { i.type = u"prescription"_qs, i.prescriptionId = prescription.id; });

    PrescriptionServiceImpl listPrescriptions{admin.sync.entities, admin.sync.links, admin.details};
    BankTransactionServiceImpl listBank{admin.sync.entities};
    InvoiceSeenStateService seen{*admin.local.db};
    InvoiceViewModel list(InvoiceViewModel::Dependencies{
        .prescriptions = listPrescriptions.observePrescriptionsWithDetails(),
        .appointments = admin.appointments.observeAppointmentsWithDetails(),
        .invoices = admin.sync.entities.observe<Invoice>(),
        .patients = admin.sync.entities.observeAllIncludingDeleted<Patient>(),
        .bankTransactions = listBank.observeBankTransactions(),
        .sentEmails = admin.sync.entities.observe<SentEmail>(),
        .office = admin.sync.office.observeOffice(),
        .seenState = seen.observeSnapshot(),
        .permissions = admin.permissions.observe(),
        .entities = &admin.sync.entities,
        .backend = admin.client.client.get(),
        .settings = std::make_shared<OfficeSettingsWriter>(admin.sync.entities, admin.local.db->officeDao(), admin.sync.office),
        .toast = &toasts});
    const auto listed = [](const auto& rows, std::optional<qint64> id) {
        return std::any_of(rows.begin(), rows.end(), [&](const auto& r) {
            if constexpr (std::is_same_v<std::decay_t<decltype(r)>, Invoice>) return r.id == id;
            else return r.prescription.id == id;
        });
    };
    ASSERT_TRUE(spinUntil([&] { return listed(list.state().openInvoices, invoice.id); }, 10000));
    EXPECT_FALSE(listed(list.state().completedPrescriptions, prescription.id));

    InvoiceDetailPage* page = open(invoice);
    ASSERT_TRUE(page);
    ASSERT_TRUE(spinUntil([&] { return page->page().value(u"canCancelInvoice"_qs).toBool(); }));
    auto* adminSection = screen->findChild<QQuickItem*>(u"adminSection"_qs);
    ASSERT_TRUE(adminSection && adminSection->isVisible());
    page->confirmCancellation();
    QQuickItem* question = dialogNamed(u"dialogAlert"_qs);
    ASSERT_TRUE(question);
    EXPECT_EQ(QQmlProperty::read(question, u"title"_qs).toString(), u"Rechnung stornieren?"_qs);
    press(question, "confirmButton");
    ASSERT_TRUE(spinUntil([&] { return !toasts.of(u"info"_qs).isEmpty() && toasts.of(u"info"_qs).back().startsWith(u"Rechnung storniert"_qs); }, 15000));
    const Json stornos = await(serviceClient()->from(u"invoice"_qs).select().eq(u"type"_qs, "storno")
                                   .eq(u"office_id"_qs, practice.officeId).rows());
    ASSERT_EQ(stornos.size(), 1u);
    const Invoice storno = Invoice::fromJson(stornos[0]);

    pull();
    await(admin.sync.entities.initialLoadFromRemote<Appointment>());
    // The storno joins the closed list beside the cancelled original, the prescription is billable again.
    ASSERT_TRUE(spinUntil([&] {
        return listed(list.state().paidInvoices, storno.id) && listed(list.state().paidInvoices, invoice.id) &&
               listed(list.state().completedPrescriptions, prescription.id);
    }, 15000));
    EXPECT_FALSE(listed(list.state().openInvoices, invoice.id));
    // The original stays readable: its page shows it as cancelled with its lines and no bar to change it.
    ASSERT_TRUE(spinUntil([&] { return page->page().value(u"isCancelled"_qs).toBool(); }, 10000));
    EXPECT_EQ(page->page().value(u"lines"_qs).toList().size(), 1);
    EXPECT_EQ(bar("action2Label").toString(), QString());
    EXPECT_EQ(bar("action4Label").toString(), QString());
    EXPECT_EQ(bar("primaryActionLabel").toString(), u"Schließen"_qs);
    EXPECT_EQ(bar("action3Label").toString(), u"PDF herunterladen"_qs);
}

}  // namespace
}  // namespace halvex
