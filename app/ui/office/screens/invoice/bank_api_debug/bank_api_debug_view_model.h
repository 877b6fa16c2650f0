#pragma once

#include "data/billing/bank_api_debug_service.h"
#include "ui/shared/view_model/state_view_model.h"
#include "ui/shared/views/text_controller.h"

#include <QDateTime>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcoroqmltask.h>

#include <functional>
#include <optional>

namespace halvex {

// The bank test page: which of its two writes run, and when the shown answer was stored.
struct BankApiDebugState {
    Q_GADGET
    Q_PROPERTY(bool isSaving MEMBER isSaving)
    Q_PROPERTY(bool isTriggering MEMBER isTriggering)
    Q_PROPERTY(QString lastSavedText READ lastSavedText)
public:
    bool isSaving = false;
    bool isTriggering = false;
    std::optional<QDateTime> lastSavedAt;  // local time

    // "Zuletzt gespeichert: 11.03.2026 08:05", empty without a time.
    QString lastSavedText() const;
    friend bool operator==(const BankApiDebugState&, const BankApiDebugState&) = default;
};

// The sample answer put into an empty editor: one transaction in the bank's answer format.
QString bankApiSampleAnswer();

// The bank test page of test builds: a sample answer of the bank interface edited as JSON, stored for
// the practice, and a fetch started at once. Failures show their toasts and reach crash reporting with
// fixed texts.
class BankApiDebugViewModel : public StateViewModel<BankApiDebugState> {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(TextController* payloadController READ payloadController CONSTANT)
public:
    struct Dependencies {
        std::function<QCoro::Task<qint64>()> officeId;
        std::function<QCoro::Task<std::optional<BankApiDummy>>(qint64)> loadLatestDummy;
        std::function<QCoro::Task<void>(qint64, Json)> saveDummy;
        std::function<QCoro::Task<BankFetchSummary>(qint64)> triggerFetch;
        ToastService* toast = nullptr;
    };
    // The practice and the bank test service of the registry.
    static Dependencies registryDependencies();

    // Without dependencies: those of the registry (the page's view-model builder).
    explicit BankApiDebugViewModel(QObject* parent = nullptr);
    explicit BankApiDebugViewModel(Dependencies deps, QObject* parent = nullptr);

    TextController* payloadController() { return &m_payload; }
    std::optional<qint64> officeId() const { return m_officeId; }
    // Completes when the first load has ended.
    QCoro::Task<void> loaded();

    Q_INVOKABLE QCoro::QmlTask saveDummy();
    Q_INVOKABLE QCoro::QmlTask triggerFetch();
    QCoro::Task<void> save();
    QCoro::Task<void> fetch();

Q_SIGNALS:
    void initFinished();

private:
    QCoro::Task<void> init();
    void update(const std::function<void(BankApiDebugState&)>& change);

    Dependencies m_deps;
    TextController m_payload;
    std::optional<qint64> m_officeId;
    bool m_initDone = false;
};

}  // namespace halvex
