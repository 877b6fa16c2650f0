#pragma once

#include "core/stream.h"
#include "data/entities/office_permissions.h"
#include "data/services/app_lock/app_lock_service.h"
#include "ui/office/main/main_nav_badges.h"

#include <memory>

namespace halvex {

// Where the main shell's inputs come from. Each source is a stream; a source that its area does not
// provide yet keeps the default, a stream that never emits. The value holders (messaging switch, first
// load done, onboarding save running) replay their current value.
class MainScaffoldSources {
public:
    virtual ~MainScaffoldSources() = default;

    virtual Stream<bool> connectivity() { return {}; }
    virtual Stream<AppLockState> lockState() { return {}; }
    virtual Stream<std::optional<OfficePermissions>> permissions() { return {}; }

    virtual Stream<std::vector<Invoice>> invoices() { return {}; }
    virtual Stream<std::vector<Patient>> patients() { return {}; }
    virtual Stream<std::vector<PatientSignature>> patientSignatures() { return {}; }
    virtual Stream<std::vector<SentEmail>> sentEmails() { return {}; }
    virtual Stream<std::vector<BankTransaction>> bankTransactions() { return {}; }
    virtual Stream<std::optional<Office>> office() { return {}; }
    virtual Stream<std::vector<AppointmentWithDetails>> appointments() { return {}; }
    virtual Stream<QSet<qint64>> matchedWaitlistEntryIds() { return {}; }
    virtual Stream<std::vector<TherapistWithDetails>> therapists() { return {}; }
    virtual Stream<std::vector<Treatment>> treatments() { return {}; }
    virtual Stream<std::vector<HeilpraktikerServiceBlock>> serviceBlocks() { return {}; }

    virtual Stream<bool> messagingEnabled() { return {}; }
    // Reads the messaging switch at the backend again (not waited for).
    virtual void refreshMessagingEnabled() {}
    virtual Stream<bool> baseLoadDone() { return {}; }
    virtual Stream<bool> onboardingSaving() { return {}; }
    // Starts the device registry when it is registered (not waited for).
    virtual void ensureDeviceRegistryStarted() {}

    // Locks the device (the app lock service's lock).
    virtual void lock() {}
    // The title of the main tab that detail pages start from.
    virtual void setRootMenuTitle(const QString& title) { (void)title; }

    virtual std::shared_ptr<const MainNavBadgeRules> badgeRules() { return std::make_shared<MainNavBadgeRules>(); }
    // The clock of the red indicators.
    virtual Timestamp now();
};

// The sources of the registered services and tables; what is not registered stays silent.
std::unique_ptr<MainScaffoldSources> createRegistryMainScaffoldSources();

}  // namespace halvex
