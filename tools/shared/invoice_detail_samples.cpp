/*
 * Opens an invoice page on made-up data whose kind decides amounts, linked receipts, mails and
 * bank state. Data plays both the bank and the toast service, so what the page does ends up in two
 * string lists that tests read. Writes pass through one coroutine that records, optionally waits
 * and then reports the configured result. A successful assignment changes the stored receipts and
 * sends them through the feed again, which closes the loop back to the page. The page must be
 * filled before deliver has an invoice to send.
 */
#include "invoice_detail_samples.h"

#include "core/clock.h"
#include "data/billing/bank_transaction_service.h"
#include "data/billing/invoice_rules.h"
#include "data/services/toast/toast_service.h"
#include "sample_streams.h"
#include "ui/office/screens/invoice/invoice_detail/invoice_detail_page.h"

#include <QQmlEngine>
#include <QTime>

#include <memory>

namespace halvex::samples {

namespace {

// Items, receipts, mails and the prescription refer to each other through these ids, so they must
// stay in step. The partner invoice of a cancellation takes kInvoiceId + 1, here 5121.
constexpr qint64 kInvoiceId = 5120;
constexpr qint64 kPrescriptionId = 71;
constexpr qint64 kPatientId = 430;

Timestamp daysAgo(int days, int hour = 9) {
    return Timestamp::localFromParts(QDate::currentDate().addDays(-days), QTime(hour, 0));
}

}  // namespace

// Records what the page asked for and answers it at once or when released; an assignment comes back
// through the receipt feed as a linked receipt.
struct SampleInvoiceDetail::Data : BankTransactionService, ToastService {
    // Set in the constructor of the owner, before a write or toast can emit through it.
    SampleInvoiceDetail* owner = nullptr;
    QStringList writes;
    QStringList toasts;
    bool hold = false;
    bool succeed = true;
    std::vector<BankTransaction> receipts;
    // Filled before the page opens, so the page depends on the stream replaying its latest value
    // to a late subscriber. The same goes for invoice and messaging.
    Stream<std::vector<BankTransaction>> receiptFeed = Stream<std::vector<BankTransaction>>::replaying();
    Stream<std::optional<Invoice>> invoice = Stream<std::optional<Invoice>>::replaying();
    Stream<bool> messaging = Stream<bool>::replaying();
    Stream<bool> released;
    std::optional<Invoice> pending;

    Stream<std::vector<BankTransaction>> observeBankTransactions() override { return receiptFeed; }
    Stream<std::optional<BankTransaction>> observeBankTransaction(qint64) override { return {}; }
    // Recorded as "assign:9001" for receipt 9001 even when the write then fails. The link changes
    // after success only, so a failed write leaves the receipts as they were.
    QCoro::Task<bool> assignInvoice(BankTransaction t, Invoice i) override {
        const bool ok = co_await write(u"assign:"_qs + QString::number(t.id.value_or(0)));
        if (ok) relink(t.id, i.id);
        co_return ok;
    }
    QCoro::Task<bool> unassignInvoice(BankTransaction t) override {
        const bool ok = co_await write(u"unassign:"_qs + QString::number(t.id.value_or(0)));
        if (ok) relink(t.id, std::nullopt);
        co_return ok;
    }
    QCoro::Task<bool> markAsOtherOutput(BankTransaction) override { co_return false; }

    // Keeps the function name and drops the body, so tests can see that a function was called but
    // not with what. Failure comes back as ok set to false, not as an exception.
    QCoro::Task<Json> function(QString name, Json) {
        const bool ok = co_await write(name);
        if (!ok) co_return Json{{"ok", false}};
        co_return Json{{"ok", true}, {"updated", 1}};
    }

