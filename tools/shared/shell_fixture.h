/*
 * Feeds the main shell from fixed in-memory streams. installShellFixture() gives the view model a
 * factory, and each call of it builds a FixtureShellSources whose constructor fills the streams
 * before the shell can ask for them. latest() leads from anywhere in the program to the newest
 * instance, for example to call signIn() on it, and locks() counts lock requests across instances.
 * In the signed-out case the rights are derived from the lock state stream; otherwise
 * permissions() returns a default-made stream.
 */
#pragma once

#include "core/clock.h"
#include "data/services/permissions/permission_service.h"
#include "ui/office/main/main_scaffold_view_model.h"

#include <memory>

namespace halvex::tools {

// What the main shell's fixture shows: who uses the device and whether there is open work.
struct ShellFixture {
    // role and pinSetup count only while signedOut is false; a signed-out fixture starts from a
    // default AppLockState and gets its role from signIn().
    UserRole role = UserRole::admin;
    bool pinSetup = false;
    // With false the list, office and waitlist streams hold no value at all, which is not the same
    // as holding empty lists.
    bool openWork = true;
    bool offline = false;
    // Nobody uses the device until signIn(), and the rights come from the permission service: the shell
    // as the program makes it behind the login page.
    bool signedOut = false;
};

// Replaying streams with the fixture's values: a practice with open work in every area.
class FixtureShellSources : public MainScaffoldSources {
public:
    explicit FixtureShellSources(const ShellFixture& f) {
        // The newest instance wins: a second shell takes over this pointer even while the first
        // still lives.
        latest() = this;
        m_signedOut = f.signedOut;
        if (f.signedOut) {
            m_lock.add(AppLockState{});
        } else {
            m_lock.add(AppLockState{.effectiveRole = f.role,
                                    .currentAccessNeedsPinSetup = f.pinSetup,
                                    .missingCurrentAccessPinMessage = u"Bitte einen PIN für diesen Benutzer vergeben."_qs});
        }
        m_online.add(!f.offline);
        m_loaded.add(true);
        m_saving.add(false);
        m_messaging.add(true);
        if (!f.openWork) return;
        const Timestamp now = Clock::now();
        Invoice overdue;
        overdue.id = 1;
        overdue.status = u"issued"_qs;
        overdue.type = u"invoice"_qs;
        overdue.totalCents = 8400;
        // One day is 86'400'000'000 microseconds. The invoice is 60 days old and the dunning mail
        // below went out 45 days ago, so 15 days after it.
        overdue.createdAt = Timestamp::fromMicros(now.micros() - 60LL * 86'400'000'000LL, true);
        m_invoices.add({overdue});
        SentEmail dunning;
        dunning.id = 1;
        dunning.templateIdentifier = u"invoice_dunning"_qs;
        dunning.status = u"sent"_qs;
        dunning.provider = u"email"_qs;
        // Ties the mail to the invoice with id 1 above; the two numbers have to change together.
        dunning.metadata = Json{{"invoice_id", 1}};
        dunning.sentAt = Timestamp::fromMicros(now.micros() - 45LL * 86'400'000'000LL, true);
        // Copying keeps the provider and sentAt of the dunning mail. The metadata is replaced
        // further down, or the invoice reference would come along.
        SentEmail failed = dunning;
        failed.id = 2;
        failed.templateIdentifier = u"appointment_reminder"_qs;
        failed.status = u"failed"_qs;
        failed.metadata = Json::object();
        SentEmail held = failed;
        held.id = 3;
        held.status = u"pending"_qs;
        held.metadata = Json{{"hold_kind", "appointment_changes"}};
        // held goes in twice with the same id 3: four entries, three ids. The receipts and
        // requests below repeat an entry too, so counting entries gives 2 there and counting ids
        // gives 1.
        m_mails.add({dunning, failed, held, held});
        BankTransaction receipt;
        receipt.id = 1;
        receipt.amount = 84;
        receipt.matchingStatus = u"unmatched"_qs;
        m_receipts.add({receipt, receipt});
        Office o;
        o.id = 1;
        o.bankConnectionStatus = u"connected"_qs;
        o.emailDomainStatus = u"pending"_qs;
        o.onlineBookingEnabled = true;
        m_office.add(o);
        AppointmentWithDetails request;
        request.appointment.id = 10;
        request.appointment.status = u"requested"_qs;
        m_appointments.add({request, request});
        m_waitlist.add(QSet<qint64>{4});
        TherapistWithDetails t;
        t.therapist.id = 1;
        t.therapist.roles = u"physiotherapist"_qs;
        TherapistAbsence absence;
        absence.therapistId = 1;
        absence.status = u"requested"_qs;
        t.absences.push_back(absence);
        m_therapists.add({t});
        Treatment treatment;
        treatment.id = 1;
        treatment.therapyType = TherapyTypeText(u"physiotherapie"_qs);
        m_treatments.add({treatment});
        Patient p;
        p.id = 3;
        p.firstName = u"Lena"_qs;
        m_patients.add({p});
        PatientSignature s;
        s.id = 1;
        s.patientId = 3;
        s.documentType = u"master_data_proposal"_qs;
        s.reviewStatus = u"pending"_qs;
        s.proposedData = Json{{"city", "Kiel"}};
        m_signatures.add({s});
    }

    ~FixtureShellSources() override {
        // Shells can overlap: if a newer one was made meanwhile, the pointer belongs to that one
        // and has to stay.
        if (latest() == this) latest() = nullptr;
    }

    // The account of the given role signs in (a fixture made signed out).
    void signIn(UserRole role) {
        // Goes through the same stream the permission service is built on, so person and rights
        // change without new sources. m_signedOut keeps its value: it records how the fixture was
        // made, and permissions() depends on it.
        UserProfile account;
        account.id = 1;
        account.email = u"praxis@example.test"_qs;
        m_lock.add(AppLockState{.effectiveRole = role, .authenticatedUser = account});
    }
    // The sources of the shell made last, while it lives.
    static FixtureShellSources*& latest() {
        // Returned by reference so that constructor and destructor can set it. It is null before
        // the first shell and after the latest one is gone.
        static FixtureShellSources* sources = nullptr;
        return sources;
    }

    Stream<bool> connectivity() override { return m_online; }
    Stream<AppLockState> lockState() override { return m_lock; }
    // Made when the shell asks, after it listens to the lock state: a change of the person reaches the
    // shell first and the rights resolved from it next, as in the program.
    Stream<std::optional<OfficePermissions>> permissions() override {
        if (!m_signedOut) return {};
        // Built on the first call and kept, so further calls observe the same service.
        if (!m_rights) m_rights = std::make_unique<PermissionService>(m_lock, std::nullopt);
        return m_rights->observe().map([](const OfficePermissions& p) { return std::optional<OfficePermissions>(p); });
    }
    Stream<std::vector<Invoice>> invoices() override { return m_invoices; }
    Stream<std::vector<Patient>> patients() override { return m_patients; }
    Stream<std::vector<PatientSignature>> patientSignatures() override { return m_signatures; }
    Stream<std::vector<SentEmail>> sentEmails() override { return m_mails; }
    Stream<std::vector<BankTransaction>> bankTransactions() override { return m_receipts; }
    Stream<std::optional<Office>> office() override { return m_office; }
    Stream<std::vector<AppointmentWithDetails>> appointments() override { return m_appointments; }
    Stream<QSet<qint64>> matchedWaitlistEntryIds() override { return m_waitlist; }
    Stream<std::vector<TherapistWithDetails>> therapists() override { return m_therapists; }
    Stream<std::vector<Treatment>> treatments() override { return m_treatments; }
    Stream<bool> messagingEnabled() override { return m_messaging; }
    Stream<bool> baseLoadDone() override { return m_loaded; }
    Stream<bool> onboardingSaving() override { return m_saving; }
    // Just counts the request; the lock state stream stays as it is.
    void lock() override { ++locks(); }

    // One count for the whole program run. A new fixture does not reset it, so compare with the
    // count taken before, or set it through the reference.
    static int& locks() {
        static int n = 0;
        return n;
    }

private:
    template <typename T>
    static Stream<T> replay() {
        return Stream<T>::replaying();
    }
    Stream<bool> m_online = replay<bool>();
    Stream<AppLockState> m_lock = replay<AppLockState>();
    // Declared after m_lock, on which it is built, and therefore destroyed before it; keep this
    // order.
    std::unique_ptr<PermissionService> m_rights;
    bool m_signedOut = false;
    Stream<std::vector<Invoice>> m_invoices = replay<std::vector<Invoice>>();
    Stream<std::vector<Patient>> m_patients = replay<std::vector<Patient>>();
    Stream<std::vector<PatientSignature>> m_signatures = replay<std::vector<PatientSignature>>();
    Stream<std::vector<SentEmail>> m_mails = replay<std::vector<SentEmail>>();
    Stream<std::vector<BankTransaction>> m_receipts = replay<std::vector<BankTransaction>>();
    Stream<std::optional<Office>> m_office = replay<std::optional<Office>>();
    Stream<std::vector<AppointmentWithDetails>> m_appointments = replay<std::vector<AppointmentWithDetails>>();
    Stream<QSet<qint64>> m_waitlist = replay<QSet<qint64>>();
    Stream<std::vector<TherapistWithDetails>> m_therapists = replay<std::vector<TherapistWithDetails>>();
    Stream<std::vector<Treatment>> m_treatments = replay<std::vector<Treatment>>();
    Stream<bool> m_messaging = replay<bool>();
    Stream<bool> m_loaded = replay<bool>();
    Stream<bool> m_saving = replay<bool>();
};

// Views of the shell created from now on use the fixture.
inline void installShellFixture(const ShellFixture& f) {
    // The fixture is captured by value, so the caller's struct may go out of scope. Each call
    // makes fresh sources: a signIn() on one shell does not carry over to the next.
    MainScaffoldViewModel::setSourcesFactory([f] { return std::make_unique<FixtureShellSources>(f); });
}
inline void removeShellFixture() { MainScaffoldViewModel::setSourcesFactory({}); }

}  // namespace halvex::tools
