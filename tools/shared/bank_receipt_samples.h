#pragma once

// The bank receipt page of the sample practice for QML tests and screenshots.
#include <QObject>
#include <QString>
#include <QStringList>

namespace halvex::samples {

class SampleBankTransactionService;

// Fills bank receipt pages (QML type SampleBankReceipts of the module HalvexSamples). Kinds: "matched"
// (assigned, amount and name fit), "mismatch" (assigned, 0,50 € short from another name), "unmatched"
// (no invoice yet), "loading" (opened by id alone, the cache not answered yet).
class SampleBankReceipts : public QObject {
    Q_OBJECT
    // The writes the page asked for, such as "assign:3012" or "other".
    Q_PROPERTY(QStringList writes READ writes NOTIFY writesChanged)
    // While true the writes wait until release() is called.
    Q_PROPERTY(bool holdWrites READ holdWrites WRITE setHoldWrites NOTIFY writesChanged)
    // The answer of the writes.
    Q_PROPERTY(bool writesSucceed READ writesSucceed WRITE setWritesSucceed NOTIFY writesChanged)
public:
    explicit SampleBankReceipts(QObject* parent = nullptr);
    ~SampleBankReceipts() override;

    Q_INVOKABLE void fill(QObject* page, const QString& kind);
    // The receipt arrives from the cache (for "loading").
    Q_INVOKABLE void deliver();
    // The receipt is deleted elsewhere.
    Q_INVOKABLE void deleteReceipt();
    Q_INVOKABLE void release();

    QStringList writes() const;
    bool holdWrites() const;
    void setHoldWrites(bool hold);
    bool writesSucceed() const;
    void setWritesSucceed(bool succeed);

Q_SIGNALS:
    void writesChanged();

private:
    struct Data;
    Data* m_data;
};

void registerBankReceiptSamples();

}  // namespace halvex::samples
