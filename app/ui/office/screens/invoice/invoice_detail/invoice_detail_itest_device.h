/*
 * Sets up a working practice with one signed-in device and offers helpers that create invoices and
 * receipts through the device's own data layer. Construction runs in a fixed order: create the
 * practice, sign in its admin, build the services on that session, load the office, then add the
 * patient. dependencies() wires these parts into what the view model expects, while
 * issuedInvoice() and addReceipt() supply the data it shows. The helpers wait for each call, so a
 * test can go on with the stored result at once.
 */
#pragma once

// The integration tests' device of the invoice page: a new practice at the stand-in, a signed-in
// device with its encrypted cache and the services the page uses, a patient with an address, and
// issued invoices and receipts made at the backend.
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_view_model.h"

#include "core/clock.h"
#include "data/billing/bank_api_debug_service.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/invoice_cancellation_service.h"
#include "data/services/invoice_pdf/invoice_pdf_service.h"
#include "data/services/patient/patient_service.h"
#include "data/services/prescriptions/prescription_service.h"
#include "stand_in.h"
#include "test_support/recording_toasts.h"
#include "test_support/signed_in_device.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace halvex::test {

// The member order is part of the logic: admin signs in with the email of practice, and the
// services are built from admin, so both must be declared before them. One member captures this,
// so a copied or moved device would still call into the old one.
struct InvoiceDetailDevice {
    Practice practice;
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

    explicit InvoiceDetailDevice(const QString& practiceName) : practice(createPractice(practiceName)) {
        await(admin.sync.office.initialLoadFromRemote());
        Patient p;
        p.officeId = practice.officeId, p.firstName = u"Ida"_qs, p.lastName = u"Brandt"_qs;
        p.email = uniqueEmail(u"ida"_qs);
        patient = *await(admin.sync.entities.add(p));
    }

    // The device's feeds and services for the invoice's page.
    InvoiceDetailViewModel::Dependencies dependencies(qint64 invoiceId) {
        SyncStack& s = admin.sync;
        return {.invoice = s.entities.observeById<Invoice>(invoiceId),
                .bankTransactions = bank.observeBankTransactions(),
                .prescriptions = prescriptions.observePrescriptionsWithDetails(),
                .items = s.children.observeForParent<InvoiceItem>(invoiceId),
                .sentEmails = s.entities.observe<SentEmail>(),
                .office = s.office.observeOffice(),
                .patient = [this](qint64 id) { return patients.observePatientWithDetailsById(id); },
                .bank = &bank,
                .entities = &s.entities,
                .backend = admin.client.client.get(),
                .invoicePdf = &pdf,
                .cancellation = &cancellation,
                .bankApi = &bankApi,
                .toast = &toasts};
    }

    // An issued invoice with one line per amount: a draft with its lines, then issued.
    Invoice issuedInvoice(std::vector<qint64> lineCents, std::function<void(Invoice&)> edit = {}) {
        Invoice draft{.officeId = practice.officeId,
                      .patientId = *patient.id,
                      .createdAt = Clock::now(),
                      .payerType = u"self_pay"_qs,
                      .type = u"without_prescription"_qs,
                      .status = u"draft"_qs,
                      .currency = u"EUR"_qs};
        for (qint64 c : lineCents) draft.totalCents += c;
        if (edit) edit(draft);
        std::optional<Invoice> stored = await(admin.sync.entities.add(draft));
        EXPECT_TRUE(stored && stored->id);
        std::vector<InvoiceItem> lines;
        for (qint64 c : lineCents)
            lines.push_back(InvoiceItem{.invoiceId = *stored->id,
                                        .officeId = practice.officeId,
                                        .description = u"Krankengymnastik"_qs,
                                        .unitPriceCents = c,
                                        .totalCents = c,
                                        .createdAt = Clock::now()});
        if (!lines.empty())
            EXPECT_EQ(await(admin.sync.children.replaceAllForParent(lines, *stored->id, {})), UpdateResult::Updated);
        // The update takes the new and the previous state, so the draft is copied before the
        // fields change.
        const Invoice asDraft = *stored;
        stored->status = u"issued"_qs;
        // The stored id makes the number distinct for each invoice; id 17 gives R2606-17.
        stored->publicInvoiceNumber = u"R2606-"_qs + QString::number(*stored->id);
        EXPECT_TRUE(await(admin.sync.entities.update(*stored, asDraft)));
        return *stored;
    }
    // A receipt at the backend, pulled into the device's cache.
    BankTransaction addReceipt(double euros, std::optional<qint64> matched = std::nullopt, const char* status = "unmatched") {
        BankTransaction t;
        // A fresh unique value serves as external id and hash, so receipts with equal amounts
        // remain distinct.
        t.officeId = practice.officeId, t.externalId = uniqueEmail(u"tx"_qs), t.hash = t.externalId;
        t.amount = euros, t.currency = u"EUR"_qs, t.matchingStatus = QString::fromUtf8(status), t.matchedInvoiceId = matched;
        t.counterpartyName = u"Ida Brandt"_qs, t.purpose = u"Physio"_qs;
        t.bookingDate = t.valueDate = t.createdAt = t.updatedAt = Clock::now();
        const BankTransaction stored = *await(admin.sync.entities.add(t));
        return stored;
    }
    // Reloads receipts, invoices and sent mails one after the other; invoice lines and the office
    // are not refreshed here.
    void pull() {
        await(admin.sync.entities.initialLoadFromRemote<BankTransaction>());
        await(admin.sync.entities.initialLoadFromRemote<Invoice>());
        await(admin.sync.entities.initialLoadFromRemote<SentEmail>());
    }
};

}  // namespace halvex::test
