#pragma once

#include "data/services/app_context/app_context.h"
#include "ui/office/screens/onboarding/onboarding_state.h"

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

namespace halvex {

class OnboardingViewModel;

// The wizard's bank and sender-domain steps: the bank's web form opened in the browser, and the
// practice's own sender domain registered with the DNS records it needs. Both take effect at once.
class OnboardingConnectModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Owned by the wizard")
    Q_PROPERTY(bool bankRunning READ bankRunning NOTIFY changed)
    Q_PROPERTY(bool bankStarted READ bankStarted NOTIFY changed)
    Q_PROPERTY(QString bankError READ bankError NOTIFY changed)
    Q_PROPERTY(bool domainConnecting READ domainConnecting NOTIFY changed)
    Q_PROPERTY(bool domainConnected READ domainConnected NOTIFY changed)
    Q_PROPERTY(QString domainError READ domainError NOTIFY changed)
    Q_PROPERTY(QVariantList dnsRecords READ dnsRecords NOTIFY changed)
    Q_PROPERTY(QString suggestedDomain READ suggestedDomainText NOTIFY changed)
    Q_PROPERTY(QStringList senderChips READ senderChips NOTIFY changed)
    Q_PROPERTY(QString exampleAddress READ exampleAddress CONSTANT)

public:
    struct Dependencies {
        FunctionInvoker invokeFunction;
        std::function<QCoro::Task<qint64>()> getOfficeId;
        std::function<bool(const QUrl&)> openUrl;
        // The return address handed to the bank's web form (bankCallbackAddress), as on the practice screen.
        QString bankCallbackUrl;
    };
    static Dependencies registryDependencies();

    OnboardingConnectModel(OnboardingViewModel& wizard, Dependencies deps, QObject* parent = nullptr);

    Q_INVOKABLE void startBankConnect() { auto task = startBankConnectTask(); }
    QCoro::Task<void> startBankConnectTask();
    Q_INVOKABLE void startDomainConnect() { auto task = startDomainConnectTask(); }
    QCoro::Task<void> startDomainConnectTask();
    std::optional<QString> suggestedSenderDomain() const;
    // Fills an empty sender field from the practice's own e-mail address; no notification.
    Q_INVOKABLE void prefillSenderEmail();
    Q_INVOKABLE void setSenderLocalPart(const QString& localPart);

    bool bankRunning() const { return m_bankRunning; }
    bool bankStarted() const;
    QString bankError() const;
    bool domainConnecting() const;
    bool domainConnected() const;
    QString domainError() const;
    // As the record cards read them: each value as text.
    QVariantList dnsRecords() const;
    QString suggestedDomainText() const { return suggestedSenderDomain().value_or(QString()); }
    // "mail@<domain>" … for the suggested domain; empty without one.
    QStringList senderChips() const;
    QString exampleAddress() const;

Q_SIGNALS:
    void changed();

private:
    const OnboardingState& state() const;
    void update(const std::function<void(OnboardingState&)>& change);

    OnboardingViewModel& m_wizard;
    Dependencies m_deps;
    bool m_bankRunning = false;
};

}  // namespace halvex