    void logInfo(QObject*, const QString& m, std::optional<QColor>) override { record(u"info: "_qs + m); }
    // Recorded like a plain info toast; the action callbacks are dropped and never run.
    void logInfoWithAction(QObject*, const QString& m, const QString&, std::function<void()>, std::optional<QString>,
                           std::function<void()>) override {
        record(u"info: "_qs + m);
    }
    void logWarning(QObject*, const QString& m) override { record(u"warning: "_qs + m); }
    void logError(QObject*, const QString& m) override { record(u"error: "_qs + m); }
    void logBlocked(QObject*, const QString& m) override { record(u"blocked: "_qs + m); }

private:
    QCoro::Task<bool> write(QString what) {
        // Recorded before the wait, so a test sees the request while it is still pending.
        writes << what;
        Q_EMIT owner->writesChanged();
        // The hold flag is read once, here: switching it off later does not wake a waiting write,
        // which needs release. The result is read after the wait, so a test can still choose
        // success or failure while the write hangs.
        if (hold) co_await released.first();
        co_return bool(succeed);
    }
    void record(const QString& toast) {
        toasts << toast;
        // Writes and toasts share one notify signal, so QML bindings on either list refresh here
        // too.
        Q_EMIT owner->writesChanged();
    }
    // An empty invoiceId removes the link and sets the status back to "unmatched". The full list
    // goes out again, even when no receipt had the id.
    void relink(std::optional<qint64> receiptId, std::optional<qint64> invoiceId) {
        for (BankTransaction& r : receipts)
            if (r.id == receiptId) {
                r.matchedInvoiceId = invoiceId;
                r.matchingStatus = invoiceId ? u"matched"_qs : u"unmatched"_qs;
            }
        receiptFeed.add(receipts);
    }
};

namespace {

// Takes the amount in euros, whereas invoices and their items count in cents.
BankTransaction receipt(qint64 id, double euros, int ago, const char* name, const char* purpose,
                        std::optional<qint64> invoice = std::nullopt, const char* status = "unmatched") {
    BankTransaction t;
    t.id = id, t.officeId = 1, t.externalId = u"tx"_qs + QString::number(id), t.hash = t.externalId;
    t.amount = euros, t.currency = u"EUR"_qs, t.matchingStatus = QString::fromUtf8(status), t.matchedInvoiceId = invoice;
    t.counterpartyName = QString::fromUtf8(name), t.purpose = QString::fromUtf8(purpose), t.bookingText = u"Gutschrift"_qs;
    t.bookingDate = t.valueDate = t.createdAt = t.updatedAt = daysAgo(ago, 8);
    return t;
}

InvoiceItem line(qint64 id, const char* description, qint64 quantity, qint64 unitCents) {
    InvoiceItem i;
    i.id = id, i.invoiceId = kInvoiceId, i.officeId = 1, i.description = QString::fromUtf8(description);
    i.quantity = quantity, i.unitPriceCents = unitCents, i.totalCents = quantity * unitCents, i.createdAt = daysAgo(20);
    return i;
}

// The row is a by-value parameter, so the coroutine keeps its own copy and refers to nothing of
// the caller.
QCoro::Task<BankSyncStateRow> answered(BankSyncStateRow row) { co_return row; }

SentEmail mail(qint64 id, const char* kind, int ago) {
    SentEmail e;
    e.id = id, e.officeId = 1, e.templateIdentifier = QString::fromUtf8(kind), e.recipientEmail = u"lena.wagner@example.de"_qs;
    e.createdAt = e.updatedAt = daysAgo(ago, 10);
    e.sentAt = e.createdAt;
    e.status = u"sent"_qs;
    // The mail names its invoice in the metadata only; no other field set here links the two.
    e.metadata = Json{{"invoice_id", kInvoiceId}};
    return e;
}

}  // namespace

SampleInvoiceDetail::SampleInvoiceDetail(QObject* parent) : QObject(parent), m_data(new Data) {
    m_data->owner = this;
    m_data->messaging.add(true);
}
// The view model given to the page holds raw pointers to this data, as bank, toast and in the
// functions callback, so this object must outlive it.
SampleInvoiceDetail::~SampleInvoiceDetail() { delete m_data; }

// Targets that are not an InvoiceDetailPage are ignored. A kind that no branch below names gives
// the same page as "open".
void SampleInvoiceDetail::fill(QObject* target, const QString& kind) {
    auto* page = qobject_cast<InvoiceDetailPage*>(target);
    if (!page) return;
    Data& d = *m_data;
    const bool overdue = kind == u"overdue" || kind == u"stale";
    const bool under = kind == u"underpaid" || kind == u"failed" || kind == u"notified";

    Invoice invoice;
    invoice.id = kInvoiceId, invoice.officeId = 1, invoice.patientId = kPatientId, invoice.prescriptionId = kPrescriptionId;
    invoice.type = u"prescription"_qs, invoice.payerType = u"self_pay"_qs, invoice.status = u"issued"_qs;
    invoice.currency = u"EUR"_qs, invoice.publicInvoiceNumber = u"R2606-41"_qs;
    invoice.createdAt = daysAgo(overdue ? 75 : 12);
    std::vector<InvoiceItem> items{line(1, "Krankengymnastik", 6, 2500), line(2, "Manuelle Therapie", 3, 1250)};
    if (kind == u"overpaid") items = {line(1, "Krankengymnastik", 4, 2500)};
    // Sums to 6 × 2500 + 3 × 1250 = 18750 cents, or 4 × 2500 = 10000 for "overpaid". The items
    // must be final by now, because the receipt amounts are derived from this total.
    for (const InvoiceItem& i : items) invoice.totalCents += i.totalCents;
    if (kind == u"paid") invoice.status = u"paid"_qs;
    // The two sides of a cancellation name each other in their notes.
    Invoice partner = invoice;
    // The copy was taken before any sign change, so for "storno" the partner keeps the positive
    // 18750 while the invoice turns to -18750. For "cancelled" it is the partner that is negated.
    partner.id = kInvoiceId + 1, partner.createdAt = daysAgo(2);
    if (kind == u"cancelled") {
        invoice.status = u"cancelled"_qs, invoice.notes = encodeInvoiceMetadata({}, std::nullopt, partner.id);
        partner.type = u"storno"_qs, partner.totalCents = -invoice.totalCents, partner.publicInvoiceNumber = u"S2606-3"_qs;
    }
    if (kind == u"storno") {
        invoice.type = u"storno"_qs, invoice.totalCents = -invoice.totalCents, invoice.publicInvoiceNumber = u"S2606-3"_qs;
        invoice.notes = encodeInvoiceMetadata({}, partner.id);
        // Unit prices and totals are negated but quantities stay positive, so 6 × -2500 = -15000
        // still holds and the items add up to the negative invoice total.
        for (InvoiceItem& i : items) i.unitPriceCents = -i.unitPriceCents, i.totalCents = -i.totalCents;
        partner.status = u"cancelled"_qs, partner.createdAt = daysAgo(12);
    }
    if (kind == u"orphan" || kind == u"deleted") invoice.prescriptionId.reset();
    const double total = double(invoice.totalCents) / 100.0;

    d.receipts = {receipt(9001, total, 1, "Lena Wagner", "RE R2606-41 Lena Wagner"),
                  receipt(9002, 80.0, 2, "Lena Wagner", "Teilzahlung Physio"),
                  receipt(9003, 45.0, 6, "Thomas Berger", "Physiotherapie Maerz")};
    // A linked 80.00 against 187.50 leaves 107.50 open.
    if (under) d.receipts[1].matchedInvoiceId = kInvoiceId, d.receipts[1].matchingStatus = u"amount_mismatch"_qs;
    if (kind == u"overpaid") d.receipts[0].amount = 120.0, d.receipts[0].matchedInvoiceId = kInvoiceId;
    if (kind == u"paid") d.receipts[0].matchedInvoiceId = kInvoiceId, d.receipts[0].matchingStatus = u"matched"_qs;
    // The partial 80.00 and a further 107.50 add up to exactly 187.50. The invoice status stays
    // "issued", which is what sets this kind apart from "paid".
    if (kind == u"covered") {
        d.receipts[1].matchedInvoiceId = kInvoiceId, d.receipts[1].matchingStatus = u"amount_mismatch"_qs;
        d.receipts.push_back(receipt(9004, total - 80.0, 1, "Lena Wagner", "RE R2606-41 Rest", kInvoiceId, "matched"));
        d.receipts.back().matchedPublicInvoiceNumber = invoice.publicInvoiceNumber;
    }
    if (kind == u"readonly") d.receipts.clear();
    d.receiptFeed.add(d.receipts);

    std::vector<SentEmail> mails{mail(1, "invoice", overdue ? 75 : 12)};
    // Mails lie 75, 60 and 40 days back, so invoice, reminder and dunning follow in order, the
    // first on the day the invoice was created.
    if (overdue) mails.push_back(mail(2, "invoice_reminder", 60)), mails.push_back(mail(3, "invoice_dunning", 40));
    if (kind == u"notified") mails.push_back(mail(4, "invoice_wrong_amount", 1));

    Office office;
    office.id = 1, office.name = u"Physiopraxis am Rhein"_qs;
    if (kind != u"disconnected") office.bankConnectionStatus = u"connected"_qs;

    PatientWithDetails patient;
    patient.patient.id = kPatientId, patient.patient.officeId = 1, patient.patient.firstName = u"Lena"_qs;
    patient.patient.lastName = u"Wagner"_qs, patient.patient.deleted = kind == u"deleted";

    PrescriptionWithDetails prescription;
    prescription.prescription.id = kPrescriptionId, prescription.prescription.officeId = 1;
    prescription.prescription.patientId = kPatientId, prescription.prescription.firstName = u"Lena"_qs;
    prescription.prescription.lastName = u"Wagner"_qs, prescription.prescription.numberOfAppointments = 6;
    if (kind != u"undated") prescription.prescription.date = daysAgo(90);
    for (int k = 0; k < 6; ++k) {
        Appointment a;
        // Weekly visits from 80 down to 45 days ago (80 - 7 × 5), all later than the prescription
        // date 90 days back.
        a.id = 800 + k, a.status = u"completed"_qs, a.start = daysAgo(80 - 7 * k, 10);
        prescription.appointments.push_back(a);
    }
    // The holder keeps the six appointments but has its own id and type. The invoice must point to
    // 72 here, since its prescription id was cleared above; otherwise nothing would tie it to
    // them.
    if (kind == u"orphan") {
        PrescriptionWithDetails holder = prescription;
        holder.prescription.id = 72, holder.prescription.type = u"orphan"_qs;
        invoice.prescriptionId = 72;
        prescription = holder;
    }

    const QDateTime fetched = kind == u"stale" ? QDateTime::currentDateTime().addDays(-3) : QDateTime::currentDateTime().addSecs(-3600);
    BankSyncStateRow bank{.lastFetchedAt = Timestamp::fromQDateTime(fetched), .hasError = kind == u"failed"};

    // The invoice and the receipts are live streams that can change after opening; the other feeds
    // hold fixed values. The patient lookup ignores its id, while invoiceById knows just the
    // partner and answers empty for other ids.
    InvoiceDetailViewModel::Dependencies deps{
        .invoice = d.invoice,
        .bankTransactions = d.receiptFeed,
        .prescriptions = holding(std::vector<PrescriptionWithDetails>{prescription}),
        .items = holding(items),
        .sentEmails = holding(mails),
        .office = holding(std::optional<Office>(office)),
        .patient = [patient](qint64) { return holding(std::optional<PatientWithDetails>(patient)); },
        .invoiceById = [partner](qint64 id) {
            return holding(id == partner.id ? std::optional<Invoice>(partner) : std::nullopt);
        },
        .bank = &d,
        .functions = [&d](QString name, Json body) { return d.function(std::move(name), std::move(body)); },
        .bankSyncState = [bank](qint64) { return answered(bank); },
        .toast = &d};
    const bool loading = kind == u"loading";
    // With "loading" the invoice is withheld from both the stream and the route arguments, so the
    // page starts with the id alone. It has to wait in pending for deliver.
    if (loading) d.pending = invoice;
    else d.invoice.add(invoice);
    page->open(std::make_unique<InvoiceDetailViewModel>(
                   InvoiceDetailRouteArgs{.invoiceId = kInvoiceId,
                                          .readOnly = kind == u"readonly",
                                          .initialInvoice = loading ? std::nullopt : std::optional<Invoice>(invoice)},
                   std::move(deps)),
               d.messaging);
}

void SampleInvoiceDetail::deliver() {
    // Does nothing unless a "loading" fill came before. The pending invoice is kept, so a second
    // call sends it again.
    if (m_data->pending) m_data->invoice.add(*m_data->pending);
}
void SampleInvoiceDetail::release() { m_data->released.add(true); }
void SampleInvoiceDetail::setMessaging(bool on) { m_data->messaging.add(on); }

QStringList SampleInvoiceDetail::writes() const { return m_data->writes; }
QStringList SampleInvoiceDetail::toasts() const { return m_data->toasts; }
bool SampleInvoiceDetail::holdWrites() const { return m_data->hold; }
// Affects writes that start from now on; those already waiting still need release.
void SampleInvoiceDetail::setHoldWrites(bool hold) {
    m_data->hold = hold;
    Q_EMIT writesChanged();
}
bool SampleInvoiceDetail::writesSucceed() const { return m_data->succeed; }
void SampleInvoiceDetail::setWritesSucceed(bool succeed) {
    m_data->succeed = succeed;
    Q_EMIT writesChanged();
}

// Must run before QML that imports HalvexSamples is loaded, or the type is unknown there.
void registerInvoiceDetailSamples() { qmlRegisterType<SampleInvoiceDetail>("HalvexSamples", 1, 0, "SampleInvoiceDetail"); }

}  // namespace halvex::samples
