/*
 * Feeds the main shell from whatever services and tables the registry holds. Each stream method
 * asks the registry when it is called and returns a default stream if the service is missing, so
 * the shell can subscribe without knowing which areas exist. A service registered later is not
 * picked up by a stream already handed out. The onboarding flag takes another path: it comes from
 * a property of AppValues and is copied into a stream that this object owns.
 */
#include "ui/office/main/main_scaffold_sources.h"

#include "core/clock.h"
#include "core/debug_log.h"
#include "data/database/daos/bank_transaction_dao.h"
#include "data/database/daos/heilpraktiker_dao.h"
#include "data/database/daos/invoice_dao.h"
#include "data/database/daos/office_dao.h"
#include "data/database/daos/patient_dao.h"
#include "data/database/daos/patient_signature_dao.h"
#include "data/database/daos/sent_email_dao.h"
#include "data/database/daos/treatment_dao.h"
#include "data/di/service_registry.h"
#include "data/services/appointments/appointment_service.h"
#include "data/services/connectivity/connectivity_service.h"
#include "data/services/device_registry/device_registry_service.h"
#include "data/services/office/messaging_switch.h"
#include "data/services/office/office_settings_writer.h"
#include "data/services/permissions/permission_service.h"
#include "data/services/therapist/therapist_service.h"
#include "data/services/universal/subscription_service.h"
#include "data/services/waitlist/waitlist_matching_service.h"
#include "ui/shared/main/app_values.h"
#include "ui/shared/navigation/detail_navigation_manager.h"

namespace halvex {

// The default for all sources; a subclass can override it to give the view model a fixed time.
Timestamp MainScaffoldSources::now() { return Clock::now(); }

namespace {

// The return type is taken from the table's own observeAll(), so the empty stream for a missing
// table has the same element type and the overrides below need no conversion.
template <typename Dao>
auto daoStream(ServiceRegistry& registry) -> decltype(registry.get<Dao>().observeAll()) {
    if (!registry.isRegistered<Dao>()) return {};
    return registry.get<Dao>().observeAll();
}

class RegistrySources : public MainScaffoldSources {
public:
    RegistrySources() : m_registry(ServiceRegistry::instance()) {
        // This class is no QObject and the connection has no context object, so Qt cannot end it
        // by itself. The handle is kept for the destructor; without the disconnect the lambda
        // would use a dead this once AppValues signals again.
        m_onboardingConn =
            QObject::connect(&AppValues::instance(), &AppValues::onboardingPersistenceRunningChanged,
                             [this] { m_onboarding.add(AppValues::instance().onboardingPersistenceRunning()); });
        // The signal only tells of changes, so the present value is put in by hand. A listener
        // then learns it even if the flag never changes.
        m_onboarding.add(AppValues::instance().onboardingPersistenceRunning());
    }
    ~RegistrySources() override { QObject::disconnect(m_onboardingConn); }

