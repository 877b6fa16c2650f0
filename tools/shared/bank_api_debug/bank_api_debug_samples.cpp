#include "bank_api_debug/bank_api_debug_samples.h"

#include "ui/office/screens/invoice/bank_api_debug/bank_api_debug_view_model.h"

#include <QPointer>
#include <QQmlEngine>
#include <QTime>

#include <qcoro/qcorosignal.h>

#include <memory>
#include <stdexcept>

namespace halvex::samples {

struct SampleBankApiDebug::Data {
    QStringList saved;
    int fetches = 0;
    bool hold = false;
    QString failure;
    Stream<bool> released;
};

SampleBankApiDebug::SampleBankApiDebug(QObject* parent) : QObject(parent), m_data(std::make_shared<Data>()) {}
SampleBankApiDebug::~SampleBankApiDebug() = default;

QObject* SampleBankApiDebug::create(const QString& kind, QObject* parent) {
    std::optional<BankApiDummy> stored;
    if (kind == u"stored")
        stored = BankApiDummy{.payload = Json::parse(R"([{"id":"b7","betrag":80.0,"waehrung":"EUR",)"
                                                     R"("verwendungszweck":"Rechnung R2602-14 Lena Wagner","hash":"h7"}])"),
                              .savedAt = Timestamp::localFromParts(QDate(2026, 3, 11), QTime(8, 5))};
    const bool practiceKnown = kind != u"noPractice";
    std::shared_ptr<Data> d = m_data;
    QPointer<SampleBankApiDebug> self(this);
    // Waits while the writes are held, then fails when a failure is set.
    auto write = [d]() -> QCoro::Task<void> {
        if (d->hold) co_await d->released.first();
        if (!d->failure.isEmpty()) throw std::runtime_error(d->failure.toStdString());
    };
    BankApiDebugViewModel::Dependencies deps{
        .officeId = [practiceKnown]() -> QCoro::Task<qint64> {
            if (!practiceKnown) throw std::runtime_error("no practice record");
            co_return 1;
        },
        .loadLatestDummy = [stored](qint64) -> QCoro::Task<std::optional<BankApiDummy>> {
            co_return std::optional<BankApiDummy>(stored);
        },
        .saveDummy = [d, self, write](qint64, Json list) -> QCoro::Task<void> {
            co_await write();
            d->saved << QString::fromStdString(list.dump());
            if (self) Q_EMIT self->changed();
        },
        .triggerFetch = [d, self, write](qint64) -> QCoro::Task<BankFetchSummary> {
            ++d->fetches;
            if (self) Q_EMIT self->changed();
            co_await write();
            co_return BankFetchSummary{.inserted = 1, .skipped = 2, .total = 3};
        }};
    auto* vm = new BankApiDebugViewModel(std::move(deps), parent);
    QQmlEngine::setObjectOwnership(vm, QQmlEngine::JavaScriptOwnership);
    return vm;
}

void SampleBankApiDebug::release() { m_data->released.add(true); }

QStringList SampleBankApiDebug::saved() const { return m_data->saved; }
int SampleBankApiDebug::fetches() const { return m_data->fetches; }
bool SampleBankApiDebug::holdWrites() const { return m_data->hold; }
void SampleBankApiDebug::setHoldWrites(bool hold) {
    m_data->hold = hold;
    Q_EMIT changed();
}
QString SampleBankApiDebug::failure() const { return m_data->failure; }
void SampleBankApiDebug::setFailure(const QString& failure) {
    m_data->failure = failure;
    Q_EMIT changed();
}

void registerBankApiDebugSamples() { qmlRegisterType<SampleBankApiDebug>("HalvexSamples", 1, 0, "SampleBankApiDebug"); }

}  // namespace halvex::samples
