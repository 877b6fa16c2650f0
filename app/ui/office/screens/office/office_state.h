#pragma once

#include "data/entities/db/heilpraktiker_service_block.h"
#include "data/entities/db/office.h"
#include "data/entities/db/office_document.h"
#include "data/entities/db/therapist.h"
#include "data/entities/db/treatment.h"

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <memory>
#include <optional>
#include <vector>

namespace halvex {

// The practice screen's state: the practice record and the lists its tabs count with. The record has no
// value equality of its own: two states hold the same record only when they hold the same object.
struct OfficeState {
    Q_GADGET
    Q_PROPERTY(bool hasOffice READ hasOffice)
    Q_PROPERTY(bool roomManagementEnabled READ roomManagementEnabled)
    Q_PROPERTY(int setupIssueCount READ setupIssueCount)
    Q_PROPERTY(int emptyCategoryCount READ emptyCategoryCount)
    Q_PROPERTY(QVariantMap settings READ settings)
    Q_PROPERTY(QVariantMap picture READ picture)
    Q_PROPERTY(QVariantMap bank READ bank)
    Q_PROPERTY(bool bankConnecting MEMBER bankConnecting)
    Q_PROPERTY(QVariantMap emailDomain READ emailDomain)
    Q_PROPERTY(bool emailDomainConnecting MEMBER emailDomainConnecting)
public:
    // The practice's calendar grid in minutes, copied from the record.
    std::optional<qint64> slotLength;
    std::shared_ptr<const Office> office;
    std::vector<Treatment> treatments;
    std::vector<HeilpraktikerServiceBlock> serviceBlocks;
    std::vector<Therapist> therapists;
    // The practice's live documents: uploaded PDFs and the texts patients sign.
    std::vector<OfficeDocument> documents;
    // A connect or disconnect of the bank account runs.
    bool bankConnecting = false;
    // A connect, Cloudflare set-up or removal of the sender domain runs.
    bool emailDomainConnecting = false;
    // The DNS records were set through Cloudflare on this screen.
    bool emailDomainCloudflareUsed = false;
    // The DNS records of the last successful connect on this screen (maps of text), none before one.
    std::optional<QVariantList> emailDomainDnsRecords;

    // A copy holding `next` as its practice record (none clears it); the slot length is left alone.
    OfficeState withOffice(std::optional<Office> next) const;
    std::optional<Office> officeRecord() const { return office ? std::optional<Office>(*office) : std::nullopt; }

    bool hasOffice() const { return office != nullptr; }
    bool roomManagementEnabled() const { return office && office->roomManagementEnabled == true; }
    // Bank connection and sender domain that are not connected; 0 without a record.
    int setupIssueCount() const;
    // The service categories the therapists' roles use (all without a therapist) that hold no entry.
    int emptyCategoryCount() const;
    // The current values of the settings tab's drop-downs and fields, with the defaults of a practice
    // without record: the stored text of each choice (see OfficeSettingsChoices), "homeVisitFeeText",
    // "noShowValueShown", "noShowValueTitle", "noShowValueText", and "slotLength" (minutes, null for a
    // grid that is not one of the choices).
    QVariantMap settings() const;

    // What the master-data block shows beside its text fields: "brandColor" (stored), "imageUrl",
    // "invoiceLogoUrl" and "privateOnly" (no IK field).
    QVariantMap picture() const;

    // The bank tile: "label", "color", "tooltip" of its status pill and "connected".
    QVariantMap bank() const;
    // The sender-domain tile: "label", "color", "tooltip" of its pill, "status" ("connected", "pending",
    // "error" or "" for none), "domain" (shown when connected) and "showsRecords" (records are held and
    // were not set through Cloudflare).
    QVariantMap emailDomain() const;
    bool hasDnsRecords() const { return emailDomainDnsRecords && !emailDomainDnsRecords->isEmpty(); }

    friend bool operator==(const OfficeState& a, const OfficeState& b);
};

}  // namespace halvex
