#include "bank_receipt_samples.h"

#include "data/billing/bank_transaction_service.h"
#include "sample_streams.h"
#include "ui/office/screens/invoice/bank_transaction_detail/bank_transaction_detail_page.h"

#include <QQmlEngine>
#include <QTime>

#include <qcoro/qcorosignal.h>

#include <memory>

namespace halvex::samples {

// Records the writes and answers them at once or when released.
class SampleBankTransactionService : public BankTransactionService {
public:
    SampleBankReceipts* owner = nullptr;
    QStringList writes;
    bool hold = false;
    bool succeed = true;
    Stream<std::optional<BankTransaction>> transaction = Stream<std::optional<BankTransaction>>::replaying();
    Stream<bool> released;

    Stream<std::vector<BankTransaction>> observeBankTransactions() override { return {}; }
    Stream<std::optional<BankTransaction>> observeBankTransaction(qint64) override { return transaction; }
    QCoro::Task<bool> assignInvoice(BankTransaction, Invoice invoice) override {
        co_return co_await write(u"assign:"_qs + QString::number(invoice.id.value_or(0)));
    }
    QCoro::Task<bool> unassignInvoice(BankTransaction) override { co_return co_await write(u"unassign"_qs); }
    QCoro::Task<bool> markAsOtherOutput(BankTransaction) override { co_return co_await write(u"other"_qs); }

private:
    QCoro::Task<bool> write(QString what) {
        writes << what;
        Q_EMIT owner->writesChanged();
        if (hold) co_await released.first();
        co_return bool(succeed);
    }
};

struct SampleBankReceipts::Data {
    SampleBankTransactionService bank;
    std::optional<BankTransaction> pending;
};

namespace {

Timestamp day(int month, int dayOfMonth, int hour = 0) {
    return Timestamp::localFromParts(QDate(2026, month, dayOfMonth), QTime(hour, 0));
}

Invoice sampleInvoice(qint64 id, qint64 prescriptionId, qint64 cents, const char* status, Timestamp created,
                      std::optional<QString> number = std::nullopt) {
    Invoice i;
    i.id = id, i.officeId = 1, i.patientId = 400 + prescriptionId, i.prescriptionId = prescriptionId, i.type = u"prescription"_qs;
    i.status = QString::fromUtf8(status), i.currency = u"EUR"_qs, i.totalCents = cents, i.createdAt = created;
    i.publicInvoiceNumber = std::move(number);
    return i;
}

// As the program stores its prescriptions: the patient's names are on the patient record only.
PrescriptionWithDetails samplePrescription(qint64 id, int done, int prescribed) {
    PrescriptionWithDetails d;
    d.prescription.id = id, d.prescription.officeId = 1, d.prescription.patientId = 400 + id;
    d.prescription.numberOfAppointments = prescribed;
    for (int k = 0; k < done; ++k) {
        Appointment a;
        a.id = id * 100 + k, a.status = u"completed"_qs;
        d.appointments.push_back(a);
    }
    return d;
}

std::vector<Invoice> sampleInvoices() {
    return {sampleInvoice(3012, 51, 36000, "issued", day(2, 27, 9), u"R2602-14"_qs),
            sampleInvoice(3020, 52, 24750, "issued", day(3, 4, 11), u"R2603-2"_qs),
            sampleInvoice(3031, 53, 9950, "issued", day(3, 9, 15)),
            // A draft is never offered for assignment.
            sampleInvoice(3036, 53, 5000, "draft", day(3, 11, 9)),
            sampleInvoice(3007, 54, 18000, "paid", day(2, 12, 10), u"R2602-9"_qs),
            sampleInvoice(3033, 55, 12000, "issued", day(3, 10, 8))};
}

std::vector<PrescriptionWithDetails> samplePrescriptions() {
    return {samplePrescription(51, 10, 10), samplePrescription(52, 6, 6), samplePrescription(53, 3, 10),
            samplePrescription(54, 6, 6), samplePrescription(55, 2, 6)};
}

// The patients of prescriptions 51 to 55 (ids 451 to 455).
std::vector<Patient> samplePatients() {
    const std::pair<const char*, const char*> names[] = {
        {"Lena", "Wagner"}, {"Jonas", "Becker"}, {"Mira", "Schäfer"}, {"Paul", "Hoffmann"}, {"Emma", "Krüger"}};
    std::vector<Patient> out;
    qint64 id = 451;
    for (const auto& [first, last] : names) {
        Patient p;
        p.id = id++, p.officeId = 1, p.firstName = QString::fromUtf8(first), p.lastName = QString::fromUtf8(last);
        out.push_back(p);
    }
    return out;
}

BankTransaction sampleReceipt(const QString& kind) {
    BankTransaction t;
    t.id = 8812, t.officeId = 1, t.externalId = u"b3f1c2"_qs, t.currency = u"EUR"_qs, t.hash = u"h"_qs;
    t.bookingDate = day(3, 11), t.valueDate = day(3, 12), t.createdAt = t.updatedAt = day(3, 12, 6);
    t.counterpartyIban = u"DE89370400440532013000"_qs;
    if (kind == u"mismatch") {
        t.amount = 359.5, t.matchingStatus = u"amount_mismatch"_qs, t.matchedInvoiceId = 3012;
        t.matchedPublicInvoiceNumber = u"R2602-14"_qs, t.counterpartyName = u"Thomas Berger"_qs;
        t.purpose = u"Rechnung R2602-14 Physiotherapie"_qs, t.bookingText = u"Gutschrift"_qs;
    } else if (kind == u"unmatched") {
        t.amount = 120.0, t.matchingStatus = u"unmatched"_qs, t.counterpartyName = u"Emma Krüger"_qs;
        t.purpose = u"Krankengymnastik Maerz"_qs, t.bookingText = u"Gutschrift"_qs;
    } else {
        t.amount = 360.0, t.matchingStatus = u"matched"_qs, t.matchedInvoiceId = 3012;
        t.matchedPublicInvoiceNumber = u"R2602-14"_qs, t.counterpartyName = u"Lena Wagner"_qs;
        t.purpose = u"RE R2602-14 Lena Wagner"_qs, t.bookingText = u"Gutschrift"_qs;
    }
    return t;
}

}  // namespace

SampleBankReceipts::SampleBankReceipts(QObject* parent) : QObject(parent), m_data(new Data) { m_data->bank.owner = this; }
SampleBankReceipts::~SampleBankReceipts() { delete m_data; }

void SampleBankReceipts::fill(QObject* target, const QString& kind) {
    auto* page = qobject_cast<BankTransactionDetailPage*>(target);
    if (!page) return;
    const bool loading = kind == u"loading";
    const BankTransaction receipt = sampleReceipt(loading ? u"unmatched"_qs : kind);
    if (loading) m_data->pending = receipt;
    else m_data->bank.transaction.add(receipt);
    BankTransactionDetailViewModel::Dependencies deps{.transaction = m_data->bank.transaction,
                                                      .invoices = holding(sampleInvoices()),
                                                      .prescriptions = holding(samplePrescriptions()),
                                                      .patients = holding(samplePatients()),
                                                      .bank = &m_data->bank};
    page->open(std::make_unique<BankTransactionDetailViewModel>(
        *receipt.id, loading ? std::nullopt : std::optional<BankTransaction>(receipt), std::move(deps)));
}

void SampleBankReceipts::deliver() {
    if (m_data->pending) m_data->bank.transaction.add(*m_data->pending);
}

void SampleBankReceipts::deleteReceipt() { m_data->bank.transaction.add(std::nullopt); }

void SampleBankReceipts::release() { m_data->bank.released.add(true); }

QStringList SampleBankReceipts::writes() const { return m_data->bank.writes; }
bool SampleBankReceipts::holdWrites() const { return m_data->bank.hold; }
void SampleBankReceipts::setHoldWrites(bool hold) {
    m_data->bank.hold = hold;
    Q_EMIT writesChanged();
}
bool SampleBankReceipts::writesSucceed() const { return m_data->bank.succeed; }
void SampleBankReceipts::setWritesSucceed(bool succeed) {
    m_data->bank.succeed = succeed;
    Q_EMIT writesChanged();
}

void registerBankReceiptSamples() { qmlRegisterType<SampleBankReceipts>("HalvexSamples", 1, 0, "SampleBankReceipts"); }

}  // namespace halvex::samples
