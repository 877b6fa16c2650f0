#pragma once

#include "core/timestamp.h"
#include "data/billing/bank_receipts.h"
#include "data/entities/db/appointment_with_details.h"
#include "data/entities/db/bank_transaction.h"
#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/invoice.h"
#include "data/entities/db/office.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/patient_signature.h"
#include "data/entities/db/sent_email.h"
#include "data/entities/db/therapist_with_details.h"
#include "data/entities/db/treatment.h"
#include "data/utils/office_setup_badge_utils.h"
#include "ui/office/main/main_nav.h"

#include <QSet>

#include <map>
#include <memory>
#include <set>

namespace halvex {

// The rules of other areas that the badges count with. The defaults stand until those areas bring
// their own: an area that has none yet counts nothing.
class MainNavBadgeRules {
public:
    virtual ~MainNavBadgeRules() = default;
    // The calendar's red indicators of one appointment that count for its navigation badge.
    virtual int navBadgeRedIndicatorCount(const AppointmentWithDetails&, const Timestamp& now) const;
    // Whether a patient's change proposal still asks for work.
    virtual bool isPatientProposalActionable(const PatientSignature& signature, const Patient& patient) const;
};

// The service categories that the roles in use need but that have no entry.
int emptyLeistungenCategoryCount(bool hasServiceBlocks, bool hasSportTherapies, bool hasTreatments, bool usesTreatments,
                                 bool usesSportTherapies, bool usesServiceBlocks);
// The metadata entry "invoice_id" as an integer, or parsed from its digits; none otherwise.
std::optional<qint64> invoiceIdFromMetadata(const Json& metadata);

// The working values of the main shell's badges: each input replaces its part, and badges() counts
// the open work of every area from the latest values.
class MainNavBadgeCalculator {
public:
    explicit MainNavBadgeCalculator(std::shared_ptr<const MainNavBadgeRules> rules = {});

    void setBaseLoadDone(bool done) { m_baseLoadDone = done; }
    void setOnboardingSaving(bool saving) { m_onboardingSaving = saving; }
    void setCurrentAccessNeedsPinSetup(bool v) { m_pinSetup = v; }
    void setPermissions(std::optional<OfficePermissions> p) { m_permissions = std::move(p); }
    void setMessagingEnabled(bool enabled) { m_messagingEnabled = enabled; }

    void setInvoices(const std::vector<Invoice>& invoices);
    void setBankTransactions(const std::vector<BankTransaction>& receipts);
    void setSentEmails(const std::vector<SentEmail>& mails);
    void setOffice(const std::optional<Office>& office);
    void setTherapists(std::vector<TherapistWithDetails> therapists) { m_therapists = std::move(therapists); }
    void setTreatments(const std::vector<Treatment>& treatments);
    void setServiceBlocks(const std::vector<HeilpraktikerServiceBlock>& blocks) {
        m_hasServiceBlocks = !blocks.empty();
    }
    // Deleted ones included; `now` for the red indicators.
    void setAppointments(std::vector<AppointmentWithDetails> appointments, const Timestamp& now);
    // The red indicators count for the person who uses the device: recounted on each lock change.
    void recountCalendarRed(const Timestamp& now);
    void setMatchedWaitlistEntries(int count) { m_matchedWaitlist = count; }
    void setPatientSignatures(std::vector<PatientSignature> signatures);
    void setPatients(const std::vector<Patient>& patients);

    bool roomManagementEnabled() const { return m_roomManagement; }
    bool appointmentRequestsEnabled() const { return m_appointmentRequests; }
    int heldMailCount() const { return m_heldMails; }
    int pendingProposalCount() const { return m_pendingProposals; }
    bool baseLoadDone() const { return m_baseLoadDone && !m_onboardingSaving; }

    MainNavBadges badges() const;

private:
    void recomputeReceipts();
    void recomputePendingProposals();
    int redOpenInvoiceCount() const;

    std::shared_ptr<const MainNavBadgeRules> m_rules;
    bool m_baseLoadDone = false;
    bool m_onboardingSaving = false;
    bool m_pinSetup = false;
    std::optional<OfficePermissions> m_permissions;
    bool m_messagingEnabled = true;

    std::vector<Invoice> m_invoices;  // not deleted
    std::vector<BankTransaction> m_receipts;
    std::map<qint64, qint64> m_assignedCents;
    int m_receiptsNeedingAttention = 0;
    std::map<qint64, Timestamp> m_latestDunning;
    std::set<qint64> m_reminderInvoices;
    int m_failedEmails = 0;
    int m_openLetters = 0;
    int m_heldMails = 0;
    qint64 m_dunningDays = 30;
    std::optional<Office> m_office;
    bool m_roomManagement = false;
    bool m_appointmentRequests = false;
    std::vector<TherapistWithDetails> m_therapists;
    bool m_hasTreatments = false;
    bool m_hasSportTherapies = false;
    bool m_hasServiceBlocks = false;
    std::vector<AppointmentWithDetails> m_appointments;
    int m_openRequests = 0;
    int m_calendarRed = 0;
    int m_matchedWaitlist = 0;
    std::vector<PatientSignature> m_signatures;
    std::map<qint64, Patient> m_patients;  // not deleted
    int m_pendingProposals = 0;
};

}  // namespace halvex
