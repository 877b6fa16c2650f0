/*
 * Turns sent mails and letters into the texts, colours and filter keys of their list rows. A mail
 * row is built once through `of`, which sorts the recipients and picks the head; its labels are
 * then derived on each call from those vectors. For letters, filterKey combines the mail status
 * with the dispatch, and label, tooltip and colour all start from that key, so they cannot
 * disagree.
 */
#include "data/services/messages/message_list_entries.h"

#include "data/entities/email_templates/email_template_defaults.h"
#include "data/services/messages/sent_email_status.h"

#include <QCollator>
#include <QLocale>
#include <QSet>

#include <algorithm>

namespace halvex {

namespace {
QString recipientCount(std::size_t n) { return QString::number(n) + u" Empfänger"_qs; }
}  // namespace

SentEmailListEntry SentEmailListEntry::of(std::vector<SentEmail> emails,
                                          std::vector<SentEmailRecipientInfo> recipients) {
    // German collation: "Özdemir" before "Wagner", letter case aside.
    QCollator collator(QLocale(QLocale::German, QLocale::Germany));
    // Stable, so recipients with equal names keep the order of their mails. After this,
    // recipients[i] no longer has to belong to emails[i]; don't pair the two vectors by index.
    std::stable_sort(recipients.begin(), recipients.end(),
                     [&](const SentEmailRecipientInfo& a, const SentEmailRecipientInfo& b) {
                         return collator.compare(a.name, b.name) < 0;
                     });
    // Copied out before `emails` is moved into the entry below. An empty list gives a default mail
    // instead of reading front().
    SentEmail head = emails.empty() ? SentEmail{} : emails.front();
    return SentEmailListEntry{
        .email = std::move(head), .emails = std::move(emails), .recipients = std::move(recipients)};
}

QString SentEmailListEntry::displayTitle() const {
    if (isBulk()) return u"Sammel-E-Mail"_qs;
    return recipients.empty() ? QString() : recipients.front().name;
}

QString SentEmailListEntry::patientColumnTitle() const {
    // Whether the row is bulk depends on the number of mails, but the number shown is that of the
    // recipients, so one address mailed twice counts as two.
    if (isBulk()) return recipientCount(recipients.size());
    return recipients.empty() ? QString() : recipients.front().name;
}

QString SentEmailListEntry::recipientSummary() const {
    if (isBulk()) return recipientCount(recipients.size());
    return recipients.empty() ? QString() : recipients.front().email;
}

QString SentEmailListEntry::avatarLabel() const {
    if (!isBulk()) return recipients.empty() ? QString() : recipients.front().name;
    // Keeps the label to three characters: 99 gives "99", 100 gives "99+".
    return recipients.size() <= 99 ? QString::number(recipients.size()) : u"99+"_qs;
}

// The set answers whether an address was seen, the list keeps the name order. Addresses are
// compared exactly, so a different letter case makes a second entry.
QString SentEmailListEntry::recipientEmailsLine() const {
    QStringList seen;
    QSet<QString> known;
    for (const SentEmailRecipientInfo& r : recipients)
        if (!known.contains(r.email)) {
            known.insert(r.email);
            seen.append(r.email);
        }
    return seen.join(u", "_qs);
}

QString SentEmailListEntry::displaySubject() const {
    // Subjects are compared trimmed, but the head's is returned as stored: " Kurse " and "Kurse"
    // count as one subject and show " Kurse ".
    const QString first = email.subject.trimmed();
    for (const SentEmail& m : emails)
        if (m.subject.trimmed() != first) return u"Personalisierter Betreff"_qs;
    return email.subject;
}

QString sentEmailTemplateTitle(const SentEmail& mail) {
    // A stored title of blanks only counts as missing and falls through to the built-in template.
    if (mail.templateTitle) {
        const QString title = mail.templateTitle->trimmed();
        if (!title.isEmpty()) return title;
    }
    // A mail sent without a stored title (the automations', the invoice's) is named by its built-in template.
    if (const auto builtIn = EmailTemplateDefaults::byIdentifier(mail.templateIdentifier.trimmed()))
        return builtIn->title;
    return mail.templateIdentifier;
}

QString SentEmailListEntry::displayTemplateTitle() const { return sentEmailTemplateTitle(email); }

bool SentEmailListEntry::hasPersonalizedBody() const {
    // Besides answering for single mails, this guarantees that front() below has an element.
    if (!isBulk()) return false;
    const QString first = emails.front().body.trimmed();
    return std::any_of(emails.begin(), emails.end(), [&](const SentEmail& m) { return m.body.trimmed() != first; });
}

const std::vector<LetterFilterOption>& LetterFilterOption::all() {
    // Built on the first call and kept for the program's life, so the returned reference stays
    // valid.
    static const std::vector<LetterFilterOption> options = {
        {u"open"_qs, u"Offen"_qs, QColor::fromRgba(kSentEmailRed)},
        {u"manual"_qs, u"Selbst verschickt"_qs, QColor::fromRgba(kSentEmailGreen)},
        {u"service"_qs, u"Per Briefservice"_qs, QColor::fromRgba(kSentEmailGreen)},
        {u"failed"_qs, u"Fehlgeschlagen"_qs, QColor::fromRgba(kSentEmailRed)},
    };
    return options;
}

bool LetterListEntry::isOpen() const { return email.status == u"pending"; }
// A failed dispatch counts only while the mail is still pending; once the mail has another status,
// the failure is ignored and the letter shows as "manual".
bool LetterListEntry::hasFailed() const { return isOpen() && dispatch && dispatch->isFailed(); }
bool LetterListEntry::sentViaService() const { return !isOpen() && dispatch && dispatch->isSent(); }

QString LetterListEntry::filterKey() const {
    // Must be asked before isOpen(), since every failed letter is also open and would otherwise
    // never reach "failed".
    if (hasFailed()) return u"failed"_qs;
    if (isOpen()) return u"open"_qs;
    if (sentViaService()) return u"service"_qs;
    return u"manual"_qs;
}

QString LetterListEntry::statusLabel() const {
    const QString key = filterKey();
    if (key == u"failed") return u"Fehlgeschlagen"_qs;
    // A missing address changes label and tooltip only; the key stays "open", so the letter
    // remains under that filter chip.
    if (key == u"open") return missingAddress ? u"Fehlende Adresse"_qs : u"Offen"_qs;
    if (key == u"service") return u"Per Briefservice"_qs;
    return u"Selbst verschickt"_qs;
}

QString LetterListEntry::statusTooltip() const {
    const QString key = filterKey();
    if (key == u"failed") {
        if (dispatch && dispatch->errorMessage) return *dispatch->errorMessage;
        return u"Der Versand über den Briefservice ist fehlgeschlagen."_qs;
    }
    if (key == u"open") {
        return missingAddress
                   ? u"Der Patient hat keine vollständige Anschrift — bitte beim Patienten ergänzen, sonst kann der Brief nicht verschickt werden."_qs
                   : u"Der Brief wartet auf den Versand."_qs;
    }
    if (key == u"service") return u"halvex hat den Brief gedruckt und verschickt."_qs;
    return u"Der Brief wurde selbst gedruckt und als verschickt markiert."_qs;
}

QColor LetterListEntry::statusColor() const {
    const QString key = filterKey();
    return QColor::fromRgba(key == u"failed" || key == u"open" ? kSentEmailRed : kSentEmailGreen);
}

bool LetterListEntry::matches(const QString& query) const {
    if (query.isEmpty()) return true;
    // Spaces in the query count. Because the shown label is searched and not the key, "offen" does
    // not match the label of an open letter without an address.
    const QString q = query.toLower();
    return patientName.toLower().contains(q) || email.subject.toLower().contains(q) ||
           statusLabel().toLower().contains(q);
}

}  // namespace halvex
