#pragma once

// The bank test page of test builds with a scripted practice and bank test service, for QML tests and
// screenshots.
#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

namespace halvex::samples {

// Creates bank test view models (QML type SampleBankApiDebug of the module HalvexSamples). Kinds:
// "empty" (no stored answer: the sample), "stored" (an answer stored on 11.03.2026 at 08:05),
// "noPractice" (the practice record is not known).
class SampleBankApiDebug : public QObject {
    Q_OBJECT
    // The stored lists as compact JSON, in order.
    Q_PROPERTY(QStringList saved READ saved NOTIFY changed)
    Q_PROPERTY(int fetches READ fetches NOTIFY changed)
    // While true the stores and fetches wait until release() is called.
    Q_PROPERTY(bool holdWrites READ holdWrites WRITE setHoldWrites NOTIFY changed)
    // When not empty, stores and fetches fail with this text.
    Q_PROPERTY(QString failure READ failure WRITE setFailure NOTIFY changed)
public:
    explicit SampleBankApiDebug(QObject* parent = nullptr);
    ~SampleBankApiDebug() override;

    Q_INVOKABLE QObject* create(const QString& kind, QObject* parent);
    Q_INVOKABLE void release();

    QStringList saved() const;
    int fetches() const;
    bool holdWrites() const;
    void setHoldWrites(bool hold);
    QString failure() const;
    void setFailure(const QString& failure);

Q_SIGNALS:
    void changed();

private:
    struct Data;
    std::shared_ptr<Data> m_data;
};

void registerBankApiDebugSamples();

}  // namespace halvex::samples
