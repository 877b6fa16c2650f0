#include "invoice_samples.h"

#include "core/clock.h"
#include "ui/office/screens/invoice/invoice_view_model.h"
#include "ui/office/screens/invoice/views/office_record_ref.h"

#include <QTime>

namespace halvex::samples {

namespace {

template <typename T>
Stream<T> holding(T value) {
    auto s = Stream<T>::replaying();
    s.add(std::move(value));
    return s;
}

QDate today() { return Clock::now().toLocal().date(); }

Invoice invoice(qint64 id, qint64 cents, const char* number, const char* status = "issued") {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 100 + id, i.totalCents = cents, i.status = QString::fromUtf8(status);
    i.type = u"without_prescription"_qs, i.payerType = u"self_pay"_qs, i.currency = u"EUR"_qs;
    i.publicInvoiceNumber = QString::fromUtf8(number);
    i.createdAt = Timestamp::localFromParts(today().addDays(-int(20 + id)), QTime(9, 0));
    return i;
}

BankTransaction receipt(qint64 id, double euros, const char* status, const char* name, const char* purpose,
                        const char* iban, int daysAgo, std::optional<qint64> invoiceId = std::nullopt) {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.externalId = u"tx-"_qs + QString::number(id), t.amount = euros, t.currency = u"EUR"_qs;
    t.matchingStatus = QString::fromUtf8(status), t.matchedInvoiceId = invoiceId;
    if (*name) t.counterpartyName = QString::fromUtf8(name);
    t.purpose = QString::fromUtf8(purpose);
    if (*iban) t.counterpartyIban = QString::fromUtf8(iban);
    t.bookingDate = t.valueDate = Timestamp::localMidnight(today().addDays(-daysAgo));
    t.createdAt = t.updatedAt = t.bookingDate;
    return t;
}

std::vector<Invoice> invoices() {
    return {invoice(1, 12000, "R2605-41", "paid"), invoice(2, 10000, "R2605-42"), invoice(3, 8000, "R2605-43"),
            invoice(4, 4500, "R2605-44", "paid")};
}

std::vector<BankTransaction> receipts(const QString& kind) {
    if (kind == u"empty") return {};
    if (kind == u"many") {
        std::vector<BankTransaction> out;
        for (qint64 i = 1; i <= 60; ++i)
            out.push_back(receipt(i, 20 + double(i % 17) * 5.5, "unmatched", i % 3 ? "Lena Wagner" : "Jürgen Weiß",
                                  "Überweisung Behandlung", "DE89370400440532013000", int(i)));
        return out;
    }
    std::vector<BankTransaction> out = {
        receipt(1, 120, "matched", "Anna Schäfer", "RE R2605-41 Physiotherapie", "DE02120300000000202051", 1, 1),
        receipt(2, 60, "amount_mismatch", "Jürgen Weiß", "Teilbetrag Rechnung R2605-42", "DE89370400440532013000", 2, 2),
        receipt(3, 50, "amount_mismatch", "Mehmet Yılmaz", "R2605-43", "DE75512108001245126199", 3, 3),
        receipt(4, 40, "amount_mismatch", "Mehmet Yılmaz", "R2605-43 Rest", "DE75512108001245126199", 3, 3),
        receipt(5, 35.5, "unmatched", "Karl-Heinz Müller-Lüdenscheidt", "Behandlung März und April, Kundennummer 4711",
                "AT611904300234573201", 4),
        receipt(6, 250, "other_output", "Krankenkasse Nord", "Erstattung Fortbildung", "DE12500105170648489890", 5),
        receipt(7, 24.9, "", "", "", "", 6),
        receipt(8, -45, "unmatched", "Lena Wagner", "RUECKLASTSCHRIFT R2605-44", "DE02120300000000202051", 2, 4),
    };
    if (kind == u"chargebacks") {
        out.push_back(receipt(9, -60, "", "Jürgen Weiß", "Rückbuchung R2605-42", "DE89370400440532013000", 1, 2));
        out.push_back(receipt(10, -35.5, "amount_mismatch", "Anna Schäfer", "Retoure Lastschrift", "DE02120300000000202051", 1));
    }
    return out;
}

}  // namespace

QObject* sampleInvoiceViewModel(const QString& kind, QObject* parent) {
    InvoiceViewModel::Dependencies d;
    d.prescriptions = holding(std::vector<PrescriptionWithDetails>{});
    d.appointments = holding(std::vector<AppointmentWithDetails>{});
    d.invoices = holding(invoices());
    d.patients = holding(std::vector<Patient>{});
    d.bankTransactions = holding(receipts(kind));
    d.sentEmails = holding(std::vector<SentEmail>{});
    d.office = holding(std::optional<Office>());
    d.seenState = holding(InvoiceSeenStateSnapshot{});
    d.permissions = holding(OfficePermissions::admin());
    return new InvoiceViewModel(std::move(d), parent);
}

QVariant sampleInvoiceOffice(const QString& kind, qint64 counter) {
    Office o;
    o.id = 1, o.name = u"Physiotherapie am Münsterplatz"_qs;
    if (kind != u"defaults") {
        o.paymentReminderAfterDays = 21, o.dunningAfterReminderDays = 10, o.invoiceDunningAfterDays = 30;
        o.dunningFeeCents = 500, o.autoSendPaymentReminders = true, o.autoSendDunning = false;
        o.invoiceNumberNext = 42;
    }
    if (kind != u"noBank") o.bankConnectionStatus = u"connected"_qs;
    if (counter > 0) o.invoiceNumberNext = counter;
    return QVariant::fromValue(OfficeRecordRef{std::make_shared<const Office>(std::move(o))});
}

}  // namespace halvex::samples
