#pragma once

#include "data/entities/db/letter_dispatch.h"
#include "data/entities/db/sent_email.h"

#include <QColor>
#include <QString>

#include <optional>
#include <vector>

namespace halvex {

// One recipient of a sent-mail row.
struct SentEmailRecipientInfo {
    QString name;  // the patient's display name, or "Unbekannter Patient"
    QString email;
    std::optional<QString> imageUrl;
};

// One row of the sent-mail list: a single mail, or a bulk row of one mailing to several patients.
struct SentEmailListEntry {
    SentEmail email;                                 // the head, the newest mail
    std::vector<SentEmail> emails;                   // never empty, head first, newest first
    std::vector<SentEmailRecipientInfo> recipients;  // one per mail, sorted by name

    // A row of the mails (newest first) with one recipient per mail; sorts the recipients by name.
    static SentEmailListEntry of(std::vector<SentEmail> emails, std::vector<SentEmailRecipientInfo> recipients);

    bool isBulk() const { return emails.size() > 1; }
    QString displayTitle() const;
    QString patientColumnTitle() const;
    QString recipientSummary() const;
    QString avatarLabel() const;
    QString recipientEmailsLine() const;
    QString displaySubject() const;
    QString displayTemplateTitle() const;
    bool hasPersonalizedBody() const;
};

// The mail's stored template title, else the built-in template's title for its identifier, else the
// identifier itself.
QString sentEmailTemplateTitle(const SentEmail& mail);

// One chip of the letter filter.
struct LetterFilterOption {
    QString key;
    QString label;
    QColor color;
    // "open", "manual", "service", "failed", in this order.
    static const std::vector<LetterFilterOption>& all();
};

// One row of the letter list.
struct LetterListEntry {
    SentEmail email;  // the letter's mail record (provider "letter")
    QString patientName;
    std::optional<LetterDispatch> dispatch;  // the latest dispatch of this mail
    bool missingAddress = false;             // the patient is known and lacks street, postal code or city

    // The mail's status is exactly "pending".
    bool isOpen() const;
    bool hasFailed() const;
    bool sentViaService() const;
    // "failed", "open", "service" or "manual".
    QString filterKey() const;
    QString statusLabel() const;
    QString statusTooltip() const;
    QColor statusColor() const;
    // An empty query matches; otherwise the lower-cased query within name, subject or status label.
    bool matches(const QString& query) const;
};

}  // namespace halvex
