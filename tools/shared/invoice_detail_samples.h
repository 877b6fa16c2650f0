#pragma once

// The invoice page of the sample practice for QML tests and screenshots.
#include <QObject>
#include <QString>
#include <QStringList>

namespace halvex::samples {

// Fills invoice pages (QML type SampleInvoiceDetail of the module HalvexSamples). Kinds: "open" (issued,
// current bank data, a connected account, a covering and a partial free receipt), "disconnected" (the
// same without connected account), "overdue", "stale" (overdue, bank data three days old),
// "failed" (under-paid, the last import failed), "underpaid", "notified" (under-paid, the patient told),
// "overpaid" (100,00 € paid with 120,00 €), "covered" (receipts cover it, status still issued),
// "paid", "readonly" (open, no receipts, read-only), "cancelled", "storno", "orphan" (appointments
// without prescription), "undated" (a prescription without date), "deleted" (the patient deleted),
// "loading" (opened by id alone).
class SampleInvoiceDetail : public QObject {
    Q_OBJECT
    // What the page asked for: "assign:<receipt>", "unassign:<receipt>" and the server functions by name.
    Q_PROPERTY(QStringList writes READ writes NOTIFY writesChanged)
    // The toasts shown, as "kind: message".
    Q_PROPERTY(QStringList toasts READ toasts NOTIFY writesChanged)
    // While true the writes wait until release() is called.
    Q_PROPERTY(bool holdWrites READ holdWrites WRITE setHoldWrites NOTIFY writesChanged)
    Q_PROPERTY(bool writesSucceed READ writesSucceed WRITE setWritesSucceed NOTIFY writesChanged)
public:
    explicit SampleInvoiceDetail(QObject* parent = nullptr);
    ~SampleInvoiceDetail() override;

    Q_INVOKABLE void fill(QObject* page, const QString& kind);
    // The invoice arrives from the cache (for "loading").
    Q_INVOKABLE void deliver();
    Q_INVOKABLE void release();
    // The practice's messaging switch as the page follows it.
    Q_INVOKABLE void setMessaging(bool on);

    QStringList writes() const;
    QStringList toasts() const;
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

void registerInvoiceDetailSamples();

}  // namespace halvex::samples