    Stream<bool> connectivity() override {
        return m_registry.isRegistered<ConnectivityService>()
                   ? m_registry.get<ConnectivityService>().observeConnectivity()
                   : Stream<bool>();
    }
    Stream<AppLockState> lockState() override {
        return m_registry.isRegistered<AppLockService>() ? m_registry.get<AppLockService>().observeState()
                                                         : Stream<AppLockState>();
    }
    // The rights of whoever uses the device, as the permission service resolves them.
    Stream<std::optional<OfficePermissions>> permissions() override {
        if (!m_registry.isRegistered<PermissionService>()) return {};
        // The shell's state holds optional rights, with nullopt until the first value arrives, so
        // each value is wrapped here.
        return m_registry.get<PermissionService>().observe().map(
            [](const OfficePermissions& p) { return std::optional<OfficePermissions>(p); });
    }
    Stream<std::vector<Invoice>> invoices() override { return daoStream<db::InvoiceDao>(m_registry); }
    Stream<std::vector<Patient>> patients() override { return daoStream<db::PatientDao>(m_registry); }
    Stream<std::vector<PatientSignature>> patientSignatures() override {
        return daoStream<db::PatientSignatureDao>(m_registry);
    }
    Stream<std::vector<SentEmail>> sentEmails() override { return daoStream<db::SentEmailDao>(m_registry); }
    Stream<std::vector<BankTransaction>> bankTransactions() override {
        return daoStream<db::BankTransactionDao>(m_registry);
    }
    Stream<std::optional<Office>> office() override {
        return m_registry.isRegistered<db::OfficeDao>() ? m_registry.get<db::OfficeDao>().watchOffice()
                                                        : Stream<std::optional<Office>>();
    }
    Stream<std::vector<AppointmentWithDetails>> appointments() override {
        return m_registry.isRegistered<AppointmentService>()
                   ? m_registry.get<AppointmentService>().observeAppointmentsWithDetails()
                   : Stream<std::vector<AppointmentWithDetails>>();
    }
    Stream<QSet<qint64>> matchedWaitlistEntryIds() override {
        return m_registry.isRegistered<WaitlistMatchingService>()
                   ? m_registry.get<WaitlistMatchingService>().observeMatchedEntryIds()
                   : Stream<QSet<qint64>>();
    }
    Stream<std::vector<TherapistWithDetails>> therapists() override {
        return m_registry.isRegistered<TherapistService>()
                   ? m_registry.get<TherapistService>().observeTherapistsWithDetails()
                   : Stream<std::vector<TherapistWithDetails>>();
    }
    Stream<std::vector<Treatment>> treatments() override { return daoStream<db::TreatmentDao>(m_registry); }
    Stream<std::vector<HeilpraktikerServiceBlock>> serviceBlocks() override {
        return daoStream<db::HeilpraktikerServiceBlockDao>(m_registry);
    }
    Stream<bool> baseLoadDone() override {
        return m_registry.isRegistered<SubscriptionService>()
                   ? m_registry.get<SubscriptionService>().baseLoadDoneChanges()
                   : Stream<bool>();
    }
    // Hands out the one stream that the constructor fills; it replays, so the time of subscribing
    // does not matter.
    Stream<bool> onboardingSaving() override { return m_onboarding; }
    Stream<bool> messagingEnabled() override { return MessagingSwitch::changes(); }
    // The writer goes in as a parameter and not as a capture. A coroutine keeps its parameters in
    // its own frame, while captures would die with the temporary lambda at the end of this
    // statement, before the read is done.
    void refreshMessagingEnabled() override {
        // A failed read leaves the switch as it was.
        [](std::shared_ptr<OfficeSettingsWriter> office) -> QCoro::Task<void> {
            if (!office) co_return;
            // Nobody waits for this task, so an exception leaving it would reach no caller. It is
            // logged here instead.
            try {
                // The returned value is not used; listeners hear of the switch through
                // messagingEnabled().
                co_await office->getMessagingEnabled();
            } catch (const std::exception& e) {
                debugLog(u"❌ Failed to read messaging_enabled: "_qs + QString::fromUtf8(e.what()));
            }
        }(OfficeSettingsWriter::fromRegistry());
    }
    // Unlike the streams, this looks the service up again on each call, so calling it later works
    // for a service that was missing at first.
    void ensureDeviceRegistryStarted() override {
        if (m_registry.isRegistered<DeviceRegistryService>()) m_registry.get<DeviceRegistryService>().ensureStarted();
    }
    // Without a lock service the call does nothing and gives no sign of it.
    void lock() override {
        if (m_registry.isRegistered<AppLockService>()) m_registry.get<AppLockService>().lock();
    }
    void setRootMenuTitle(const QString& title) override {
        if (m_registry.isRegistered<DetailNavigationManager>())
            m_registry.get<DetailNavigationManager>().setRootMenuTitle(title);
    }

private:
    ServiceRegistry& m_registry;
    Stream<bool> m_onboarding = Stream<bool>::replaying();
    QMetaObject::Connection m_onboardingConn;
};

}  // namespace

std::unique_ptr<MainScaffoldSources> createRegistryMainScaffoldSources() { return std::make_unique<RegistrySources>(); }

}  // namespace halvex
