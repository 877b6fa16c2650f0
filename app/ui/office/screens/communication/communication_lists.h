#pragma once

#include "data/entities/db/letter_dispatch.h"
#include "data/entities/db/patient.h"
#include "data/entities/db/sent_email.h"
#include "data/services/messages/message_list_entries.h"

#include <QHash>
#include <QString>

#include <optional>
#include <set>
#include <vector>

namespace halvex {

// The patients of the lists by id (patients without id left out).
using PatientIndex = QHash<qint64, const Patient*>;
PatientIndex indexPatients(const std::vector<Patient>& patients);

// The first name, a blank and the last name, trimmed; "Unbekannter Patient" without patient or name.
QString patientNameOf(const Patient* patient);
QString letterPatientName(const SentEmail& mail, const PatientIndex& patients);
// The patient is known and lacks street, postal code or city.
bool letterPatientMissingAddress(const SentEmail& mail, const PatientIndex& patients);

// sentAt, else createdAt.
Timestamp sendTimeOf(const SentEmail& mail);

// Held mails by kind order (unknown kinds last), then oldest first.
std::vector<SentEmail> pendingMailApprovals(const std::vector<SentEmail>& mails);
// The held mails whose name, kind label, subject or address contain the trimmed, lower-cased query.
std::vector<SentEmail> filterPendingMails(const std::vector<SentEmail>& held, const PatientIndex& patients,
                                          const QString& query);

// Open letters: provider "letter" and status exactly "pending", oldest first.
std::vector<SentEmail> pendingLetters(const std::vector<SentEmail>& mails);
// Live mails of any provider that need action.
int failedEmailsCount(const std::vector<SentEmail>& mails);
// The same among the mails the sent-mail list shows (no letters, no held mails).
int failedListedEmailsCount(const std::vector<SentEmail>& mails);

// The sort the sent-mail table's header chose: "patient", "sentAt" or "status".
struct SentEmailSort {
    std::optional<QString> column;
    bool ascending = false;
};

// The rows of the sent-mail list: the mails that are neither letters nor held, newest first, one
// statistics mailing a row (by its batch key, else by a chain of send times at most 15 seconds apart),
// then sorted by the chosen column, or without one with single mails needing action first.
std::vector<SentEmailListEntry> sentEmailEntries(const std::vector<SentEmail>& mails, const PatientIndex& patients,
                                                 const SentEmailSort& sort);
std::vector<SentEmailListEntry> filterSentEmailEntries(std::vector<SentEmailListEntry> entries, const QString& query);
// The row opens the correction dialog: one mail that needs action.
bool opensCorrectionDialog(const SentEmailListEntry& entry);

// The sent-mail avatar's text: the recipient count of a bulk row, else the initials of the recipient's
// name (first letters of the first two words, a one-letter name twice, "??" for none), upper-cased.
QString sentMailAvatarLabel(const SentEmailListEntry& entry);

// The rows of the letter list: open letters first (oldest first), the others newest first; each with
// the latest dispatch of its mail.
std::vector<LetterListEntry> letterEntries(const std::vector<SentEmail>& mails,
                                           const std::vector<LetterDispatch>& dispatches,
                                           const PatientIndex& patients);
std::vector<LetterListEntry> filterLetterEntries(std::vector<LetterListEntry> entries,
                                                 const std::set<QString>& filters, const QString& query);

}  // namespace halvex
