#pragma once

#include "data/entities/db/sent_email.h"

#include <QColor>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace halvex {

// The ending of every placeholder address that demo and sample patients carry (a reserved top-level
// domain that never resolves). Whatever creates or recognises demo addresses uses this value.
inline constexpr QStringView kDemoEmailSuffix = u"@demo.invalid";

// The colours of a mail status (ARGB).
inline constexpr QRgb kSentEmailGreen = 0xFF318843;
inline constexpr QRgb kSentEmailRed = 0xFFC34A36;
inline constexpr QRgb kSentEmailBlue = 0xFF008EA8;

// The status of a mail as every comparison sees it: trimmed and lower-cased.
QString normalizedSentEmailStatus(const QString& status);
// metadata["ignored"] is exactly true: a user settled the mail.
bool isSentEmailIgnored(const SentEmail& mail);

// Label, tooltip and colour of a status. `errorMessage` is the skip reason of a skipped mail and the
// delivery error of a failed one; `ignored` is the mail's ignored flag.
QString sentEmailStatusLabel(const QString& status, const std::optional<QString>& errorMessage,
                             const QString& recipientEmail, bool ignored = false);
QString sentEmailStatusTooltip(const QString& status, const std::optional<QString>& errorMessage,
                               const QString& recipientEmail, bool ignored);
QColor sentEmailStatusColor(const QString& status, const std::optional<QString>& errorMessage,
                            const QString& recipientEmail, bool ignored);
// The same for a mail record, with its own ignored flag.
QString sentEmailStatusLabel(const SentEmail& mail);
QString sentEmailStatusTooltip(const SentEmail& mail);
QColor sentEmailStatusColor(const SentEmail& mail);

// A failed mail, or a skip that asks a user to act, that nobody marked as settled. Deleted rows are
// the caller's business.
bool isFailedEmailNeedingAction(const SentEmail& mail);

// The "invoice_id" of a mail's metadata: an integer, or a text holding one; none for anything else or
// an integer beyond qint64.
std::optional<qint64> mailMetadataInvoiceId(const Json& metadata);

// Held mails: automatic mails waiting for the practice's approval.
// metadata["hold_kind"] trimmed, or the empty text when it is no text.
QString heldMailKind(const SentEmail& mail);
bool isHeldMail(const SentEmail& mail);
bool isHeldAppointmentMail(const SentEmail& mail);
// Appointment changes and new appointments: their mails list appointments.
bool isHeldAppointmentKind(const QString& kind);
QString heldMailKindLabel(const QString& kind);
// 0 to 7 for the known kinds in their fixed order, 8 for any other.
int heldMailKindOrder(const QString& kind);
// A dunning mail's text is its PDF, rendered by the backend when it sends.
bool isHeldMailEditable(const QString& kind);
// Whether discarding keeps the row pending (the reminder-like kinds) or settles it.
bool discardKeepsRowPending(const QString& kind);

// The appointment ids in "appointment_ids", "rescheduled_appointment_ids" and
// "cancelled_appointment_ids" (integers, or texts of decimal integers).
std::set<qint64> heldAppointmentIds(const SentEmail& mail);
// The ids covered by the held appointment mails among the mails.
std::set<qint64> appointmentIdsWithHeldMail(const std::vector<SentEmail>& mails);
// The "Termine" column of the approval list: "", "Termine vorbei", "1 Termin" or "n Termine".
QString heldAppointmentCountLabel(const SentEmail& mail);

struct HeldMailPruneResult {
    QString text;
    int removed = 0;
    int kept = 0;
    bool operator==(const HeldMailPruneResult&) const = default;
};

// Drops the appointment lines ("• Mo.: 02.03.2026, 9:30 Uhr …") that lie before the clock's current
// local time; other lines stay as they are and are not counted.
HeldMailPruneResult prunePastAppointmentLines(const QString& text);

}  // namespace halvex
